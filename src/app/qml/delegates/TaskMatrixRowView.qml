import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// One open task in a quadrant card: the completion button, title and
// detail, the move menu and the focus button. A click selects the task;
// dragging carries its identifier as plain text. Layout only.
PelkRoundedBox {
    id: row
    required property var model
    required property var presenter
    property color tint
    // The quadrant the task is in: its move menu opens there.
    property string quadrantKey

    objectName: "row-" + model.taskId
    radius: 9
    color: PelkGlassTokens.surface2

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
    Drag.proposedAction: Qt.MoveAction
    Drag.mimeData: ({ "text/plain": row.model.taskId })
    Drag.imageSource: dragImage.url

    // The row itself under the pointer, read as the drag starts.
    PelkDragImage {
        id: dragImage
        source: row
    }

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
            row.Drag.active = true
        }
        preventStealing: true
        onPressed: mouse => row.Drag.hotSpot = Qt.point(mouse.x, mouse.y)
        onClicked: row.presenter.selectTask(row.model.taskId)
    }
    // Read again with every rebuild: the project or due date may change.
    Accessible.role: Accessible.ListItem
    Accessible.name: presenter.rebuildCount >= 0 ? presenter.taskAccessibleName(model.taskId) : ""
    Accessible.onPressAction: row.presenter.selectTask(row.model.taskId)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        spacing: 8
        T.AbstractButton {
            objectName: "completeButton"
            implicitWidth: 18
            implicitHeight: 18
            onClicked: row.presenter.completeTask(row.model.taskId)
            Accessible.name: row.presenter.taskActionName("complete", row.model.title)
            contentItem: PelkSymbol {
                name: "circle"
                size: 15
                color: row.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PelkText {
                Layout.fillWidth: true
                text: row.model.title
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(12, PelkTypography.Semibold)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            PelkText {
                Layout.fillWidth: true
                text: row.model.detail
                color: PelkGlassTokens.textMuted
                font: PelkTypography.sized(10, PelkTypography.Regular, PelkTypography.Monospaced)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
        PlanningMoveMenuButton {
            objectName: "moveMenu"
            symbol: "arrow.up.arrow.down.circle"
            symbolSize: 14
            targets: row.presenter.moveTargets
            currentKey: row.quadrantKey
            onChosen: key => row.presenter.moveTask(row.model.taskId, key)
            Accessible.name: row.presenter.taskActionName("move", row.model.title)
        }
        T.AbstractButton {
            objectName: "focusButton"
            implicitWidth: 22
            implicitHeight: 22
            onClicked: row.presenter.focusTask(row.model.taskId)
            Accessible.name: row.presenter.taskActionName("focus", row.model.title)
            background: PelkRoundedBox {
                radius: width / 2
                color: row.presenter.focusButtonFill
            }
            contentItem: PelkSymbol {
                name: "play.fill"
                size: 10
                color: PelkGlassTokens.white
            }
        }
    }
}
