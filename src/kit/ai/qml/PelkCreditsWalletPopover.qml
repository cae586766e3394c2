import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// The shared credits wallet: health and balance, this application's spending
// and caps, the portal and account actions, sign-in and the last error.
Rectangle {
    id: root
    required property QtObject store
    // A language code; empty follows the interface language.
    property string language
    property color accentColor: PelkGlassTokens.accentCyan
    // On screen; each appearance refreshes stale account data.
    property bool shown: visible
    readonly property alias presenter: presenter

    implicitWidth: 352
    implicitHeight: content.implicitHeight + 28
    color: PelkGlassTokens.walletSurface

    PelkCreditsWalletPopoverUIState { id: walletState }
    PelkCreditsWalletPresenter {
        id: presenter
        store: root.store
        language: root.language
        languageState: walletState
        shown: root.shown
    }

    ColumnLayout {
        id: content
        x: 14
        y: 14
        width: root.width - 28
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PelkRoundedBox {
                width: 8
                height: 8
                radius: 4
                color: PelkCreditsColors.token(presenter.healthToken)
            }
            Text {
                Layout.fillWidth: true
                text: presenter.title
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(13.5, PelkTypography.Bold)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            MouseArea {
                id: refreshIcon
                implicitWidth: 16
                implicitHeight: 16
                enabled: !presenter.isRefreshing
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: presenter.refresh()
                PelkHelpTip {
                    visible: refreshIcon.containsMouse
                    text: presenter.refreshText
                }
                PelkSpinner {
                    anchors.centerIn: parent
                    visible: presenter.isRefreshing
                    size: 11
                    color: PelkGlassTokens.textSecondary
                }
                PelkSymbol {
                    anchors.centerIn: parent
                    visible: !presenter.isRefreshing
                    name: presenter.refreshSymbol
                    size: 12
                    color: PelkGlassTokens.textSecondary
                }
            }
        }

        // Signed in with a profile.
        ColumnLayout {
            visible: presenter.showsAccount
            Layout.fillWidth: true
            spacing: 12

            PelkRoundedBox {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + 20
                radius: 10
                color: PelkGlassTokens.surface1
                border.width: 1
                border.color: PelkGlassTokens.borderSubtle
                ColumnLayout {
                    id: card
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            objectName: "walletBalance"
                            text: presenter.balanceText
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(22, PelkTypography.Bold, PelkTypography.Rounded)
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignBaseline
                        }
                        Text {
                            text: presenter.dollarText
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(11.5, PelkTypography.Regular, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignBaseline
                        }
                        Item { Layout.fillWidth: true }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        visible: presenter.emailText !== "" || presenter.heldText !== ""
                        Text {
                            visible: presenter.emailText !== ""
                            Layout.preferredWidth: implicitWidth
                            Layout.maximumWidth: card.width - (held.visible ? held.implicitWidth + 6 : 0)
                            text: presenter.emailText
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(11.5)
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                        Text {
                            id: held
                            visible: presenter.heldText !== ""
                            text: presenter.heldText
                            color: PelkGlassTokens.textMuted
                            font: PelkTypography.sized(10.5, PelkTypography.Regular, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }

            PelkAppBudgetSummaryBlock {
                Layout.fillWidth: true
                store: root.store
                language: presenter.effectiveLanguage
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: PelkGlassTokens.borderSubtle }
            PelkAppBudgetEditorBlock {
                objectName: "budgetEditor"
                Layout.fillWidth: true
                store: root.store
                language: presenter.effectiveLanguage
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: PelkGlassTokens.borderSubtle }
            PelkFlowLayout {
                Layout.fillWidth: true
                spacing: 7
                lineSpacing: 7
                PelkPrimaryButton {
                    text: presenter.topUpText
                    onClicked: presenter.openTopUpPage()
                }
                PelkGlassButton {
                    text: presenter.manageText
                    onClicked: presenter.openBudgetsPage()
                }
                PelkGlassButton {
                    text: presenter.refreshText
                    enabled: !presenter.isRefreshing
                    onClicked: presenter.refresh()
                }
                PelkGlassButton {
                    text: presenter.signOutText
                    onClicked: presenter.signOut()
                }
            }
            PelkCreditsAuthBlock {
                Layout.fillWidth: true
                store: root.store
                language: presenter.effectiveLanguage
                accentColor: root.accentColor
            }
        }

        // Signed out, or signed in before the profile arrived.
        ColumnLayout {
            visible: !presenter.showsAccount
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: presenter.introText
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.sized(11.5)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            PelkCreditsAuthBlock {
                objectName: "signedOutAuthBlock"
                Layout.fillWidth: true
                store: root.store
                language: presenter.effectiveLanguage
                accentColor: root.accentColor
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: PelkGlassTokens.borderSubtle }
            PelkFlowLayout {
                Layout.fillWidth: true
                spacing: 7
                lineSpacing: 7
                PelkGlassButton {
                    text: presenter.topUpText
                    onClicked: presenter.openTopUpPage()
                }
                PelkGlassButton {
                    text: presenter.manageText
                    onClicked: presenter.openBudgetsPage()
                }
            }
        }

        PelkCreditsErrorBox {
            visible: presenter.errorText !== ""
            Layout.fillWidth: true
            text: presenter.errorText
        }
    }
}
