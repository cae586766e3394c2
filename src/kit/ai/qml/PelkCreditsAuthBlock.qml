import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// Connecting the shared credits account: browser sign-in, device code or a
// pasted connection code; once connected, the same under "Switch Account".
ColumnLayout {
    id: root
    required property QtObject store
    required property string language
    property color accentColor: PelkGlassTokens.accentCyan
    readonly property alias uiState: authState
    readonly property alias presenter: presenter

    spacing: 8

    PelkCreditsAuthUIState { id: authState }
    PelkCreditsAuthBlockPresenter {
        id: presenter
        store: root.store
        language: root.language
        uiState: authState
    }

    component Disclosure: MouseArea {
        id: disclosure
        property string symbol
        property string text
        property real symbolSize: 10
        property color symbolColor: PelkGlassTokens.textSecondary
        property real spacing: 6
        Layout.fillWidth: true
        implicitHeight: disclosureRow.implicitHeight
        cursorShape: Qt.PointingHandCursor
        RowLayout {
            id: disclosureRow
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: disclosure.spacing
            PelkSymbol {
                name: disclosure.symbol
                size: disclosure.symbolSize
                color: disclosure.symbolColor
            }
            Text {
                Layout.fillWidth: true
                text: disclosure.text
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.sized(11, PelkTypography.Medium)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }

    Disclosure {
        visible: presenter.showsSwitchAccount
        symbol: presenter.switchChevron
        text: presenter.switchText
        onClicked: presenter.toggleSwitchAccount()
    }

    ColumnLayout {
        visible: presenter.showsOptions
        Layout.fillWidth: true
        spacing: 8

        PelkPrimaryButton {
            id: browserButton
            objectName: "browserSignInButton"
            text: presenter.browserText
            enabled: presenter.browserEnabled
            onClicked: presenter.startBrowserSignIn()
            contentItem: Row {
                spacing: 6
                PelkSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: presenter.browserShowsSpinner
                    size: 11
                    color: browserButton.look.foreground
                }
                PelkButtonLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: presenter.browserShowsSpinner ? "" : presenter.browserSymbol
                    text: browserButton.text
                    look: browserButton.look
                }
            }
        }

        RowLayout {
            visible: presenter.showsProgress
            Layout.fillWidth: true
            spacing: 8
            PelkSpinner {
                size: 13
                color: PelkGlassTokens.textSecondary
            }
            Text {
                Layout.fillWidth: true
                text: presenter.progressText
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.sized(11)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            PelkGlassButton {
                visible: presenter.showsOpenBrowser
                text: presenter.openBrowserText
                onClicked: presenter.openBrowser()
            }
            PelkGlassButton {
                text: presenter.cancelText
                onClicked: presenter.cancelSignIn()
            }
        }

        RowLayout {
            visible: presenter.showsDeviceCode
            Layout.fillWidth: true
            spacing: 8
            PelkRoundedBox {
                implicitWidth: code.implicitWidth + 20
                implicitHeight: code.implicitHeight + 10
                radius: 8
                color: PelkGlassTokens.surface2
                Text {
                    id: code
                    objectName: "deviceUserCode"
                    anchors.centerIn: parent
                    text: presenter.userCode
                    color: root.accentColor
                    font: PelkTypography.sized(14, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
            }
            PelkGlassButton {
                text: presenter.copyText
                onClicked: presenter.copyCode()
            }
            PelkGlassButton {
                visible: presenter.showsOpenDevicePage
                text: presenter.openDevicePageText
                onClicked: presenter.openDevicePage()
            }
            Item { Layout.fillWidth: true }
        }

        Disclosure {
            symbol: presenter.otherOptionsChevron
            symbolSize: 9.5
            symbolColor: PelkGlassTokens.textMuted
            spacing: 5
            text: presenter.otherOptionsText
            onClicked: presenter.toggleOtherOptions()
        }

        PelkFlowLayout {
            visible: presenter.showsOtherOptions
            Layout.fillWidth: true
            spacing: 7
            lineSpacing: 7
            PelkGlassButton {
                symbol: presenter.deviceCodeSymbol
                text: presenter.deviceCodeText
                enabled: presenter.deviceCodeEnabled
                onClicked: presenter.startDeviceSignIn()
            }
            PelkGlassButton {
                symbol: presenter.connectionCodeSymbol
                text: presenter.connectionCodeText
                isActive: presenter.connectionCodeActive
                onClicked: presenter.toggleManualToken()
            }
        }

        RowLayout {
            visible: presenter.showsManualToken
            Layout.fillWidth: true
            spacing: 6
            PelkGlassTextField {
                objectName: "connectionCodeField"
                Layout.fillWidth: true
                horizontalPadding: 8
                verticalPadding: 6
                echoMode: TextInput.Password
                placeholderText: presenter.tokenPlaceholder
                text: authState.manualTokenInput
                onTextEdited: authState.manualTokenInput = text
            }
            PelkPrimaryButton {
                text: presenter.saveText
                enabled: presenter.saveEnabled
                onClicked: presenter.requestSaveManualToken()
            }
        }
    }
}
