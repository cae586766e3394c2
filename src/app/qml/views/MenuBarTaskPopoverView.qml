import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The tray popover: the header status, quick add, today's first rows and
// the footer. Layout only; the tray controller listens to the root's
// signals for the studio, quit and closing (Escape, wherever the focus is
// inside).
FocusScope {
    id: root
    required property TaskStudioViewModel viewModel

    signal openStudioRequested()
    signal quitRequested()
    signal closeRequested()

    Keys.onEscapePressed: root.closeRequested()

    implicitWidth: 340
    implicitHeight: 430

    MenuBarTaskPopoverPresenter {
        id: popover
        objectName: "popoverPresenter"
        viewModel: root.viewModel
    }

    PelkRoundedBox {
        anchors.fill: parent
        radius: 16
        clip: true
        color: PelkGlassTokens.clear
        border.width: 1
        border.color: PelkGlassTokens.borderStrong

        PelkGroundBackground {
            anchors.fill: parent
            productPalette: "deepCobalt"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PelkBrandMark {
                size: 18
                style: PelkBrandMark.CurrentApp
            }
            PelkText {
                text: "PelkTask"
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(13.5, PelkTypography.Bold)
                textFormat: Text.PlainText
            }
            Item { Layout.fillWidth: true }
            PelkText {
                objectName: "popoverHeaderStatus"
                text: popover.headerStatus
                color: popover.headerColor
                font: popover.headerIsCountdown
                      ? PelkTypography.sized(11.5, PelkTypography.Bold, PelkTypography.Monospaced)
                      : PelkTypography.sized(11, PelkTypography.Semibold, PelkTypography.Monospaced)
                textFormat: Text.PlainText
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            PelkGlassTextField {
                id: quickAdd
                objectName: "popoverQuickAddField"
                Layout.fillWidth: true
                placeholderText: popover.placeholder
                text: popover.quickAddText
                onTextEdited: popover.quickAddText = text
                onAccepted: popover.addQuick()
            }
            PelkGlassButton {
                objectName: "popoverAddButton"
                Accessible.name: popover.controlNames.addTask
                Layout.preferredHeight: quickAdd.implicitHeight
                symbol: "plus"
                enabled: popover.canAdd
                onClicked: popover.addQuick()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: PelkGlassTokens.borderSubtle
        }

        ListView {
            id: list
            objectName: "popoverTaskList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            model: popover.rows
            T.ScrollBar.vertical: StudioScrollBar {}

            delegate: Item {
                id: row
                required property var model
                objectName: "popoverRow:" + model.key
                width: list.width
                height: 38

                CompanionCircleButton {
                    id: tick
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 20
                    symbol: "circle"
                    symbolSize: 13
                    symbolColor: row.model.priorityColor
                    onClicked: popover.completeRow(row.model.key)
                    Accessible.name: popover.taskActionName("complete", row.model.title)
                }
                Column {
                    anchors.left: tick.right
                    anchors.leftMargin: 8
                    anchors.right: focusButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    PelkText {
                        width: parent.width
                        text: row.model.title
                        color: PelkGlassTokens.textPrimary
                        font: PelkTypography.sized(12, PelkTypography.Medium)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                    PelkText {
                        text: row.model.meta
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(10, PelkTypography.Regular, PelkTypography.Monospaced)
                        textFormat: Text.PlainText
                    }
                }
                CompanionCircleButton {
                    id: focusButton
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 22
                    fill: PelkGlassTokens.surface2
                    symbol: "play.fill"
                    symbolSize: 9.5
                    tip: popover.focusTooltip
                    onClicked: popover.focusRow(row.model.key)
                    Accessible.name: popover.taskActionName("focus", row.model.title)
                }
            }

            PelkText {
                anchors.top: parent.top
                anchors.topMargin: 12
                width: list.width
                visible: list.count === 0
                text: popover.emptyText
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.sized(11.5)
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: PelkGlassTokens.borderSubtle
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            PelkGlassButton {
                objectName: "popoverMiniButton"
                text: "Mini"
                onClicked: popover.openMini()
            }
            PelkGlassButton {
                objectName: "popoverStudioButton"
                text: popover.studioTitle
                onClicked: root.openStudioRequested()
            }
            PelkGlassButton {
                objectName: "popoverFocusHUDButton"
                visible: popover.showFocusHUD
                text: "Focus HUD"
                onClicked: popover.openFocusHUD()
            }
            Item { Layout.fillWidth: true }
            PelkGlassButton {
                objectName: "popoverQuitButton"
                text: popover.quitTitle
                onClicked: root.quitRequested()
            }
        }
    }

    // The keyboard focus ring of every control in this window.
    PelkFocusRing {}
}
