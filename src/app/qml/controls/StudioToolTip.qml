import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The studio's tooltip: a small dark glass label above the control.
T.ToolTip {
    id: tip
    delay: 500
    y: -implicitHeight - 6
    padding: 7
    implicitWidth: Math.min(contentItem.implicitWidth, 320) + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    contentItem: PelkText {
        text: tip.text
        color: PelkGlassTokens.textPrimary
        font: PelkTypography.sized(11, PelkTypography.Medium)
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    background: PelkRoundedBox {
        radius: 7
        color: PelkGlassTokens.tooltipSurface
        border.width: 1
        border.color: PelkGlassTokens.borderStrong
    }
}
