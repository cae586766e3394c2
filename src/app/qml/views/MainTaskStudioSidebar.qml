import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The studio's left column: tabs, smart lenses, tag cloud, projects, the
// sibling focus application's card and the settings tab. Layout only.
Rectangle {
    id: sidebar
    property TaskStudioViewModel viewModel
    property color accent

    color: PelkGlassTokens.faded(PelkGlassTokens.black, 0.16)

    MainTaskStudioSidebarPresenter {
        id: presenter
        viewModel: sidebar.viewModel
    }

    // The whole column is one Tab stop: Up and Down go from button to button.
    PelkListKeys {
        view: sidebar
    }

    component TabRow: T.AbstractButton {
        readonly property bool listRow: true
        id: tabRow
        required property var row
        objectName: "sidebarTab-" + row.key
        Accessible.name: row.title
        Accessible.description: row.badge
        readonly property bool selected: row.selected
        leftPadding: 10
        rightPadding: 10
        topPadding: 7
        bottomPadding: 7
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        onClicked: presenter.chooseTab(row.key)
        background: PelkRoundedBox {
            radius: 9
            color: tabRow.row.fill
            border.width: 1
            border.color: tabRow.row.border
        }
        contentItem: RowLayout {
            spacing: 9
            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 16
                PelkSymbol {
                    anchors.centerIn: parent
                    name: tabRow.row.symbol
                    size: 12.5
                    color: tabRow.row.symbolColor
                }
            }
            PelkText {
                Layout.fillWidth: true
                text: tabRow.row.title
                color: tabRow.row.titleColor
                font: PelkTypography.sized(12.5, tabRow.row.selected ? PelkTypography.Bold : PelkTypography.Medium)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            PelkRoundedBox {
                visible: tabRow.row.badge !== ""
                implicitWidth: badgeText.implicitWidth + 12
                implicitHeight: badgeText.implicitHeight + 4
                radius: height / 2
                color: tabRow.row.badgeFill
                PelkText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: tabRow.row.badge
                    color: tabRow.row.badgeTextColor
                    font: PelkTypography.sized(10.5, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
            }
        }
    }

    component SectionHeader: RowLayout {
        id: sectionHeader
        property string title
        property string actionText
        property bool actionVisible
        signal action()
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        PelkText {
            Layout.fillWidth: true
            text: sectionHeader.title
            color: PelkGlassTokens.textMuted
            font: PelkTypography.sized(10, PelkTypography.Bold)
            textFormat: Text.PlainText
        }
        T.AbstractButton {
            readonly property bool listRow: true
            visible: sectionHeader.actionVisible
            implicitWidth: actionLabel.implicitWidth
            implicitHeight: actionLabel.implicitHeight
            onClicked: sectionHeader.action()
            Accessible.name: sectionHeader.actionText
            contentItem: PelkText {
                id: actionLabel
                text: sectionHeader.actionText
                color: sidebar.accent
                font: PelkTypography.sized(10, PelkTypography.Semibold)
                textFormat: Text.PlainText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 11
        spacing: 10

        Flickable {
            id: sidebarScroll
            objectName: "sidebarScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: scrolled.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // More projects and tags than the column holds: a thin bar says
            // so, and every wheel or touchpad step moves the column by what
            // it gives (the flick of a plain Flickable left the lower rows
            // out of reach).
            T.ScrollBar.vertical: StudioScrollBar { id: sidebarBar }
            WheelHandler {
                orientation: Qt.Vertical
                onWheel: event => {
                    const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 40
                    const lowest = sidebarScroll.originY + Math.max(0, sidebarScroll.contentHeight - sidebarScroll.height)
                    sidebarScroll.contentY = Math.max(sidebarScroll.originY, Math.min(lowest, sidebarScroll.contentY - step))
                }
            }

            ColumnLayout {
                id: scrolled
                // Rows give way to the bar rather than run under it.
                width: sidebarScroll.width - (sidebarBar.visible ? sidebarBar.width + 2 : 0)
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Repeater {
                        model: presenter.tabs
                        TabRow {
                            required property var model
                            row: model
                            Layout.fillWidth: true
                        }
                    }
                }

                StudioSeparator { Layout.fillWidth: true }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    SectionHeader {
                        title: presenter.lensesHeader
                        actionText: presenter.resetLabel
                        actionVisible: presenter.resetVisible
                        onAction: presenter.resetFilters()
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 5
                        rowSpacing: 5
                        Repeater {
                            model: presenter.lenses
                            T.AbstractButton {
                                readonly property bool listRow: true
                                id: chip
                                required property var model
                                Layout.fillWidth: true
                                Layout.minimumWidth: 10
                                Layout.preferredWidth: 10
                                leftPadding: 7
                                rightPadding: 7
                                topPadding: 5
                                bottomPadding: 5
                                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                                onClicked: presenter.toggleLens(model.key)
                                Accessible.name: model.label
                                Accessible.description: model.count
                                readonly property bool selected: model.selected
                                background: PelkRoundedBox {
                                    radius: 7
                                    color: chip.model.fill
                                }
                                contentItem: RowLayout {
                                    spacing: 4
                                    PelkSymbol {
                                        name: chip.model.symbol
                                        size: 9.5
                                        color: chip.model.symbolColor
                                    }
                                    PelkText {
                                        Layout.fillWidth: true
                                        text: chip.model.label
                                        color: chip.model.labelColor
                                        font: PelkTypography.sized(10, chip.model.selected ? PelkTypography.Bold : PelkTypography.Medium)
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 8
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        textFormat: Text.PlainText
                                    }
                                    PelkText {
                                        visible: chip.model.count !== ""
                                        text: chip.model.count
                                        color: chip.model.countColor
                                        font: PelkTypography.sized(9, PelkTypography.Bold, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                }
                            }
                        }
                    }
                }

                // The cloud wraps onto more lines so every chip reads whole.
                Flow {
                    id: tagRow
                    objectName: "sidebarTagCloud"
                    Layout.fillWidth: true
                    visible: presenter.tagCloudVisible
                    spacing: 5
                    Repeater {
                        model: presenter.tags
                        T.AbstractButton {
                            readonly property bool listRow: true
                            id: tagChip
                            required property var model
                            objectName: "sidebarTag-" + model.key
                            leftPadding: 7
                            rightPadding: 7
                            topPadding: 3
                            bottomPadding: 3
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            width: Math.min(implicitWidth, tagRow.width)
                            implicitHeight: implicitContentHeight + topPadding + bottomPadding
                            onClicked: presenter.toggleTag(model.key)
                            Accessible.name: model.label
                            readonly property bool selected: model.selected
                            background: PelkRoundedBox {
                                radius: height / 2
                                color: tagChip.model.fill
                            }
                            contentItem: PelkText {
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: tagChip.model.label
                                color: tagChip.model.textColor
                                font: PelkTypography.sized(9.5, PelkTypography.Semibold, PelkTypography.Monospaced)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }

                StudioSeparator { Layout.fillWidth: true }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    SectionHeader {
                        title: presenter.projectsHeader
                        actionText: presenter.allProjectsLabel
                        actionVisible: presenter.allProjectsVisible
                        onAction: presenter.clearProjectFilter()
                    }
                    // A positioner, not the layout: projects come and go,
                    // and Qt 6.4's layout can read a row its Repeater has
                    // just dropped when the model changes during a layout pass.
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Repeater {
                            model: presenter.projects
                            T.AbstractButton {
                                readonly property bool listRow: true
                                id: projectRow
                                required property var model
                                objectName: "sidebarProject-" + model.key
                                width: parent ? parent.width : 0
                                leftPadding: 8
                                rightPadding: 8
                                topPadding: 5
                                bottomPadding: 5
                                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                                onClicked: presenter.toggleProject(model.key)
                                Accessible.name: model.name
                                Accessible.description: model.count
                                readonly property bool selected: model.selected
                                background: PelkRoundedBox {
                                    radius: 8
                                    color: projectRow.model.fill
                                }
                                contentItem: RowLayout {
                                    spacing: 8
                                    PelkRoundedBox {
                                        implicitWidth: 8
                                        implicitHeight: 8
                                        radius: 4
                                        color: projectRow.model.dotColor
                                    }
                                    PelkText {
                                        Layout.fillWidth: true
                                        text: projectRow.model.name
                                        color: projectRow.model.nameColor
                                        font: PelkTypography.sized(11.5, projectRow.model.selected ? PelkTypography.Bold : PelkTypography.Medium)
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        textFormat: Text.PlainText
                                    }
                                    PelkText {
                                        text: projectRow.model.count
                                        color: PelkGlassTokens.textMuted
                                        font: PelkTypography.sized(10, PelkTypography.Bold, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // The sibling focus application's card.
        PelkRoundedBox {
            objectName: "sidebarFocusCard"
            Layout.fillWidth: true
            implicitHeight: companion.implicitHeight + 20
            radius: 11
            color: presenter.companionFill
            border.width: 1
            border.color: presenter.companionBorder
            ColumnLayout {
                id: companion
                anchors.fill: parent
                anchors.margins: 10
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    PelkRoundedBox {
                        implicitWidth: 7
                        implicitHeight: 7
                        radius: 3.5
                        color: presenter.companionDotColor
                    }
                    PelkText {
                        Layout.fillWidth: true
                        text: "PelkFocus"
                        color: PelkGlassTokens.textPrimary
                        font: PelkTypography.sized(11.5, PelkTypography.Bold)
                        textFormat: Text.PlainText
                    }
                    PelkText {
                        text: presenter.companionStateWord
                        color: presenter.companionStateColor
                        font: PelkTypography.sized(9, PelkTypography.Bold, PelkTypography.Monospaced)
                        textFormat: Text.PlainText
                    }
                }
                PelkText {
                    Layout.fillWidth: true
                    text: presenter.companionLine
                    color: PelkGlassTokens.textMuted
                    font: PelkTypography.sized(10)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: presenter.companionButtonsVisible
                    spacing: 8
                    T.AbstractButton {
                        readonly property bool listRow: true
                        id: miniHud
                        implicitWidth: miniHudRow.implicitWidth
                        implicitHeight: miniHudRow.implicitHeight
                        onClicked: presenter.openMiniHUD()
                        Accessible.name: presenter.miniHudLabel
                        contentItem: Row {
                            id: miniHudRow
                            spacing: 4
                            PelkSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "timer"
                                size: 10.5
                                color: presenter.companionAccent
                            }
                            PelkText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: presenter.miniHudLabel
                                color: presenter.companionAccent
                                font: PelkTypography.sized(10.5, PelkTypography.Semibold)
                                textFormat: Text.PlainText
                            }
                        }
                        StudioToolTip {
                            visible: miniHud.hovered
                            text: presenter.miniHudTooltip
                        }
                    }
                    Item { Layout.fillWidth: true }
                    T.AbstractButton {
                        readonly property bool listRow: true
                        id: openFocus
                        implicitWidth: 14
                        implicitHeight: 14
                        onClicked: presenter.openPelkFocus()
                        Accessible.name: presenter.openPelkFocusTooltip
                        contentItem: PelkSymbol {
                            name: "arrow.up.right.square"
                            size: 10.5
                            color: PelkGlassTokens.textMuted
                        }
                        StudioToolTip {
                            visible: openFocus.hovered
                            text: presenter.openPelkFocusTooltip
                        }
                    }
                }
            }
        }

        StudioSeparator { Layout.fillWidth: true }

        Repeater {
            model: presenter.settingsTab
            TabRow {
                required property var model
                row: model
                Layout.fillWidth: true
            }
        }
    }
}
