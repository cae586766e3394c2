import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The inspector drawer: edits the selected task in place, each change
// written at once. Layout only; every text, entry, index and look comes from
// TaskInspectorDrawerPresenter, which also owns the drawer's own state.
//
// Editing controls never take a value back that they already show: a text
// field re-assigned its own text loses the cursor, a picker writes only on
// `activated`, and a switch re-binds to the stored value after it was
// toggled, so a change that did not happen springs back.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    // The host's copy of the selected task; the presenter reads the view model itself.
    property color accent
    property color focusAccent: inspector.focusAccent

    implicitWidth: 340
    implicitHeight: 820
    // Escape closes it from wherever the focus is inside (an open list takes
    // its own Escape first); the focus goes back to the row, as by ✕.
    Keys.onEscapePressed: inspector.close()
    // Where the keyboard goes when a row opens the inspector.
    readonly property Item entryField: titleField

    TaskInspectorDrawerPresenter {
        id: inspector
        objectName: "inspectorPresenter"
        viewModel: root.viewModel
    }

    component SectionCard: PelkRoundedBox {
        default property alias content: cardColumn.data
        property alias spacing: cardColumn.spacing
        // The width inside the padding, for rows in a positioner.
        readonly property alias contentWidth: cardColumn.width
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 22
        radius: 12
        color: PelkGlassTokens.surface1
        ColumnLayout {
            id: cardColumn
            x: 11
            y: 11
            width: parent.width - 22
            spacing: 8
        }
    }

    component Heading: PelkText {
        color: PelkGlassTokens.white
        font: PelkTypography.sized(12, PelkTypography.Bold)
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    component IconButton: T.AbstractButton {
        id: iconButton
        property string symbol
        property real symbolSize: 9.5
        property color symbolColor: PelkGlassTokens.textMuted
        implicitWidth: Math.max(symbolSize + 8, 18)
        implicitHeight: implicitWidth
        contentItem: PelkSymbol {
            name: iconButton.symbol
            size: iconButton.symbolSize
            color: iconButton.symbolColor
            opacity: iconButton.down ? 0.6 : 1
        }
    }

    // A switch that shows the stored value again after every toggle.
    component StoredSwitch: T.Switch {
        id: storedSwitch
        property bool stored
        property real trackWidth: 30
        property real trackHeight: 17
        property color labelColor: PelkGlassTokens.textPrimary
        signal userToggled(bool on)
        checked: stored
        // The switch may sit in rows the change rebuilds: it springs back
        // to the stored value first and reports the toggle last.
        onToggled: {
            const on = checked
            checked = Qt.binding(() => storedSwitch.stored)
            storedSwitch.userToggled(on)
        }
        spacing: 8
        implicitWidth: leftPadding + rightPadding + indicator.implicitWidth
                       + (text !== "" ? spacing + switchLabel.implicitWidth : 0)
        implicitHeight: Math.max(indicator.implicitHeight, switchLabel.implicitHeight)
        indicator: PelkRoundedBox {
            implicitWidth: storedSwitch.trackWidth
            implicitHeight: storedSwitch.trackHeight
            x: storedSwitch.text !== "" ? storedSwitch.width - width : 0
            y: (storedSwitch.height - height) / 2
            radius: height / 2
            color: storedSwitch.checked ? PelkGlassTokens.success : PelkGlassTokens.surface3
            border.width: 1
            border.color: storedSwitch.checked ? PelkGlassTokens.clear : PelkGlassTokens.borderStrong
            PelkRoundedBox {
                width: parent.height - 4
                height: width
                radius: width / 2
                y: 2
                x: storedSwitch.checked ? parent.width - width - 2 : 2
                color: PelkGlassTokens.white
                Behavior on x {
                    NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                }
            }
        }
        contentItem: PelkText {
            id: switchLabel
            rightPadding: storedSwitch.text !== "" ? storedSwitch.indicator.width + storedSwitch.spacing : 0
            text: storedSwitch.text
            color: storedSwitch.labelColor
            font: storedSwitch.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    // A picker over fixed entries: it shows the presenter's entry (none for
    // a value not offered) and reports a choice only when one is made.
    component EntryPicker: T.ComboBox {
        id: picker
        required property string key
        required property var entries
        required property int shownIndex
        required property string shownText
        model: entries
        currentIndex: shownIndex
        displayText: shownText
        // The choice may rebuild the rows this picker lives in: the shown
        // entry is bound back first, the presenter told last.
        onActivated: index => {
            const key = picker.key
            const presenter = inspector
            picker.currentIndex = Qt.binding(() => picker.shownIndex)
            presenter.choose(key, index)
        }
        // A long entry (the Turkish quadrants) takes a second line rather
        // than losing its end.
        implicitHeight: Math.max(26, Math.ceil(contentItem.contentHeight) + 8)
        // Space opens the list; Enter too, and chooses in the open list.
        PelkPickerKeys { picker: picker }
        leftPadding: 9
        rightPadding: 24
        font: PelkTypography.sized(11.5)
        contentItem: PelkText {
            text: picker.displayText
            color: PelkGlassTokens.textPrimary
            font: picker.font
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        indicator: PelkSymbol {
            x: picker.width - width - 7
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 12
            color: PelkGlassTokens.textSecondary
        }
        background: PelkRoundedBox {
            radius: 7
            color: picker.down ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2
            border.width: 1
            border.color: picker.activeFocus ? PelkGlassTokens.borderStrong : PelkGlassTokens.borderSubtle
        }
        delegate: T.ItemDelegate {
            id: entry
            required property int index
            required property string modelData
            objectName: "pickerEntry:" + index
            Accessible.name: entry.modelData
            hoverEnabled: pickerPointer.follows
            width: ListView.view ? ListView.view.width : 0
            implicitHeight: 26
            leftPadding: 8
            rightPadding: 8
            highlighted: picker.highlightedIndex === index
            contentItem: Row {
                spacing: 6
                PelkSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark"
                    size: 11
                    color: PelkGlassTokens.textPrimary
                    opacity: entry.index === picker.shownIndex ? 1 : 0
                }
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: entry.availableWidth - 17
                    text: entry.modelData
                    color: PelkGlassTokens.textPrimary
                    font: PelkTypography.sized(11.5)
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            background: PelkRoundedBox {
                radius: 6
                color: PelkGlassTokens.highlightFill(entry.highlighted)
            }
        }
        popup: T.Popup {
            id: pickerList
            PelkPointerFollow {
                id: pickerPointer
                popup: pickerList
            }
            readonly property PelkPopupPlace place: PelkPopupPlace {
                popup: pickerList
                anchor: picker
                naturalWidth: Math.max(picker.width, 230)
                naturalHeight: pickerList.contentItem.implicitHeight + pickerList.topPadding + pickerList.bottomPadding
                alignment: PelkPopupPlacement.AlignRight
            }
            x: place.placed.x
            y: place.placed.y
            width: place.placed.width
            height: place.placed.height
            margins: PelkPopupPlacement.windowMargin
            padding: 4
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: picker.popup.visible ? picker.delegateModel : null
                currentIndex: picker.highlightedIndex
                boundsBehavior: Flickable.StopAtBounds
            }
            background: PelkRoundedBox {
                radius: 9
                color: PelkGlassTokens.popupSurface
                border.width: 1
                border.color: PelkGlassTokens.borderStrong
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: PelkGlassTokens.faded(PelkGlassTokens.black, 0.22)
    }

    Flickable {
        id: page
        objectName: "inspectorPage"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        visible: inspector.hasTask
        T.ScrollBar.vertical: StudioScrollBar {
            policy: T.ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: page.width - 32
            spacing: 14

            // Top bar.
            RowLayout {
                Layout.fillWidth: true
                PelkText {
                    text: inspector.labels.caption ?? ""
                    color: PelkGlassTokens.textMuted
                    font: PelkTypography.sized(10.5, PelkTypography.Black, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
                Item {
                    Layout.fillWidth: true
                }
                StoredSwitch {
                    objectName: "todaySwitch"
                    text: inspector.labels.today ?? ""
                    stored: inspector.isPinnedToday
                    trackWidth: 26
                    trackHeight: 15
                    font: PelkTypography.sized(11, PelkTypography.Medium)
                    labelColor: PelkGlassTokens.textSecondary
                    onUserToggled: on => inspector.setPinnedToday(on)
                }
                IconButton {
                    objectName: "closeButton"
                    symbol: "xmark.circle.fill"
                    symbolSize: 15
                    onClicked: inspector.close()
                    Accessible.name: inspector.labels.close ?? ""
                }
            }

            // Title.
            T.TextField {
                id: titleField
                objectName: "titleField"
                Accessible.name: inspector.labels.titlePlaceholder ?? ""
                Layout.fillWidth: true
                leftPadding: 10
                rightPadding: 10
                topPadding: 8
                bottomPadding: 8
                color: PelkGlassTokens.textPrimary
                selectionColor: PelkGlassTokens.borderStrong
                selectedTextColor: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(14, PelkTypography.Bold)
                verticalAlignment: TextInput.AlignVCenter
                implicitHeight: Math.max(contentHeight, titlePlaceholder.implicitHeight) + topPadding + bottomPadding
                // Takes the stored title only when it differs from what is shown
                // (another task, another process): never while it is the echo of typing.
                function syncFromPresenter() {
                    if (text !== inspector.title)
                        text = inspector.title
                }
                Component.onCompleted: syncFromPresenter()
                onActiveFocusChanged: inspector.setTyping("title", activeFocus)
                readOnly: !inspector.titleEditable
                onTextEdited: inspector.editTitle(text)
                Connections {
                    target: inspector
                    function onTitleChanged() { titleField.syncFromPresenter() }
                }
                PelkText {
                    id: titlePlaceholder
                    x: titleField.leftPadding
                    y: titleField.topPadding
                    width: titleField.width - titleField.leftPadding - titleField.rightPadding
                    height: titleField.height - titleField.topPadding - titleField.bottomPadding
                    verticalAlignment: Text.AlignVCenter
                    text: inspector.labels.titlePlaceholder ?? ""
                    color: PelkGlassTokens.textMuted
                    font: titleField.font
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    visible: titleField.length === 0 && titleField.preeditText === ""
                }
                background: PelkRoundedBox {
                    radius: 9
                    color: PelkGlassTokens.surface2
                    border.width: 1
                    border.color: titleField.activeFocus ? PelkGlassTokens.borderStrong : PelkGlassTokens.borderSubtle
                }
            }

            // Actions.
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                PelkPrimaryButton {
                    objectName: "focusButton"
                    Layout.fillWidth: true
                    symbol: "play.fill"
                    text: inspector.focusButtonText
                    onClicked: inspector.startFocus()
                }
                PelkGlassButton {
                    objectName: "completionButton"
                    Layout.fillHeight: true
                    symbol: inspector.completionSymbol
                    isActive: inspector.completionActive
                    onClicked: inspector.toggleCompletion()
                    Accessible.name: inspector.taskActionName(inspector.completionActive ? "reopen" : "complete", inspector.title)
                }
            }

            // Metadata grid. Rows that come and go sit in a positioner, not
            // straight in the layout: Qt 6.4's layout can read a row its
            // Repeater has just dropped when the model changes during a
            // layout pass.
            SectionCard {
                id: metadataCard
                Column {
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: inspector.metadata
                        RowLayout {
                            id: metaRow
                            required property var model
                            // The card's width, not the positioner's: a
                            // positioner takes its width from its rows.
                            width: metadataCard.contentWidth
                            // A narrow label column leaves the values the room.
                            PelkText {
                                Layout.preferredWidth: 62
                                text: metaRow.model.label
                                color: PelkGlassTokens.textSecondary
                                font: PelkTypography.sized(11)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                            EntryPicker {
                                objectName: metaRow.model.key + "Picker"
                                visible: !metaRow.model.isStepper
                                Layout.fillWidth: true
                                key: metaRow.model.key
                                entries: metaRow.model.entries
                                shownIndex: metaRow.model.index
                                shownText: metaRow.model.display
                                Accessible.name: inspector.pickerAccessibleName(metaRow.model.label, metaRow.model.display)
                            }
                            // The estimate stepper: the stored value as text and two buttons,
                            // so a value above the range shows as it is.
                            RowLayout {
                                visible: metaRow.model.isStepper
                                Layout.fillWidth: true
                                spacing: 4
                                PelkText {
                                    objectName: "estimateDisplay"
                                    Layout.fillWidth: true
                                    text: metaRow.model.display
                                    color: PelkGlassTokens.white
                                    font: PelkTypography.sized(11, PelkTypography.Regular, PelkTypography.Monospaced)
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                PelkGlassButton {
                                    objectName: "estimateDown"
                                    text: inspector.labels.stepDown ?? ""
                                    Accessible.name: inspector.labels.stepDownName ?? ""
                                    enabled: metaRow.model.canStepDown
                                    onClicked: inspector.stepEstimate(-1)
                                }
                                PelkGlassButton {
                                    objectName: "estimateUp"
                                    text: inspector.labels.stepUp ?? ""
                                    Accessible.name: inspector.labels.stepUpName ?? ""
                                    enabled: metaRow.model.canStepUp
                                    onClicked: inspector.stepEstimate(1)
                                }
                            }
                        }
                    }
                }
            }

            // Checklist.
            SectionCard {
                id: checklistCard
                Heading {
                    Layout.fillWidth: true
                    text: inspector.checklistHeading
                }
                Column {
                    Layout.fillWidth: true
                    visible: subtaskRows.count > 0
                    spacing: 8
                    Repeater {
                        id: subtaskRows
                        model: inspector.subtasks
                        RowLayout {
                            id: subtaskRow
                            required property var model
                            objectName: "subtaskRow:" + model.key
                            width: checklistCard.contentWidth
                            spacing: 7
                            IconButton {
                                symbol: subtaskRow.model.symbol
                                symbolColor: subtaskRow.model.symbolColor
                                symbolSize: 14
                                onClicked: inspector.toggleSubtask(subtaskRow.model.key)
                                Accessible.name: inspector.taskActionName(subtaskRow.model.isCompleted ? "reopen" : "complete", subtaskRow.model.title)
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: subtaskRow.model.title
                                color: subtaskRow.model.titleColor
                                font.family: PelkTypography.textFamily
                                font.pixelSize: PelkTypography.px(12)
                                font.strikeout: subtaskRow.model.isCompleted
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                            }
                            IconButton {
                                symbol: "xmark"
                                onClicked: inspector.removeSubtask(subtaskRow.model.key)
                                Accessible.name: inspector.taskActionName("remove", subtaskRow.model.title)
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    PelkGlassTextField {
                        id: subtaskField
                        objectName: "subtaskField"
                        Accessible.name: inspector.labels.subtaskPlaceholder ?? ""
                        Layout.fillWidth: true
                        cornerRadius: 8
                        horizontalPadding: 9
                        verticalPadding: 6
                        placeholderText: inspector.labels.subtaskPlaceholder ?? ""
                        text: inspector.ui.newSubtaskTitle
                        onTextEdited: inspector.ui.newSubtaskTitle = text
                        onAccepted: inspector.addSubtask()
                    }
                    PelkGlassButton {
                        objectName: "addSubtaskButton"
                        Layout.fillHeight: true
                        text: inspector.labels.addSubtask ?? ""
                        Accessible.name: inspector.labels.addSubtaskName ?? ""
                        onClicked: inspector.addSubtask()
                    }
                }
            }

            // Focus automation.
            PelkRoundedBox {
                Layout.fillWidth: true
                implicitHeight: automationColumn.implicitHeight + 22
                radius: 12
                color: inspector.automationFill
                border.width: 1
                border.color: inspector.automationBorder
                ColumnLayout {
                    id: automationColumn
                    x: 11
                    y: 11
                    width: parent.width - 22
                    spacing: 8
                    Row {
                        spacing: 6
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "lock.shield.fill"
                            size: 12
                            color: root.focusAccent
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: inspector.labels.automationTitle ?? ""
                            color: root.focusAccent
                            font: PelkTypography.sized(12, PelkTypography.Bold)
                            textFormat: Text.PlainText
                        }
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: inspector.automation
                            StoredSwitch {
                                id: automationSwitch
                                required property var model
                                objectName: model.key + "Switch"
                                width: automationColumn.width
                                text: model.text
                                stored: model.isOn
                                font: PelkTypography.sized(11.5)
                                onUserToggled: on => inspector.setAutomation(automationSwitch.model.key, on)
                            }
                        }
                    }
                }
            }

            // Prerequisites.
            SectionCard {
                id: prerequisitesCard
                RowLayout {
                    Layout.fillWidth: true
                    Heading {
                        Layout.fillWidth: true
                        text: inspector.labels.prerequisitesTitle ?? ""
                    }
                    T.AbstractButton {
                        id: linkButton
                        objectName: "linkButton"
                        Accessible.name: inspector.labels.link ?? ""
                        visible: inspector.linkMenuVisible
                        implicitWidth: linkText.implicitWidth
                        implicitHeight: linkText.implicitHeight
                        onClicked: linkMenu.open()
                        contentItem: PelkText {
                            id: linkText
                            text: inspector.labels.link ?? ""
                            color: linkButton.down ? PelkGlassTokens.textSecondary : PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(11.5, PelkTypography.Semibold)
                            textFormat: Text.PlainText
                        }
                        PelkPopupList {
                            id: linkMenu
                            objectName: "linkMenu"
                            opener: linkButton
                            readonly property PelkPopupPlace place: PelkPopupPlace {
                                popup: linkMenu
                                anchor: linkButton
                                naturalWidth: 260
                                naturalHeight: linkMenu.contentItem.implicitHeight + linkMenu.topPadding + linkMenu.bottomPadding
                                alignment: PelkPopupPlacement.AlignRight
                            }
                            x: place.placed.x
                            y: place.placed.y
                            width: place.placed.width
                            height: place.placed.height
                            margins: PelkPopupPlacement.windowMargin
                            padding: 4
                            listName: "linkCandidates"
                            model: linkMenu.visible ? inspector.candidates : null
                            delegate: T.ItemDelegate {
                                id: candidateItem
                                required property var model
                                required property int index
                                objectName: "linkCandidate:" + model.key
                                width: ListView.view ? ListView.view.width : 0
                                implicitHeight: 26
                                leftPadding: 8
                                rightPadding: 8
                                focusPolicy: Qt.NoFocus
                                hoverEnabled: linkMenu.pointerFollows
                                text: model.title
                                Accessible.name: candidateItem.text
                                onHoveredChanged: if (candidateItem.hovered) ListView.view.currentIndex = candidateItem.index
                                // Closing the menu drops its rows, this one included:
                                // everything the handler needs is taken first.
                                onClicked: {
                                    const key = candidateItem.model.key
                                    const presenter = inspector
                                    const menu = linkMenu
                                    presenter.linkPrerequisite(key)
                                    menu.close()
                                }
                                contentItem: PelkText {
                                    text: candidateItem.text
                                    color: PelkGlassTokens.textPrimary
                                    font: PelkTypography.sized(11.5)
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                background: PelkRoundedBox {
                                    radius: 6
                                    color: PelkGlassTokens.highlightFill(candidateItem.ListView.isCurrentItem || candidateItem.down)
                                }
                            }
                            background: PelkRoundedBox {
                                radius: 9
                                color: PelkGlassTokens.popupSurface
                                border.width: 1
                                border.color: PelkGlassTokens.borderStrong
                            }
                        }
                    }
                }
                Column {
                    Layout.fillWidth: true
                    visible: prerequisiteRows.count > 0
                    spacing: 8
                    Repeater {
                        id: prerequisiteRows
                        model: inspector.prerequisites
                        RowLayout {
                            id: prerequisiteRow
                            required property var model
                            objectName: "prerequisiteRow:" + model.key
                            width: prerequisitesCard.contentWidth
                            spacing: 6
                            PelkSymbol {
                                name: prerequisiteRow.model.symbol
                                size: 11
                                color: prerequisiteRow.model.symbolColor
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: prerequisiteRow.model.title
                                color: PelkGlassTokens.textPrimary
                                font.family: PelkTypography.textFamily
                                font.pixelSize: PelkTypography.px(11.5)
                                font.strikeout: prerequisiteRow.model.isCompleted
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                            IconButton {
                                symbol: "xmark"
                                onClicked: inspector.removePrerequisite(prerequisiteRow.model.key)
                                Accessible.name: inspector.taskActionName("remove", prerequisiteRow.model.title)
                            }
                        }
                    }
                }
                PelkText {
                    Layout.fillWidth: true
                    visible: inspector.noPrerequisitesVisible
                    text: inspector.labels.noPrerequisites ?? ""
                    color: PelkGlassTokens.textMuted
                    font: PelkTypography.sized(11)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }

            // Notes.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Heading {
                    Layout.fillWidth: true
                    text: inspector.labels.notesTitle ?? ""
                }
                T.TextArea {
                    id: notesEditor
                    objectName: "notesEditor"
                    Accessible.name: inspector.labels.notesTitle ?? ""
                    Layout.fillWidth: true
                    Layout.minimumHeight: 84
                    padding: 6
                    wrapMode: TextEdit.Wrap
                    color: PelkGlassTokens.textPrimary
                    selectionColor: PelkGlassTokens.borderStrong
                    selectedTextColor: PelkGlassTokens.textPrimary
                    font: PelkTypography.sized(12)
                    textFormat: TextEdit.PlainText
                    readOnly: !inspector.notesEditable
                    // TextArea has no textEdited: the text set from the presenter
                    // goes through this one guarded function, and only changes
                    // made while the guard is down are written.
                    property bool syncing: false
                    function syncFromPresenter() {
                        if (text === inspector.notes)
                            return
                        syncing = true
                        text = inspector.notes
                        syncing = false
                    }
                    Component.onCompleted: syncFromPresenter()
                    onActiveFocusChanged: inspector.setTyping("notes", activeFocus)
                    onTextChanged: {
                        if (!syncing)
                            inspector.editNotes(text)
                    }
                    Connections {
                        target: inspector
                        function onNotesChanged() { notesEditor.syncFromPresenter() }
                    }
                    background: PelkRoundedBox {
                        radius: 8
                        color: PelkGlassTokens.surface2
                        border.width: 1
                        border.color: notesEditor.activeFocus ? PelkGlassTokens.borderStrong : PelkGlassTokens.clear
                    }
                }
            }

            StudioSeparator {
                Layout.fillWidth: true
            }

            T.AbstractButton {
                id: deleteButton
                objectName: "deleteButton"
                Accessible.name: inspector.labels.deleteTask ?? ""
                implicitWidth: deleteRow.implicitWidth
                implicitHeight: deleteRow.implicitHeight
                onClicked: inspector.deleteTask()
                contentItem: Row {
                    id: deleteRow
                    spacing: 6
                    opacity: deleteButton.down ? 0.6 : 1
                    PelkSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "trash"
                        size: 12
                        color: PelkGlassTokens.danger
                    }
                    PelkText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: inspector.labels.deleteTask ?? ""
                        color: PelkGlassTokens.danger
                        font: PelkTypography.sized(12, PelkTypography.Medium)
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
