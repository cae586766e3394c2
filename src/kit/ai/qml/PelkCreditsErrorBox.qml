import QtQuick
import PelkKit.UI

// The account's last error: a warning symbol and the text on a red wash.
PelkRoundedBox {
    id: root
    property string text
    property real textSize: 11
    // The same inset on every side: 8 in the wallet, 9 in the AI settings card.
    property real padding: 8

    implicitHeight: row.implicitHeight + 2 * padding
    radius: 8
    color: PelkCreditsColors.token("danger", 0.16)

    Row {
        id: row
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: 6
        PelkSymbol {
            id: mark
            y: 1
            name: "exclamationmark.triangle.fill"
            size: 11
            color: PelkGlassTokens.warning
        }
        Text {
            objectName: "creditsErrorText"
            width: row.width - mark.width - row.spacing
            text: root.text
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.sized(root.textSize)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
