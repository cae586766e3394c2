import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import PelkKit.UI

// The composer's prominent button, filled with the palette's accent; while
// `busy` a small spinner leads the text.
T.AbstractButton {
    id: control
    property color accent
    property color textColor: PelkGlassTokens.textPrimary
    property bool busy: false
    // The filled button's metrics; the accent replaces its light fill.
    readonly property var look: PelkComponentStyles.look(PelkComponentStyles.Primary, false, control.down)

    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: look.verticalPadding
    bottomPadding: look.verticalPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    opacity: enabled || busy ? 1 : look.disabledOpacity

    contentItem: Row {
        spacing: 6
        Basic.BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.busy
            running: control.busy
            implicitWidth: 14
            implicitHeight: 14
            padding: 0
            palette.dark: control.textColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            color: control.textColor
            font: PelkTypography.font(PelkTypography.Callout, PelkTypography.Semibold)
            textFormat: Text.PlainText
        }
    }
    background: PelkRoundedBox {
        radius: control.look.cornerRadius
        color: control.down ? PelkGlassTokens.pressedFill(control.accent)
                            : control.hovered ? PelkGlassTokens.hoveredFill(control.accent) : control.accent
        border.width: 1
        border.color: PelkGlassTokens.faded(PelkGlassTokens.white, 0.18)
    }
}
