import QtQuick
import PelkKit.UI

// A small capsule with monospaced text in a tint, on the tint at low opacity.
PelkRoundedBox {
    id: pill
    property string text
    property color tint
    property color fill

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: pill.fill

    PelkText {
        id: label
        anchors.centerIn: parent
        text: pill.text
        color: pill.tint
        font: PelkTypography.sized(10, PelkTypography.Bold, PelkTypography.Monospaced)
        textFormat: Text.PlainText
    }
}
