import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI

// A task of the timebox sidebar: priority dot, title, estimate and
// priority code, and the plus button that schedules it at the picker's
// hour. The whole row drags out as the task's identifier in plain text.
PelkRoundedBox {
    id: row
    required property var model
    required property var presenter

    objectName: "sidebarRow-" + model.taskId
    implicitHeight: layout.implicitHeight + 18
    radius: 9
    color: PelkGlassTokens.surface2

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
    Drag.proposedAction: Qt.CopyAction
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
        // A click selects the task, as Enter on the row does.
        onClicked: row.presenter.selectTask(row.model.taskId)
    }
    // Read again with every rebuild: the project or due date may change.
    Accessible.name: presenter.rebuildCount >= 0 ? presenter.taskAccessibleName(model.taskId) : ""
    // A row of its list (PelkListKeys), taking the focus on its own button;
    // the reader hears it as a list item and presses that button.
    readonly property bool listRow: true
    readonly property Item rowFocus: rowButton

    PelkRowButton {
        id: rowButton
        Accessible.name: row.Accessible.name
        onClicked: row.presenter.selectTask(row.model.taskId)
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 9
        spacing: 8
        PelkRoundedBox {
            implicitWidth: 7
            implicitHeight: 7
            radius: 3.5
            color: row.model.priorityColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PelkText {
                Layout.fillWidth: true
                text: row.model.title
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(12, PelkTypography.Semibold)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            PelkText {
                text: row.model.detail
                color: PelkGlassTokens.textMuted
                font: PelkTypography.sized(10, PelkTypography.Regular, PelkTypography.Monospaced)
                textFormat: Text.PlainText
            }
        }
        T.AbstractButton {
            objectName: "scheduleButton"
            implicitWidth: 20
            implicitHeight: 20
            onClicked: row.presenter.scheduleTask(row.model.taskId)
            Accessible.name: row.presenter.taskActionName("schedule", row.model.title)
            contentItem: PelkSymbol {
                name: "plus.circle.fill"
                size: 16
                color: row.presenter.accent
            }
        }
    }
}
