import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The credits capsule for a header: health dot, balance and, when something
// needs attention, a warning triangle. A click opens the wallet below it in
// a window of its own.
T.AbstractButton {
    id: root
    required property QtObject store
    // A language code; empty follows the interface language.
    property string language
    property color accentColor: PelkGlassTokens.accentCyan
    readonly property alias presenter: presenter
    readonly property alias uiState: pillState

    leftPadding: 9
    rightPadding: 9
    topPadding: 4.5
    bottomPadding: 4.5
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    Accessible.name: presenter.label
    Accessible.description: presenter.tooltip

    PelkCreditsHeaderPillUIState { id: pillState }
    PelkCreditsHeaderPillPresenter {
        id: presenter
        store: root.store
        language: root.language
        uiState: pillState
        shown: root.visible
    }

    onClicked: presenter.togglePopover()

    PelkHelpTip {
        visible: root.hovered && !pillState.isPopoverPresented
        text: presenter.tooltip
    }

    contentItem: Row {
        spacing: 5
        PelkRoundedBox {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: PelkCreditsColors.token(presenter.dotToken)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: presenter.label
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.sized(11.5, PelkTypography.Semibold, PelkTypography.Rounded)
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: presenter.showsTriangle
            name: presenter.triangleSymbol
            size: 10
            color: PelkCreditsColors.token(presenter.triangleToken)
        }
    }
    background: PelkRoundedBox {
        radius: height / 2
        color: PelkGlassTokens.surface2
        border.width: 1
        border.color: PelkCreditsColors.token(presenter.borderToken, presenter.borderOpacity)
        opacity: root.down ? 0.85 : 1
    }

    PelkCreditsWalletWindow {
        anchorItem: root
        store: root.store
        language: presenter.effectiveLanguage
        accentColor: root.accentColor
        presented: pillState.isPopoverPresented
        onDismissed: pillState.isPopoverPresented = false
    }
}
