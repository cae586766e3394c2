import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The hover help of kit controls: a dark glass slip with a hairline border,
// shown after a short rest of the pointer.
T.ToolTip {
    id: control
    delay: 600
    timeout: 8000
    margins: 6
    leftPadding: 9
    rightPadding: 9
    topPadding: 5
    bottomPadding: 5
    implicitWidth: Math.min(implicitContentWidth + leftPadding + rightPadding, 320)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    // Above the control, centred on it.
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 6

    contentItem: Text {
        text: control.text
        color: PelkGlassTokens.textPrimary
        font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
    background: PelkRoundedBox {
        radius: 7
        color: PelkGlassTokens.helpTipSurface
        border.width: 1
        border.color: PelkGlassTokens.borderSubtle
    }
}
