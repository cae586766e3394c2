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
    // A drawing, not words: the ligature's name is never read out. The
    // control around it carries the name.
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: PelkSymbols.ligature(root.name)
        color: root.color
        font.family: PelkSymbols.fontFamily
        font.pixelSize: PelkTypography.px(root.size)
        textFormat: Text.PlainText
        renderType: Text.QtRendering
        Accessible.ignored: true
    }
}
