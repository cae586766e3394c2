import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The timebox tab: the header with the day pills and the plan and clear
// buttons, the sidebar of tasks still to schedule (each dragged out as its
// identifier in plain text) and the day's hour grid, whose every row takes
// such a drop. Layout only; the presenter holds every text, colour and list.
Item {
    id: root
    // The control that takes the focus handed on from Today's Auto-Timebox.
    readonly property Item autoTimeboxControl: autoTimeboxButton
    readonly property bool compact: timebox.pageCompact(body.width, root.height)
    required property TaskStudioViewModel viewModel
    property color accent
    property color focusAccent

    TaskTimeboxPresenter {
        id: timebox
        objectName: "timeboxPresenter"
        viewModel: root.viewModel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        // Header row: the title beside the day's buttons, or above them
        // when the column is too narrow for both (the inspector open in a
        // small window).
        GridLayout {
            id: header
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            columns: timebox.titleBesideButtons(width, headerButtons.implicitWidth) ? 2 : 1
            columnSpacing: 12
            rowSpacing: 10
            // A positioner, not a layout: the subtitle's lines follow the
            // width the row gives it, and a layout does not ask again for a
            // height that changed while it was handing out widths (the page
            // made inside a settled window kept one cut line of two).
            Column {
                Layout.fillWidth: true
                spacing: 2
                PelkText {
                    width: parent.width
                    text: timebox.title
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(16, PelkTypography.Bold)
                    // A narrow column reads the title on two lines, whole.
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
                PelkText {
                    width: parent.width
                    visible: !root.compact
                    text: timebox.subtitle
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11.5)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            Row {
                id: headerButtons
                spacing: 12
                Row {
                    spacing: 6
                    Repeater {
                        model: timebox.dayPills
                        PelkGlassButton {
                            required property var model
                            objectName: "dayPill-" + model.key
                            text: model.label
                            isActive: model.active
                            // The reader hears the chosen day as selected (PelkAccessibility).
                            readonly property bool selected: model.active
                            onClicked: timebox.selectDay(model.key)
                        }
                    }
                }
                PelkPrimaryButton {
                    id: autoTimeboxButton
                    objectName: "autoTimeboxButton"
                    symbol: "wand.and.stars"
                    text: timebox.autoTimeboxLabel
                    onClicked: timebox.autoTimebox()
                }
                PelkGlassButton {
                    id: clearButton
                    objectName: "clearDayButton"
                    symbol: "trash"
                    hoverEnabled: true
                    onClicked: timebox.clearDay()
                    Accessible.name: timebox.clearTooltip
                    StudioToolTip {
                        visible: clearButton.hovered
                        text: timebox.clearTooltip
                    }
                }
            }
        }

        // Body row: the sidebar and the hour grid; the sidebar above the
        // grid when the column is too narrow for the grid to show its blocks.
        GridLayout {
            id: body
            readonly property real listWidth: timebox.listWidthBeside(width)
            readonly property bool stacked: listWidth <= 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            columns: stacked ? 1 : 2
            columnSpacing: 16
            rowSpacing: 14

            PelkGlassCard {
                Layout.preferredWidth: body.stacked ? -1 : body.listWidth
                Layout.fillWidth: body.stacked
                Layout.fillHeight: !body.stacked
                Layout.preferredHeight: body.stacked ? timebox.stackedListHeight(body.height) : -1
                padding: 14
                cornerRadius: 14
                ColumnLayout {
                    spacing: 10
                    // The hour picker beside the heading where both fit,
                    // below it otherwise.
                    Flow {
                        id: listHeading
                        Layout.fillWidth: true
                        spacing: 10
                        PelkText {
                            width: Math.min(implicitWidth, listHeading.width)
                            height: hourRow.implicitHeight
                            verticalAlignment: Text.AlignVCenter
                            text: timebox.sidebarHeading
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(13, PelkTypography.Bold)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        RowLayout {
                            id: hourRow
                            spacing: 8
                            PelkText {
                                text: timebox.slotHourLabel
                                color: PelkGlassTokens.textSecondary
                                font: PelkTypography.sized(11)
                                textFormat: Text.PlainText
                            }
                            PlanningMoveMenuButton {
                                objectName: "hourPicker"
                                Accessible.name: timebox.pickerAccessibleName(timebox.controlNames.startHour, timebox.selectedHourLabel)
                                Layout.preferredWidth: 90
                                leftPadding: 9
                                rightPadding: 9
                                topPadding: 4
                                bottomPadding: 4
                                symbol: "clock"
                                text: timebox.selectedHourLabel
                                tint: PelkGlassTokens.textPrimary
                                targets: timebox.hourChoices
                                currentKey: timebox.ui.selectedHourToSchedule
                                onChosen: key => timebox.ui.selectedHourToSchedule = parseInt(key)
                                background: PelkRoundedBox {
                                    radius: 7
                                    color: PelkGlassTokens.surface2
                                    border.width: 1
                                    border.color: PelkGlassTokens.borderSubtle
                                }
                            }
                        }
                    }
                    StudioSeparator {
                        Layout.fillWidth: true
                    }
                    ListView {
                        id: unscheduledList
                        objectName: "unscheduledList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: timebox.unscheduled
                        PelkListKeys {
                            view: unscheduledList
                            keyRole: "taskId"
                        }
                        spacing: 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        // Rows give way to the scroll bar rather than run under it.
                        T.ScrollBar.vertical: StudioScrollBar { id: unscheduledBar }
                        delegate: TaskTimeboxTaskRowView {
                            width: ListView.view.width - (unscheduledBar.visible ? unscheduledBar.width + 4 : 0)
                            presenter: timebox
                        }
                        PelkText {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            y: 16
                            visible: unscheduledList.count === 0
                            text: timebox.sidebarEmptyText
                            color: PelkGlassTokens.textMuted
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font: PelkTypography.sized(11.5)
                            textFormat: Text.PlainText
                        }
                    }
                }
            }

            PelkGlassCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                padding: 14
                cornerRadius: 14
                ColumnLayout {
                    spacing: 8
                    // Above the grid rather than scrolling with it: a Turkish
                    // banner takes two lines, and a list header that grows
                    // after layout would slide under the list's top edge.
                    PelkRoundedBox {
                        objectName: "sessionBanner"
                        Layout.fillWidth: true
                        visible: timebox.bannerVisible && !root.compact
                        implicitHeight: bannerText.implicitHeight + 12
                        radius: 8
                        color: timebox.bannerFill
                        PelkSymbol {
                            x: 10
                            y: 7
                            name: "flame.fill"
                            size: 12
                            color: timebox.focusAccent
                        }
                        PelkText {
                            id: bannerText
                            x: 30
                            y: 6
                            width: parent.width - 40
                            text: timebox.bannerText
                            color: timebox.focusAccent
                            font: PelkTypography.sized(11, PelkTypography.Semibold)
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                    }
                    ListView {
                        id: hourList
                        objectName: "hourList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: timebox.hours
                        spacing: 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        T.ScrollBar.vertical: StudioScrollBar { id: hourBar }
                        delegate: TaskTimeboxHourRowView {
                            width: ListView.view.width - (hourBar.visible ? hourBar.width + 4 : 0)
                            presenter: timebox
                            dropUI: timebox.ui
                        }
                    }
                }
            }
        }
    }
}
