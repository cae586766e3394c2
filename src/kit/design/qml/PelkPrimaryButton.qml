import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The light, filled button.
T.AbstractButton {
    id: control
    property string symbol
    readonly property var look: PelkComponentStyles.look(PelkComponentStyles.Primary, false, control.down)

    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: look.verticalPadding
    bottomPadding: look.verticalPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? look.opacity : look.disabledOpacity
    scale: look.scale
    Behavior on scale {
        NumberAnimation { duration: control.look.animationMs; easing.type: Easing.OutQuad }
    }

    // Its role, states and actions come with the button (PelkAccessibility);
    // a view names a button that shows only a symbol by what it does.
    Accessible.name: control.text

    contentItem: PelkButtonLabel {
        symbol: control.symbol
        text: control.text
        look: control.look
    }
    background: PelkRoundedBox {
        radius: control.look.cornerRadius
        color: control.look.fill
    }
}
