import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The translucent button; `isActive` gives it the highlighted look.
T.AbstractButton {
    id: control
    property string symbol
    property bool isActive: false
    // Set to draw the label in another font than the style's.
    property var labelFont
    readonly property var look: PelkComponentStyles.look(PelkComponentStyles.Glass, control.isActive, control.down)

    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: look.verticalPadding
    bottomPadding: look.verticalPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? look.opacity : look.disabledOpacity

    // Its role, states and actions come with the button (PelkAccessibility);
    // a view names a button that shows only a symbol by what it does.
    Accessible.name: control.text

    contentItem: PelkButtonLabel {
        symbol: control.symbol
        text: control.text
        look: control.look
        labelFont: control.labelFont
    }
    background: PelkRoundedBox {
        radius: control.look.cornerRadius
        color: control.look.fill
        border.width: 1
        border.color: control.look.border
    }
}
