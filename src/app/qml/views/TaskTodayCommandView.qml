import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The Today tab: capture, KPIs, overdue rescue, the recommended next task,
// today's queue and what was finished today. Layout only; the tab's state
// and presenter live and die with it.
Item {
    id: root
    // The focus reason (-1 for none) the Timebox view's own button takes
    // when a press here moves the day's planning there.
    signal focusHandedToTimebox(int reason)
    required property TaskStudioViewModel viewModel
    property color accent
    property color focusAccent

    component Detail: Row {
        id: detail
        property string symbol
        property string text
        spacing: 4
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: detail.symbol
            size: 11
            color: PelkGlassTokens.textSecondary
        }
        PelkText {
            anchors.verticalCenter: parent.verticalCenter
            text: detail.text
            color: PelkGlassTokens.textSecondary
            font: PelkTypography.sized(11, PelkTypography.Medium, PelkTypography.Monospaced)
            textFormat: Text.PlainText
        }
    }

    TaskTodayCommandPresenter {
        id: today
        objectName: "todayPresenter"
        viewModel: root.viewModel
    }

    // The page is one list over today's queue, so only the rows in view
    // exist however long the queue grows. What comes before the rows is the
    // list's header, what follows them its footer; the queue's card is drawn
    // behind all three so the page looks as one column of cards.
    ListView {
        id: page
        objectName: "todayPage"
        // Between the page's cards, and between the queue card's parts.
        readonly property real cardSpacing: 16
        readonly property real queuePadding: 16
        readonly property real queueSpacing: 10

        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: StudioScrollBar {}
        model: today.queue
        spacing: page.queueSpacing

        // A header that grows (a banner taking a second line) extends the page
        // upwards; a page read from its top stays at its top.
        property bool atStart: true
        onContentYChanged: atStart = contentY <= originY + 0.5
        onOriginYChanged: if (atStart) contentY = originY

        // A list whose rows are all replaced goes back to its start; the page
        // stays where the reader was, as a finished task leaves the queue.
        property real keptY: 0
        Connections {
            target: today.queue
            function onModelAboutToBeReset() {
                page.keptY = page.contentY - page.originY
            }
            // Measured from the page's top, which moves as the header grows.
            function onModelReset() {
                Qt.callLater(() => {
                    page.contentY = page.originY + Math.max(0, Math.min(page.keptY, page.contentHeight - page.height))
                })
            }
        }

        // Today's queue is one Tab stop, worked by the arrow keys.
        PelkListKeys {
            view: page
            keyRole: "taskId"
        }

        function showAround(index) {
            positionViewAtIndex(Math.min(index + 1, count - 1), ListView.Contain)
            positionViewAtIndex(Math.max(index - 1, 0), ListView.Contain)
            positionViewAtIndex(index, ListView.Contain)
        }

        // The queue's card, from its top inside the header to its foot inside the footer.
        PelkGlassCard {
            parent: page.contentItem
            z: -1
            x: 20
            y: page.headerItem ? page.headerItem.y + page.headerItem.queueCardTop : 0
            width: page.width - 40
            height: page.footerItem ? page.footerItem.y + page.queuePadding - y : 0
            padding: page.queuePadding
            cornerRadius: 16
        }

        header: Item {
            readonly property real queueCardTop: column.y + queueTop.y - page.queuePadding
            width: page.width
            implicitHeight: column.y + column.implicitHeight

            ColumnLayout {
                id: column
                x: 20
                y: 20
                width: page.width - 40
                spacing: page.cardSpacing

                TaskPelkFocusBridgeBannerView {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                    bridge: root.viewModel.focusBridge
                }

                // Smart quick-add card.
                PelkGlassCard {
                    Layout.fillWidth: true
                    padding: 14
                    cornerRadius: 14
                    ColumnLayout {
                        spacing: 9
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            PelkSymbol {
                                name: "sparkles"
                                size: 15
                                color: root.accent
                            }
                            T.TextField {
                                id: quickAdd
                                objectName: "quickAddField"
                                Accessible.name: today.placeholder
                                Layout.fillWidth: true
                                text: today.ui.quickAddInput
                                onTextEdited: today.ui.quickAddInput = text
                                onAccepted: today.submit()
                                color: PelkGlassTokens.textPrimary
                                selectionColor: PelkGlassTokens.borderStrong
                                selectedTextColor: PelkGlassTokens.textPrimary
                                font: PelkTypography.sized(13.5, PelkTypography.Medium)
                                verticalAlignment: TextInput.AlignVCenter
                                implicitHeight: Math.max(contentHeight, quickAddPlaceholder.implicitHeight) + 4
                                PelkText {
                                    id: quickAddPlaceholder
                                    anchors.fill: parent
                                    verticalAlignment: Text.AlignVCenter
                                    text: today.placeholder
                                    color: PelkGlassTokens.textMuted
                                    font: quickAdd.font
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    visible: quickAdd.length === 0 && quickAdd.preeditText === ""
                                }
                            }
                            PelkPrimaryButton {
                                objectName: "addToTodayButton"
                                symbol: "plus"
                                text: today.addLabel
                                enabled: today.addEnabled
                                onClicked: today.submit()
                            }
                        }
                        Flickable {
                            Layout.fillWidth: true
                            visible: today.previewVisible
                            implicitHeight: pills.implicitHeight
                            contentWidth: pills.implicitWidth
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            Row {
                                id: pills
                                spacing: 6
                                Repeater {
                                    model: today.previewPills
                                    TaskTokenPill {
                                        required property var model
                                        text: model.text
                                        tint: model.tint
                                        fill: model.fill
                                    }
                                }
                            }
                        }
                    }
                }

                // KPI row: three across, two when the column is narrow (the
                // inspector open in the smallest window) so each value reads whole.
                GridLayout {
                    id: kpiRow
                    Layout.fillWidth: true
                    columns: Math.max(1, Math.min(3, Math.floor((width + columnSpacing) / (190 + columnSpacing))))
                    columnSpacing: 12
                    rowSpacing: 12
                    Repeater {
                        model: today.kpiCards
                        PelkGlassCard {
                            id: kpi
                            required property var model
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.fillHeight: true
                            padding: 14
                            cornerRadius: 14
                            ColumnLayout {
                                spacing: 6
                                PelkText {
                                    Layout.fillWidth: true
                                    text: kpi.model.title
                                    color: PelkGlassTokens.textSecondary
                                    font: PelkTypography.sized(11, PelkTypography.Semibold)
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                PelkText {
                                    Layout.fillWidth: true
                                    text: kpi.model.value
                                    color: PelkGlassTokens.white
                                    font: PelkTypography.sized(18, PelkTypography.Bold, PelkTypography.Monospaced)
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: Math.floor(PelkTypography.px(18) * 0.85)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textFormat: Text.PlainText
                                }
                                Item {
                                    Layout.fillWidth: true
                                    implicitHeight: 6
                                    PelkRoundedBox {
                                        anchors.fill: parent
                                        visible: kpi.model.hasProgress
                                        radius: 3
                                        color: PelkGlassTokens.faded(PelkGlassTokens.white, 0.10)
                                        PelkRoundedBox {
                                            objectName: "kpiBar"
                                            height: parent.height
                                            width: Math.max(today.barMinimumWidth, kpi.model.progress * parent.width)
                                            radius: 3
                                            color: kpi.model.tint
                                        }
                                    }
                                }
                                PelkText {
                                    Layout.fillWidth: true
                                    text: kpi.model.subtitle
                                    color: kpi.model.tint
                                    font: PelkTypography.sized(10.5)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textFormat: Text.PlainText
                                }
                            }
                        }
                    }
                }

                // Overdue rescue banner.
                PelkGlassCard {
                    Layout.fillWidth: true
                    visible: today.overdueVisible
                    padding: 12
                    cornerRadius: 12
                    RowLayout {
                        spacing: 10
                        PelkSymbol {
                            name: "clock.badge.exclamationmark.fill"
                            size: 16
                            color: PelkGlassTokens.warning
                        }
                        PelkText {
                            Layout.fillWidth: true
                            text: today.overdueMessage
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(12, PelkTypography.Semibold)
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                        PelkGlassButton {
                            objectName: "rescheduleButton"
                            isActive: true
                            text: today.rescheduleLabel
                            onClicked: today.rescheduleOverdue()
                        }
                    }
                }

                // Recommended next task.
                PelkGlassCard {
                    Layout.fillWidth: true
                    visible: today.heroVisible
                    padding: 16
                    cornerRadius: 16
                    // The buttons beside the task, or under it when the card
                    // is too narrow for both.
                    GridLayout {
                        id: heroGrid
                        // The title may end in an ellipsis; the line of badges and the details may not.
                        columns: width >= Math.max(heroBadges.implicitWidth, heroDetails.implicitWidth) + heroButtons.implicitWidth + columnSpacing ? 2 : 1
                        columnSpacing: 14
                        rowSpacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            RowLayout {
                                id: heroBadges
                                spacing: 8
                                Row {
                                    spacing: 5
                                    PelkSymbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "bolt.circle.fill"
                                        size: 11
                                        color: root.focusAccent
                                    }
                                    PelkText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: today.hero.header ?? ""
                                        color: root.focusAccent
                                        font: PelkTypography.sized(10, PelkTypography.Black, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                }
                                TaskTokenPill {
                                    text: today.hero.priorityCode ?? ""
                                    tint: today.hero.priorityColor ?? PelkGlassTokens.clear
                                    fill: today.hero.priorityFill ?? PelkGlassTokens.clear
                                }
                                TaskTokenPill {
                                    visible: text !== ""
                                    text: today.hero.projectText ?? ""
                                    tint: today.hero.projectColor ?? PelkGlassTokens.clear
                                    fill: today.hero.projectFill ?? PelkGlassTokens.clear
                                }
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: today.hero.title ?? ""
                                color: PelkGlassTokens.white
                                font: PelkTypography.sized(16, PelkTypography.Bold)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                            Row {
                                id: heroDetails
                                spacing: 12
                                Detail { symbol: "clock"; text: today.hero.minutesText ?? "" }
                                Detail { symbol: "flame.fill"; text: today.hero.pomodoroText ?? "" }
                                Detail { symbol: today.hero.energySymbol ?? ""; text: today.hero.energyText ?? "" }
                            }
                        }
                        Row {
                            id: heroButtons
                            spacing: 8
                            PelkGlassButton {
                                anchors.verticalCenter: parent.verticalCenter
                                text: today.hero.inspectLabel ?? ""
                                onClicked: today.inspectHero()
                            }
                            PelkPrimaryButton {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "play.fill"
                                text: today.hero.focusLabel ?? ""
                                onClicked: today.focusHero()
                            }
                        }
                    }
                }

                // Today's execution queue: its heading, or its empty state; the rows follow.
                ColumnLayout {
                    id: queueTop
                    Layout.fillWidth: true
                    Layout.leftMargin: page.queuePadding
                    Layout.rightMargin: page.queuePadding
                    Layout.topMargin: page.queuePadding
                    Layout.bottomMargin: today.queueEmpty ? 0 : page.queueSpacing
                    spacing: page.queueSpacing
                    // The heading with its two buttons beside it, or above
                    // them when the card is too narrow for all three.
                    GridLayout {
                        id: queueHeader
                        Layout.fillWidth: true
                        columns: width >= queueHeading.implicitWidth + queueButtons.implicitWidth + columnSpacing ? 2 : 1
                        columnSpacing: 8
                        rowSpacing: 8
                        RowLayout {
                            id: queueHeading
                            Layout.fillWidth: true
                            spacing: 8
                            PelkSymbol {
                                name: "checklist"
                                size: 14
                                color: PelkGlassTokens.textPrimary
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: today.queueTitle
                                color: PelkGlassTokens.textPrimary
                                font: PelkTypography.sized(14, PelkTypography.Bold)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                        }
                        Row {
                            id: queueButtons
                            spacing: 8
                            PelkGlassButton {
                                symbol: "moon.stars.fill"
                                text: today.shutdownLabel
                                onClicked: today.openDailyShutdown()
                            }
                            PelkGlassButton {
                                objectName: "todayAutoTimeboxButton"
                                symbol: "wand.and.stars"
                                text: today.autoTimeboxLabel
                                onClicked: {
                                    // The day is planned on the Timebox tab, which replaces this
                                    // view: its own Auto-Timebox button takes the focus this one had.
                                    root.focusHandedToTimebox(activeFocus ? focusReason : -1)
                                    today.autoTimeboxDay()
                                }
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        visible: today.queueEmpty
                        spacing: 10
                        PelkText {
                            Layout.fillWidth: true
                            text: today.emptyMessage
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(12)
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                        Row {
                            spacing: 8
                            PelkPrimaryButton {
                                symbol: "plus.circle.fill"
                                text: today.quickCaptureLabel
                                onClicked: today.openQuickCapture()
                            }
                            PelkGlassButton {
                                symbol: "square.stack.3d.up"
                                text: today.templatesLabel
                                onClicked: today.browseTemplates()
                            }
                        }
                    }
                }
            }
        }

        delegate: Item {
            id: queueRow
            required property var model
            required property int index
            objectName: "todayRow-" + model.taskId
            width: page.width
            implicitHeight: rowCard.implicitHeight
            TaskRowCardView {
                id: rowCard
                x: 20 + page.queuePadding
                width: page.width - 40 - 2 * page.queuePadding
                card: queueRow.model
                presenter: today
                // A row reached with Tab scrolls into view with its
                // neighbours, so the next Tab finds a row made.
                onActiveFocusChanged: if (activeFocus && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason))
                                          page.showAround(queueRow.index)
            }
        }

        footer: Item {
            width: page.width
            implicitHeight: completedCard.visible ? completedCard.y + completedCard.height + 20
                                                  : page.queuePadding + 20

            // Completed today: a list of its own, as tall as its rows up to
            // the page's height, scrolling inside the card beyond that.
            PelkGlassCard {
                id: completedCard
                objectName: "completedCard"
                x: 20
                y: page.queuePadding + page.cardSpacing
                width: page.width - 40
                visible: today.completedVisible
                padding: 14
                cornerRadius: 14
                ColumnLayout {
                    spacing: 8
                    T.AbstractButton {
                        id: disclosure
                        Layout.fillWidth: true
                        implicitHeight: disclosureRow.implicitHeight
                        onClicked: today.toggleCompletedList()
                        Accessible.name: today.completedTitle
                        // The reader hears whether the list is open (PelkAccessibility).
                        readonly property bool expanded: today.ui.showCompletedToday
                        contentItem: RowLayout {
                            id: disclosureRow
                            spacing: 6
                            PelkSymbol {
                                name: today.ui.showCompletedToday ? "chevron.down" : "chevron.right"
                                size: 11
                                color: PelkGlassTokens.textMuted
                            }
                            PelkSymbol {
                                name: "checkmark.seal.fill"
                                size: 13
                                color: PelkGlassTokens.success
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: today.completedTitle
                                color: PelkGlassTokens.success
                                font: PelkTypography.sized(13, PelkTypography.Bold)
                                textFormat: Text.PlainText
                            }
                        }
                    }
                    ListView {
                        id: completedList
                        objectName: "completedList"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.preferredHeight: Math.min(contentHeight, Math.max(page.height - 80, 200))
                        visible: today.ui.showCompletedToday
                        interactive: contentHeight > height
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        spacing: 6
                        model: today.completed
                        PelkListKeys {
                            view: completedList
                            keyRole: "taskId"
                        }
                        delegate: TaskRowCardView {
                            required property var model
                            required property int index
                            objectName: "doneRow-" + model.taskId
                            width: ListView.view.width
                            card: model
                            presenter: today
                            onActiveFocusChanged: if (activeFocus && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason))
                                                      completedList.positionViewAtIndex(index, ListView.Contain)
                        }
                    }
                }
            }
        }
    }
}
