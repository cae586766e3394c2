import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// One hour of the timebox grid: its label, a divider, then the blocks that
// start in the hour and the focus sessions completed in it, or the drop
// text. The whole row takes drops of a task's identifier. Layout only.
PelkRoundedBox {
    id: row
    required property var model
    required property var presenter
    required property var dropUI

    objectName: "hour-" + model.hour
    // The width the hour's label leaves (the row's insets, the label, the
    // gap): blocks and sessions take it from here, not from the layout they
    // sit in, so their widths never feed back into it.
    readonly property real bodyWidth: width - 12 - 46 - 12
    implicitHeight: layout.implicitHeight + 6
    radius: 9
    color: row.model.fill

    RowLayout {
        id: layout
        x: 6
        y: 3
        width: row.width - 12
        spacing: 12
        PelkText {
            Layout.preferredWidth: 46
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            text: row.model.label
            color: row.model.labelColor
            horizontalAlignment: Text.AlignRight
            font: PelkTypography.sized(11, PelkTypography.Bold, PelkTypography.Monospaced)
            textFormat: Text.PlainText
        }
        ColumnLayout {
            id: hourBody
            Layout.fillWidth: true
            // Takes the width the row leaves; its contents never widen the row.
            Layout.preferredWidth: 0
            Layout.alignment: Qt.AlignTop
            spacing: 6
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: row.model.dividerColor
            }
            PelkText {
                Layout.fillWidth: true
                Layout.minimumHeight: 18
                visible: row.model.isEmpty
                text: row.model.emptyText
                color: row.presenter.accent
                font: PelkTypography.sized(10.5, PelkTypography.Semibold)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            // A positioner, not the layout: Qt 6.4's layout can read an item its
            // Repeater has just dropped when the model changes during a layout pass.
            Column {
                Layout.fillWidth: true
                spacing: 6
                visible: blockRepeater.count > 0
                Repeater {
                    id: blockRepeater
                    model: row.model.blocks
                    // Two lines: the title with the remove button, then the time,
                    // length and project with the focus button, so the title has
                    // the block's whole width and nothing is cut mid-word.
                    PelkRoundedBox {
                        id: block
                        required property var modelData
                        objectName: "block-" + modelData.blockId
                        width: row.bodyWidth
                        implicitHeight: blockLines.implicitHeight + 16
                        radius: 11
                        color: block.modelData.fill
                        border.width: 1
                        border.color: block.modelData.border
                        PelkRoundedBox {
                            x: 12
                            y: 8
                            width: 4
                            height: block.height - 16
                            radius: 3
                            color: block.modelData.tint
                        }
                        ColumnLayout {
                            id: blockLines
                            x: 26
                            y: 8
                            width: block.width - 26 - 10
                            spacing: 5
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                PelkText {
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 0
                                    text: block.modelData.title
                                    color: block.modelData.titleColor
                                    font.family: PelkTypography.textFamily
                                    font.pixelSize: PelkTypography.px(12.5)
                                    font.weight: Font.Bold
                                    font.strikeout: block.modelData.completed
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textFormat: Text.PlainText
                                }
                                T.AbstractButton {
                                    objectName: "removeBlockButton"
                                    implicitWidth: 18
                                    implicitHeight: 18
                                    onClicked: row.presenter.removeBlock(block.modelData.blockId)
                                    Accessible.name: row.presenter.taskActionName("remove", block.modelData.title)
                                    contentItem: PelkSymbol {
                                        name: "xmark.circle.fill"
                                        size: 14
                                        color: PelkGlassTokens.textMuted
                                    }
                                }
                            }
                            // The time, length and project, with the focus button at the right;
                            // where the block is too narrow for all (a long Turkish length next
                            // to the button) the button takes a line of its own instead of
                            // running past the block's edge or squeezing the project.
                            Item {
                                id: detailLine
                                Layout.fillWidth: true
                                readonly property bool stacked: row.presenter.blockButtonBelow(width, timeTexts.implicitWidth, focusButton.implicitWidth)
                                implicitHeight: stacked ? timeTexts.implicitHeight + 5 + focusButton.implicitHeight
                                                        : Math.max(timeTexts.implicitHeight, focusButton.implicitHeight)
                                RowLayout {
                                    id: timeTexts
                                    width: detailLine.stacked ? detailLine.width : detailLine.width - focusButton.implicitWidth - 8
                                    y: detailLine.stacked ? 0 : (detailLine.height - height) / 2
                                    spacing: 8
                                    PelkText {
                                        text: block.modelData.rangeText
                                        color: PelkGlassTokens.textSecondary
                                        font: PelkTypography.sized(10.5, PelkTypography.Medium, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                    PelkText {
                                        text: block.modelData.durationText
                                        color: PelkGlassTokens.textSecondary
                                        font: PelkTypography.sized(10.5, PelkTypography.Medium, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                    // Fills what the line leaves, empty or not, so the
                                    // button stays at the right edge.
                                    PelkText {
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 0
                                        text: block.modelData.projectText
                                        color: block.modelData.tint
                                        font: PelkTypography.sized(10.5, PelkTypography.Medium, PelkTypography.Monospaced)
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        textFormat: Text.PlainText
                                    }
                                }
                                T.AbstractButton {
                                    id: focusButton
                                    objectName: "focusBlockButton"
                                    anchors.right: parent.right
                                    y: detailLine.stacked ? timeTexts.implicitHeight + 5 : (detailLine.height - height) / 2
                                    implicitWidth: focusRow.implicitWidth + 20
                                    implicitHeight: focusRow.implicitHeight + 10
                                    onClicked: row.presenter.focusBlock(block.modelData.blockId)
                                    Accessible.name: row.presenter.taskActionName("focus", block.modelData.title)
                                    background: PelkRoundedBox {
                                        radius: height / 2
                                        color: row.presenter.focusBlockFill
                                        border.width: 1
                                        border.color: row.presenter.focusBlockBorder
                                    }
                                    contentItem: Item {
                                        implicitWidth: focusRow.implicitWidth
                                        implicitHeight: focusRow.implicitHeight
                                        Row {
                                            id: focusRow
                                            anchors.centerIn: parent
                                            spacing: 4
                                            PelkSymbol {
                                                anchors.verticalCenter: parent.verticalCenter
                                                name: "play.fill"
                                                size: 10
                                                color: PelkGlassTokens.white
                                            }
                                            PelkText {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: row.presenter.focusBlockLabel
                                                color: PelkGlassTokens.white
                                                font: PelkTypography.sized(10.5, PelkTypography.Bold)
                                                textFormat: Text.PlainText
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            // A positioner, not the layout: Qt 6.4's layout can read an item its
            // Repeater has just dropped when the model changes during a layout pass.
            Column {
                Layout.fillWidth: true
                spacing: 6
                visible: sessionRepeater.count > 0
                Repeater {
                    id: sessionRepeater
                    model: row.model.sessions
                    PelkRoundedBox {
                        id: session
                        required property var modelData
                        width: row.bodyWidth
                        implicitHeight: sessionRow.implicitHeight + 12
                        radius: 9
                        color: row.presenter.sessionFill
                        StudioDashedBorder {
                            color: row.presenter.sessionBorder
                            radius: 9
                        }
                        RowLayout {
                            id: sessionRow
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            spacing: 8
                            PelkSymbol {
                                name: "checkmark.seal.fill"
                                size: 11
                                color: row.presenter.focusAccent
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: session.modelData.goal
                                color: PelkGlassTokens.white
                                font: PelkTypography.sized(11.5, PelkTypography.Semibold)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                            PelkText {
                                text: session.modelData.timeText
                                color: row.presenter.focusAccent
                                font: PelkTypography.sized(10, PelkTypography.Bold, PelkTypography.Monospaced)
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }
        }
    }

    // The whole row, inset included, takes drops.
    DropArea {
        objectName: "drop-" + row.model.hour
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: row.dropUI.dragEntered(row.model.hour)
        onContainsDragChanged: if (!containsDrag) row.dropUI.dragLeft(row.model.hour)
        onDropped: drop => {
            if (row.presenter.dropOnHour(row.model.hour, drop.hasText ? drop.text : ""))
                drop.accept(Qt.CopyAction)
            else
                drop.accepted = false
        }
    }
}
