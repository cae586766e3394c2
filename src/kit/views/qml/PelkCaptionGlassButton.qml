import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The glass button with its label in the caption style, for rows of small tools.
T.AbstractButton {
    id: control
    property string symbol
    property bool isActive: false
    readonly property var look: PelkComponentStyles.look(PelkComponentStyles.Glass, control.isActive, control.down)
    readonly property var captionLook: Object.assign({}, look, { fontPixels: PelkTypography.px(12) })

    leftPadding: text === "" ? 7 : 9
    rightPadding: text === "" ? 7 : 10
    topPadding: 5
    bottomPadding: 5
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? look.opacity : look.disabledOpacity
    Accessible.name: text

    contentItem: PelkButtonLabel {
        symbol: control.symbol
        text: control.text
        look: control.captionLook
    }
    background: Rectangle {
        radius: control.look.cornerRadius
        color: control.look.fill
        border.width: 1
        border.color: control.look.border
    }
}
