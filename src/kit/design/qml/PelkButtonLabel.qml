import QtQuick
import PelkKit.UI

// A button's one-line label: an optional symbol, then the text.
Row {
    id: root
    property string symbol
    property string text
    property var look
    // A font of the caller's in place of the style's (the style keeps its colours).
    property var labelFont
    readonly property int pixels: labelFont ? labelFont.pixelSize : look.fontPixels

    spacing: symbol !== "" && text !== "" ? 6 : 0

    PelkSymbol {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.symbol !== ""
        name: root.symbol
        size: root.pixels
        color: root.look.foreground
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.text !== ""
        text: root.text
        color: root.look.foreground
        font.family: PelkTypography.textFamily
        font.pixelSize: root.pixels
        font.weight: root.labelFont ? root.labelFont.weight : root.look.fontWeight
        maximumLineCount: 1
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
}
