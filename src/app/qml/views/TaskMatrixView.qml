import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The matrix tab: a header and four quadrant cards in a two-by-two grid.
// Rows are dragged out as their task's identifier in plain text; every card
// takes such a drop. Rows have a fixed height, so a card's height follows
// its count and only the rows in view are created. Layout only.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color focusAccent

    readonly property real rowHeight: 44
    readonly property real rowSpacing: 7

    TaskMatrixPresenter {
        id: matrix
        objectName: "matrixPresenter"
        viewModel: root.viewModel
    }

    Flickable {
        id: page
        objectName: "matrixPage"
        anchors.fill: parent
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: StudioScrollBar {}

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: page.width - 40
            spacing: 14

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PelkText {
                    Layout.fillWidth: true
                    text: matrix.title
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(16, PelkTypography.Bold)
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                PelkText {
                    Layout.fillWidth: true
                    text: matrix.subtitle
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11.5)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }

            GridLayout {
                id: grid
                Layout.fillWidth: true
                // Two quadrants across; one when the column is too narrow
                // for a quadrant's heading (the inspector open in a small window).
                columns: width >= 2 * 300 + columnSpacing ? 2 : 1
                columnSpacing: 14
                rowSpacing: 14

                Repeater {
                    model: matrix.quadrants
                    Item {
                        id: quadrant
                        required property var model
                        objectName: "quadrant-" + model.key
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        Layout.fillHeight: true
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: card.implicitHeight

                        PelkGlassCard {
                            id: card
                            anchors.fill: parent
                            padding: 14
                            cornerRadius: 15

                            ColumnLayout {
                                id: cardBody
                                spacing: 10
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    PelkRoundedBox {
                                        implicitWidth: 9
                                        implicitHeight: 9
                                        radius: 4.5
                                        color: quadrant.model.color
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 1
                                        PelkText {
                                            Layout.fillWidth: true
                                            text: quadrant.model.title
                                            color: PelkGlassTokens.white
                                            font: PelkTypography.sized(13, PelkTypography.Bold)
                                            elide: Text.ElideRight
                                            textFormat: Text.PlainText
                                        }
                                        PelkText {
                                            Layout.fillWidth: true
                                            text: quadrant.model.subtitle
                                            color: PelkGlassTokens.textSecondary
                                            font: PelkTypography.sized(10.5)
                                            elide: Text.ElideRight
                                            textFormat: Text.PlainText
                                        }
                                    }
                                    PelkRoundedBox {
                                        implicitWidth: badgeText.implicitWidth + 14
                                        implicitHeight: badgeText.implicitHeight + 4
                                        radius: height / 2
                                        color: quadrant.model.badgeFill
                                        PelkText {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            text: quadrant.model.count
                                            color: quadrant.model.color
                                            font: PelkTypography.sized(11, PelkTypography.Bold, PelkTypography.Monospaced)
                                            textFormat: Text.PlainText
                                        }
                                    }
                                }
                                StudioSeparator {
                                    Layout.fillWidth: true
                                }
                                Item {
                                    id: listArea
                                    Layout.fillWidth: true
                                    readonly property int count: quadrant.model.count
                                    implicitHeight: Math.max(90, count * (root.rowHeight + root.rowSpacing) - root.rowSpacing)

                                    PelkText {
                                        anchors.fill: parent
                                        visible: listArea.count === 0
                                        text: quadrant.model.placeholder
                                        color: quadrant.model.placeholderColor
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        wrapMode: Text.Wrap
                                        font: PelkTypography.sized(11.5)
                                        textFormat: Text.PlainText
                                    }

                                    // A window onto the rows: it covers only the part of the
                                    // list inside the page's viewport and scrolls with it.
                                    ListView {
                                        id: rows
                                        objectName: "rows-" + quadrant.model.key
                                        readonly property real areaTop: content.y + grid.y + quadrant.y + card.padding + cardBody.y + listArea.y
                                        readonly property real shownTop: Math.max(0, Math.min(listArea.height, page.contentY - areaTop))
                                        readonly property real shownBottom: Math.max(shownTop, Math.min(listArea.height, page.contentY + page.height - areaTop))
                                        width: listArea.width
                                        y: shownTop
                                        height: shownBottom - shownTop
                                        contentY: shownTop
                                        interactive: false
                                        clip: true
                                        spacing: root.rowSpacing
                                        model: quadrant.model.tasks
                                        delegate: TaskMatrixRowView {
                                            width: ListView.view.width
                                            height: root.rowHeight
                                            presenter: matrix
                                            tint: quadrant.model.color
                                            quadrantKey: quadrant.model.key
                                        }
                                    }
                                }
                                // Rows start at the top when the neighbouring card is taller.
                                Item {
                                    Layout.fillHeight: true
                                }
                            }
                        }

                        // The drag highlight: a border in the quadrant's colour.
                        PelkRoundedBox {
                            anchors.fill: parent
                            radius: 15
                            color: PelkGlassTokens.clear
                            border.width: 2
                            border.color: quadrant.model.highlight
                        }
                        DropArea {
                            objectName: "drop-" + quadrant.model.key
                            anchors.fill: parent
                            keys: ["text/plain"]
                            onEntered: matrix.ui.dragEntered(quadrant.model.key)
                            onContainsDragChanged: if (!containsDrag) matrix.ui.dragLeft(quadrant.model.key)
                            onDropped: drop => {
                                if (matrix.dropOnQuadrant(quadrant.model.key, drop.hasText ? drop.text : ""))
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

