import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// One task on the board: priority, project and estimate, the title, the
// blockers line, subtask progress, the focus button and the move menu. A
// click selects the task; dragging it carries its identifier as plain text
// with the card, on the ground of its column, as the drag image. Layout only.
PelkRoundedBox {
    id: card
    required property var model
    required property var presenter
    // The column the card is in: its move menu opens there.
    property string columnKey

    objectName: "card-" + model.taskId
    implicitHeight: body.implicitHeight + 22
    radius: 11
    color: card.model.fill
    border.width: 1
    border.color: card.model.border
    // Read again with every rebuild: the project or due date may change.
    Accessible.name: presenter.rebuildCount >= 0 ? presenter.taskAccessibleName(model.taskId) : ""
    // A row of its column (PelkListKeys), taking the focus on its own button;
    // the reader hears it as a list item and presses that button.
    readonly property bool listRow: true
    readonly property Item rowFocus: rowButton

    PelkRowButton {
        id: rowButton
        Accessible.name: card.Accessible.name
        onClicked: card.presenter.selectTask(card.model.taskId)
    }

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
    Drag.proposedAction: Qt.MoveAction
    Drag.mimeData: ({ "text/plain": card.model.taskId })
    Drag.imageSource: dragImage.url

    // Read from the window as the drag starts: the card as it shows then.
    PelkDragImage {
        id: dragImage
        source: card
    }

    // Moved by the drag gesture instead of the card; the platform draws the drag.
    Item {
        id: dragProxy
    }
    MouseArea {
        id: dragArea
        anchors.fill: parent
        drag.target: dragProxy
        // Set, not bound: the platform's drag ends by clearing it, which a
        // binding to the gesture would report as a loop.
        drag.onActiveChanged: if (drag.active) {
            dragImage.refresh()
            card.Drag.active = true
        }
        // The drag is the card's, not the scrolling list's.
        preventStealing: true
        onPressed: mouse => card.Drag.hotSpot = Qt.point(mouse.x, mouse.y)
        onClicked: card.presenter.selectTask(card.model.taskId)
    }

    ColumnLayout {
        id: body
        x: 11
        y: 11
        width: card.width - 22
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            PelkRoundedBox {
                implicitWidth: priorityText.implicitWidth + 10
                implicitHeight: priorityText.implicitHeight + 4
                radius: 5
                color: card.model.priorityColor
                PelkText {
                    id: priorityText
                    anchors.centerIn: parent
                    text: card.model.priorityCode
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(9.5, PelkTypography.Black, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
            }
            PelkText {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.model.projectText
                color: card.model.projectColor
                font: PelkTypography.sized(10, PelkTypography.Semibold)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Item {
                Layout.fillWidth: true
                visible: card.model.projectText === ""
            }
            PelkText {
                text: card.model.estimateText
                color: PelkGlassTokens.textMuted
                font: PelkTypography.sized(10, PelkTypography.Medium, PelkTypography.Monospaced)
                textFormat: Text.PlainText
            }
        }
        PelkText {
            Layout.fillWidth: true
            text: card.model.title
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.sized(12.5, PelkTypography.Semibold)
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Row {
            visible: card.model.blockersText !== ""
            spacing: 4
            PelkSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.octagon.fill"
                size: 10
                color: PelkGlassTokens.danger
            }
            PelkText {
                anchors.verticalCenter: parent.verticalCenter
                text: card.model.blockersText
                color: PelkGlassTokens.danger
                font: PelkTypography.sized(10, PelkTypography.Semibold)
                textFormat: Text.PlainText
            }
        }
        PelkRoundedBox {
            Layout.fillWidth: true
            visible: card.model.hasSubtasks
            implicitHeight: 4
            radius: 2
            color: PelkGlassTokens.faded(PelkGlassTokens.white, 0.10)
            PelkRoundedBox {
                width: parent.width * card.model.subtaskRatio
                height: parent.height
                radius: 2
                color: card.presenter.accent
            }
        }
        PelkText {
            visible: card.model.hasSubtasks
            text: card.model.subtaskText
            color: PelkGlassTokens.textMuted
            font: PelkTypography.sized(9.5, PelkTypography.Regular, PelkTypography.Monospaced)
            textFormat: Text.PlainText
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            T.AbstractButton {
                id: focusButton
                objectName: "focusButton"
                visible: card.model.focusVisible
                implicitWidth: 28
                implicitHeight: 20
                hoverEnabled: true
                onClicked: card.presenter.focusTask(card.model.taskId)
                Accessible.name: card.presenter.taskActionName("focus", card.model.title)
                background: PelkRoundedBox {
                    radius: height / 2
                    color: card.presenter.focusButtonFill
                    opacity: focusButton.hovered ? 1 : 0.85
                }
                contentItem: PelkSymbol {
                    name: "play.fill"
                    size: 10
                    color: PelkGlassTokens.white
                }
                StudioToolTip {
                    visible: focusButton.hovered
                    text: card.presenter.focusTooltip
                }
            }
            Item {
                Layout.fillWidth: true
            }
            PlanningMoveMenuButton {
                objectName: "moveMenu"
                symbol: "arrow.right.arrow.left"
                text: card.presenter.moveLabel
                targets: card.presenter.moveTargets
                currentKey: card.columnKey
                onChosen: key => card.presenter.moveTask(card.model.taskId, key)
                Accessible.name: card.presenter.taskActionName("move", card.model.title)
            }
        }
    }
}
