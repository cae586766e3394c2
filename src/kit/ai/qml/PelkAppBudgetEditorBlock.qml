import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// The collapsible editor of the application's daily and monthly caps.
ColumnLayout {
    id: root
    required property QtObject store
    required property string language
    // The host's own disclosure row opens this block: no header, open at once.
    property bool openedByHost: false
    // For tests and screenshots: the state the editor keeps.
    readonly property alias uiState: editorState
    readonly property alias presenter: presenter

    spacing: 8

    PelkBudgetEditorUIState { id: editorState }
    PelkAppBudgetEditorPresenter {
        id: presenter
        store: root.store
        language: root.language
        uiState: editorState
        openedByHost: root.openedByHost
    }

    // The header: a plain, full-width disclosure row.
    MouseArea {
        objectName: "budgetEditorToggle"
        visible: presenter.showsHeader
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight
        cursorShape: Qt.PointingHandCursor
        onClicked: presenter.toggle()
        RowLayout {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 6
            PelkSymbol {
                name: presenter.chevronSymbol
                size: 10
                color: PelkGlassTokens.textSecondary
            }
            Text {
                Layout.fillWidth: true
                text: presenter.title
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(11.5, PelkTypography.Semibold)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Text {
                text: presenter.toggleText
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.sized(11, PelkTypography.Medium)
                textFormat: Text.PlainText
            }
        }
    }

    PelkRoundedBox {
        visible: presenter.isExpanded
        Layout.fillWidth: true
        implicitHeight: panel.implicitHeight + 20
        radius: 10
        color: PelkGlassTokens.surface1
        border.width: 1
        border.color: PelkGlassTokens.borderSubtle

        ColumnLayout {
            id: panel
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [
                        { label: presenter.dailyLabel, daily: true },
                        { label: presenter.monthlyLabel, daily: false }
                    ]
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 3
                        Text {
                            Layout.fillWidth: true
                            text: modelData.label
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(10.5, PelkTypography.Medium)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        PelkGlassTextField {
                            objectName: modelData.daily ? "dailyCapField" : "monthlyCapField"
                            Layout.fillWidth: true
                            horizontalPadding: 8
                            verticalPadding: 5
                            placeholderText: presenter.placeholder
                            text: modelData.daily ? editorState.dailyLimitText : editorState.monthlyLimitText
                            onTextEdited: {
                                if (modelData.daily)
                                    editorState.dailyLimitText = text
                                else
                                    editorState.monthlyLimitText = text
                            }
                        }
                    }
                }
            }

            Text {
                visible: presenter.messageText !== ""
                Layout.fillWidth: true
                text: presenter.messageText
                color: PelkCreditsColors.token(presenter.messageToken)
                font: PelkTypography.sized(11)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }

            Row {
                spacing: 8
                PelkPrimaryButton {
                    id: saveButton
                    objectName: "saveCapsButton"
                    text: presenter.saveText
                    enabled: presenter.buttonsEnabled
                    onClicked: presenter.requestSave()
                    contentItem: Row {
                        spacing: 5
                        PelkSpinner {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: presenter.showsSpinner
                            size: 11
                            color: saveButton.look.foreground
                        }
                        PelkButtonLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: saveButton.text
                            look: saveButton.look
                        }
                    }
                }
                PelkGlassButton {
                    visible: presenter.showsClear
                    text: presenter.clearText
                    enabled: presenter.buttonsEnabled
                    onClicked: presenter.requestClear()
                }
            }
        }
    }
}
