import QtQuick
import PelkKit.UI

// A version as a small capsule: "v1.4.0", or "v1.4.0 (1042)" with the build.
PelkRoundedBox {
    id: root
    property string text

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 5
    radius: height / 2
    color: PelkGlassTokens.surface2
    border.width: 1
    border.color: PelkGlassTokens.borderSubtle

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: PelkGlassTokens.textSecondary
        font: PelkTypography.sized(10, PelkTypography.Semibold, PelkTypography.Monospaced)
        textFormat: Text.PlainText
    }
}
