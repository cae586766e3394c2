import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The analytics tab: exports, the four metric tiles, the 84-day focus
// heatmap and the project effort table. Layout only; the tab's state and
// presenter live and die with it (creating the presenter reloads the focus data).
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent
    property color focusAccent

    TaskAnalyticsPresenter {
        id: analytics
        objectName: "analyticsPresenter"
        viewModel: root.viewModel
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: StudioScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: page.width - 40
            spacing: 18

            // Title and exports: side by side, or the exports under the
            // title when the column is too narrow for both (the inspector open
            // in a small window), so the title never breaks inside a word.
            GridLayout {
                Layout.fillWidth: true
                columns: width >= 260 + exports.implicitWidth + columnSpacing ? 2 : 1
                columnSpacing: 12
                rowSpacing: 10
                // A positioner: a layout would keep the height of the title's
                // lines at a width it no longer has.
                Column {
                    Layout.fillWidth: true
                    spacing: 2
                    PelkText {
                        width: parent.width
                        text: analytics.title
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(16, PelkTypography.Bold)
                        // A narrow column reads the title on two lines, whole.
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    PelkText {
                        width: parent.width
                        text: analytics.subtitle
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
                Row {
                    id: exports
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 8
                    PelkGlassButton {
                        objectName: "copyMarkdownButton"
                        symbol: "doc.on.clipboard"
                        text: analytics.copyLabel
                        onClicked: analytics.copyMarkdown()
                    }
                    PelkGlassButton {
                        objectName: "exportCSVButton"
                        symbol: "tablecells"
                        text: analytics.csvLabel
                        onClicked: analytics.exportCSV()
                    }
                    PelkPrimaryButton {
                        objectName: "exportBackupButton"
                        symbol: "externaldrive.badge.plus"
                        text: analytics.backupLabel
                        onClicked: analytics.exportBackup()
                    }
                }
            }

            // Metric tiles: four across, two when the column is narrow.
            GridLayout {
                Layout.fillWidth: true
                columns: width >= 4 * 150 + 3 * columnSpacing ? 4 : 2
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: analytics.tiles
                    PelkGlassCard {
                        id: tile
                        required property var model
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        Layout.fillHeight: true
                        padding: 14
                        cornerRadius: 14
                        ColumnLayout {
                            spacing: 4
                            PelkText {
                                Layout.fillWidth: true
                                text: tile.model.title
                                color: PelkGlassTokens.textSecondary
                                font: PelkTypography.sized(11, PelkTypography.Semibold)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: tile.model.value
                                color: tile.model.tint
                                font: PelkTypography.sized(19, PelkTypography.Bold, PelkTypography.Monospaced)
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: Math.floor(PelkTypography.px(19) * 0.7)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }

            // Heatmap.
            PelkGlassCard {
                Layout.fillWidth: true
                padding: 16
                cornerRadius: 16
                ColumnLayout {
                    spacing: 10
                    T.AbstractButton {
                        id: disclosure
                        objectName: "heatmapDisclosure"
                        Layout.fillWidth: true
                        implicitHeight: disclosureRow.implicitHeight
                        onClicked: analytics.toggleHeatmap()
                        Accessible.name: analytics.heatmapTitle
                        contentItem: RowLayout {
                            id: disclosureRow
                            spacing: 7
                            PelkSymbol {
                                name: analytics.heatmapExpanded ? "chevron.down" : "chevron.right"
                                size: 11
                                color: PelkGlassTokens.textMuted
                            }
                            PelkSymbol {
                                name: "flame.fill"
                                size: 14
                                color: PelkGlassTokens.white
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: analytics.heatmapTitle
                                color: PelkGlassTokens.white
                                font: PelkTypography.sized(14, PelkTypography.Bold)
                                // Two lines where the column is narrow (below the designed width).
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                        }
                    }
                    Item {
                        id: heatmapArea
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: heatmapGrid.height
                        visible: analytics.heatmapExpanded
                        readonly property real cellWidth: analytics.heatmapCellWidth(width, analytics.heatmapCells.count)
                        readonly property real cellHeight: analytics.heatmapCellHeight(cellWidth)
                        Grid {
                            id: heatmapGrid
                            objectName: "heatmapGrid"
                            // The whole-pixel cells leave a few pixels over: shared on both sides.
                            anchors.horizontalCenter: parent.horizontalCenter
                            flow: Grid.TopToBottom
                            rows: analytics.heatmapRows
                            spacing: analytics.heatmapSpacing
                            Repeater {
                                model: analytics.heatmapCells
                                PelkRoundedBox {
                                    id: cell
                                    required property var model
                                    width: heatmapArea.cellWidth
                                    height: heatmapArea.cellHeight
                                    radius: 3.5
                                    color: model.fill
                                    HoverHandler {
                                        id: hover
                                    }
                                    StudioToolTip {
                                        visible: hover.hovered
                                        text: cell.model.tooltip
                                    }
                                }
                            }
                        }
                    }
                    PelkText {
                        objectName: "historyNotice"
                        Layout.fillWidth: true
                        visible: analytics.historyNoticeVisible
                        text: analytics.historyNotice
                        color: analytics.historyNoticeColor
                        font: PelkTypography.sized(11)
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                    PelkText {
                        objectName: "heatmapTotals"
                        Layout.fillWidth: true
                        visible: analytics.totalsVisible
                        text: analytics.totalsText
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11, PelkTypography.Regular, PelkTypography.Monospaced)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
            }

            // Project effort and billing.
            PelkGlassCard {
                Layout.fillWidth: true
                padding: 16
                cornerRadius: 16
                ColumnLayout {
                    spacing: 10
                    PelkText {
                        Layout.fillWidth: true
                        text: analytics.tableTitle
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(14.5, PelkTypography.Bold)
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Repeater {
                        model: analytics.rollups
                        ColumnLayout {
                            id: rollup
                            required property var model
                            Layout.fillWidth: true
                            spacing: 10
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: 6
                                Layout.bottomMargin: 6
                                spacing: 8
                                PelkRoundedBox {
                                    width: 9
                                    height: 9
                                    radius: 4.5
                                    color: rollup.model.color
                                }
                                PelkText {
                                    Layout.fillWidth: true
                                    text: rollup.model.name
                                    color: PelkGlassTokens.white
                                    font: PelkTypography.sized(13, PelkTypography.Semibold)
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                PelkText {
                                    // Narrower figure columns below the designed width.
                                    Layout.preferredWidth: rollup.width < 520 ? 72 : 100
                                    horizontalAlignment: Text.AlignRight
                                    text: rollup.model.countText
                                    color: PelkGlassTokens.textSecondary
                                    font: PelkTypography.sized(11, PelkTypography.Regular, PelkTypography.Monospaced)
                                    elide: Text.ElideLeft
                                    textFormat: Text.PlainText
                                }
                                PelkText {
                                    Layout.preferredWidth: rollup.width < 520 ? 58 : 90
                                    horizontalAlignment: Text.AlignRight
                                    text: rollup.model.trackedText
                                    color: root.accent
                                    font: PelkTypography.sized(11.5, PelkTypography.Bold, PelkTypography.Monospaced)
                                    textFormat: Text.PlainText
                                }
                                PelkText {
                                    Layout.preferredWidth: rollup.width < 520 ? 52 : 85
                                    horizontalAlignment: Text.AlignRight
                                    text: rollup.model.amountText
                                    color: root.focusAccent
                                    font: PelkTypography.sized(11.5, PelkTypography.Bold, PelkTypography.Monospaced)
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 8
                                    textFormat: Text.PlainText
                                }
                            }
                            StudioSeparator {
                                Layout.fillWidth: true
                                visible: rollup.model.divider
                                opacity: 0.5
                            }
                        }
                    }
                }
            }
        }
    }
}
