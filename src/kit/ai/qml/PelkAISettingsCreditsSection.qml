import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// The AI settings card's account section: health, balance and actions with
// the spending summary and the caps editor, or the pitch and the sign-in
// block; the account's last error under either.
PelkGlassCard {
    id: root
    required property QtObject store
    required property string language
    required property QtObject uiState
    property color accentColor: PelkGlassTokens.accentCyan
    readonly property alias presenter: presenter

    padding: 16
    cornerRadius: 14

    PelkAISettingsCreditsPresenter {
        id: presenter
        store: root.store
        language: root.language
        languageState: root.uiState
    }

    ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PelkRoundedBox {
                implicitWidth: 9
                implicitHeight: 9
                radius: 4.5
                color: PelkCreditsColors.token(presenter.healthToken)
            }
            Text {
                Layout.fillWidth: true
                text: presenter.sectionTitle
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(13.5, PelkTypography.Bold)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            PelkGlassButton {
                id: refreshButton
                visible: presenter.showsRefreshButton
                enabled: !presenter.isRefreshing
                text: presenter.isRefreshing ? "" : presenter.refreshText
                symbol: presenter.isRefreshing ? "" : presenter.refreshSymbol
                labelFont: PelkTypography.sized(11.5, PelkTypography.Medium)
                onClicked: presenter.refresh()
                PelkSpinner {
                    anchors.centerIn: parent
                    visible: presenter.isRefreshing
                    size: 11
                    color: PelkGlassTokens.textSecondary
                }
            }
            PelkRoundedBox {
                visible: !presenter.showsRefreshButton
                implicitWidth: notConnected.implicitWidth + 18
                implicitHeight: notConnected.implicitHeight + 6
                radius: height / 2
                color: PelkGlassTokens.surface2
                Text {
                    id: notConnected
                    anchors.centerIn: parent
                    text: presenter.notConnectedText
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11, PelkTypography.Medium)
                    textFormat: Text.PlainText
                }
            }
        }

        // Signed in with a profile.
        ColumnLayout {
            visible: presenter.showsAccount
            Layout.fillWidth: true
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 3
                    RowLayout {
                        spacing: 8
                        Text {
                            text: presenter.balanceText
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(21, PelkTypography.Bold, PelkTypography.Rounded)
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignBaseline
                        }
                        Text {
                            text: presenter.dollarText
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(12, PelkTypography.Regular, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignBaseline
                        }
                    }
                    Text {
                        visible: presenter.emailText !== ""
                        Layout.fillWidth: true
                        text: presenter.emailText
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5)
                        wrapMode: Text.WrapAnywhere
                        textFormat: Text.PlainText
                    }
                }
                PelkFlowLayout {
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: Math.min(implicitWidth, root.width * 0.66)
                    spacing: 6
                    lineSpacing: 6
                    PelkPrimaryButton {
                        text: presenter.topUpText
                        onClicked: presenter.openTopUpPage()
                    }
                    PelkGlassButton {
                        text: presenter.spendingText
                        onClicked: presenter.openBudgetsPage()
                    }
                    PelkGlassButton {
                        text: presenter.signOutText
                        onClicked: presenter.signOut()
                    }
                }
            }

            Rectangle {
                visible: presenter.showsSummary
                Layout.fillWidth: true
                implicitHeight: 1
                color: PelkGlassTokens.borderSubtle
            }
            PelkAppBudgetSummaryBlock {
                visible: presenter.showsSummary
                Layout.fillWidth: true
                store: root.store
                language: presenter.effectiveLanguage
            }

            MouseArea {
                objectName: "cardBudgetToggle"
                Layout.fillWidth: true
                implicitHeight: toggleRow.implicitHeight
                cursorShape: Qt.PointingHandCursor
                onClicked: root.uiState.toggleBudgetEditor()
                RowLayout {
                    id: toggleRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 5
                    PelkSymbol {
                        name: root.uiState.showBudgetEditor ? "chevron.down" : "chevron.right"
                        size: 9.5
                        color: PelkGlassTokens.textMuted
                    }
                    Text {
                        Layout.fillWidth: true
                        text: presenter.editorToggleText
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5, PelkTypography.Medium)
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
            }
            Loader {
                Layout.fillWidth: true
                active: root.uiState.showBudgetEditor
                visible: active
                sourceComponent: PelkAppBudgetEditorBlock {
                    openedByHost: true
                    store: root.store
                    language: presenter.effectiveLanguage
                }
            }
        }

        // Signed out, or signed in before the profile arrived.
        ColumnLayout {
            visible: !presenter.showsAccount
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: presenter.pitchText
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.sized(12)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            PelkCreditsAuthBlock {
                objectName: "cardAuthBlock"
                Layout.fillWidth: true
                store: root.store
                language: presenter.effectiveLanguage
                accentColor: root.accentColor
            }
        }

        PelkCreditsErrorBox {
            visible: presenter.errorText !== ""
            Layout.fillWidth: true
            text: presenter.errorText
            textSize: 11.5
            padding: 9
        }
    }
}
