import QtQuick
import PelkKit.UI

// One symbol of the catalogue, drawn from the icon font in a size × size box.
Item {
    id: root
    property string name
    property real size: 13
    property color color: PelkGlassTokens.white

    implicitWidth: size
    implicitHeight: size

    Text {
        anchors.centerIn: parent
        text: PelkSymbols.ligature(root.name)
        color: root.color
        font.family: PelkSymbols.fontFamily
        font.pixelSize: PelkTypography.px(root.size)
        textFormat: Text.PlainText
        renderType: Text.QtRendering
    }
}
