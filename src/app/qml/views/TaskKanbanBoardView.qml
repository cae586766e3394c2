import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The board tab: header with the work-in-progress warning and the priority
// chips, then six status columns of task cards. Cards are dragged out as
// their task's identifier in plain text; every column takes such a drop.
// Layout only; the presenter holds every text, colour and list.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent
    property color focusAccent

    TaskKanbanBoardPresenter {
        id: board
        objectName: "boardPresenter"
        viewModel: root.viewModel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // Header row.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            spacing: 10

            Row {
                spacing: 7
                PelkSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "rectangle.split.3x1.fill"
                    size: 15
                    color: PelkGlassTokens.white
                }
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: board.title
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(16, PelkTypography.Bold)
                    textFormat: Text.PlainText
                }
            }
            PelkRoundedBox {
                objectName: "wipWarning"
                visible: board.wipWarningVisible
                implicitWidth: warningRow.implicitWidth + 18
                implicitHeight: warningRow.implicitHeight + 8
                radius: height / 2
                color: board.wipWarningFill
                Row {
                    id: warningRow
                    anchors.centerIn: parent
                    spacing: 5
                    PelkSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "exclamationmark.triangle.fill"
                        size: 11
                        color: PelkGlassTokens.warning
                    }
                    PelkText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: board.wipWarningText
                        color: PelkGlassTokens.warning
                        font: PelkTypography.sized(11, PelkTypography.Bold)
                        textFormat: Text.PlainText
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Row {
                spacing: 5
                Repeater {
                    model: board.chips
                    T.AbstractButton {
                        id: chip
                        required property var model
                        objectName: "chip-" + model.key
                        implicitWidth: chipText.implicitWidth + 18
                        implicitHeight: chipText.implicitHeight + 8
                        onClicked: board.selectChip(chip.model.key)
                        Accessible.name: chip.model.accessibleName
                        readonly property bool selected: chip.model.selected
                        background: PelkRoundedBox {
                            radius: height / 2
                            color: chip.model.fill
                            border.width: 1
                            border.color: chip.model.border
                        }
                        contentItem: PelkText {
                            id: chipText
                            text: chip.model.label
                            color: chip.model.labelColor
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: PelkTypography.sized(11, PelkTypography.Bold, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }

        // The six columns. Whole columns share the visible width; when not
        // all six fit, the rest are a scroll away along the bar below them.
        Flickable {
            id: lanes
            objectName: "boardLanes"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.rightMargin: board.columnInset
            contentWidth: columnsRow.width + board.columnInset
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            T.ScrollBar.horizontal: StudioScrollBar {
                objectName: "boardScrollBar"
                x: board.columnInset
                width: lanes.width - board.columnInset
            }

            // The columns are one Tab stop: Left and Right go from column to
            // column, Up and Down along one; a card moved keeps the focus.
            PelkListKeys {
                id: boardKeys
                view: columnsRow
                orientation: Qt.Horizontal
            }

            Row {
                id: columnsRow
                x: board.columnInset
                height: lanes.height - 22
                spacing: board.columnSpacing

                Repeater {
                    model: board.columns
                    PelkRoundedBox {
                        id: lane
                        required property var model
                        objectName: "column-" + model.key
                        width: board.columnWidthFor(lanes.width)
                        height: columnsRow.height
                        radius: 14
                        color: lane.model.fill
                        border.width: lane.model.borderWidth
                        border.color: lane.model.border
                        readonly property bool listRow: true
                        readonly property PelkListKeys listKeys: cardKeys

                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 10
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                PelkSymbol {
                                    name: lane.model.symbol
                                    size: 12
                                    color: lane.model.tint
                                }
                                PelkText {
                                    Layout.fillWidth: true
                                    text: lane.model.label
                                    color: PelkGlassTokens.textPrimary
                                    font: PelkTypography.sized(12.5, PelkTypography.Bold)
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                PelkRoundedBox {
                                    implicitWidth: countText.implicitWidth + 14
                                    implicitHeight: countText.implicitHeight + 4
                                    radius: height / 2
                                    color: PelkGlassTokens.surface2
                                    PelkText {
                                        id: countText
                                        anchors.centerIn: parent
                                        text: lane.model.count
                                        color: lane.model.countColor
                                        font: PelkTypography.sized(11, PelkTypography.Bold, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                }
                            }
                            StudioSeparator {
                                Layout.fillWidth: true
                            }
                            ListView {
                                id: cardList
                                objectName: "cards-" + lane.model.key
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                model: lane.model.cards
                                PelkListKeys {
                                    id: cardKeys
                                    view: cardList
                                    keyRole: "taskId"
                                    group: boardKeys
                                }
                                spacing: 8
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                // Cards give way to the scroll bar rather than run under it.
                                T.ScrollBar.vertical: StudioScrollBar { id: cardBar }
                                delegate: TaskKanbanCardView {
                                    width: ListView.view.width - (cardBar.visible ? cardBar.width + 4 : 0)
                                    presenter: board
                                    columnKey: lane.model.key
                                }
                                PelkText {
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    y: 22
                                    visible: cardList.count === 0
                                    text: lane.model.emptyText
                                    color: lane.model.emptyColor
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    font: PelkTypography.sized(11)
                                    textFormat: Text.PlainText
                                }
                            }
                        }

                        // The whole column takes drops of a task's identifier.
                        DropArea {
                            objectName: "drop-" + lane.model.key
                            anchors.fill: parent
                            keys: ["text/plain"]
                            onEntered: board.ui.dragEntered(lane.model.key)
                            // Leaving and dropping both end here (a drop reports no exit).
                            onContainsDragChanged: if (!containsDrag) board.ui.dragLeft(lane.model.key)
                            onDropped: drop => {
                                if (board.dropOnColumn(lane.model.key, drop.hasText ? drop.text : ""))
                                    drop.accept(Qt.CopyAction)
                                else
                                    drop.accepted = false
                            }
                        }
                    }
                }
            }
        }
    }
}
