import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The floating mini companion: a pill, or a card with the header, the live
// focus strip, quick add and today's list. Layout only; the panel
// controller listens to `presenter`'s requests.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    readonly property TaskMiniCompanionPresenter presenter: companion

    implicitWidth: 318
    implicitHeight: companion.compact ? 64 : 356

    TaskMiniCompanionPresenter {
        id: companion
        objectName: "miniPresenter"
        viewModel: root.viewModel
    }

    StudioGradientPanel {
        anchors.fill: parent
        radius: companion.compact ? 32 : 18
        topColor: PelkGlassTokens.companionTop
        bottomColor: PelkGlassTokens.companionBottom
        borderColor: companion.frameBorder
        borderWidth: 1.2
    }

    // The pill.
    Item {
        id: pill
        objectName: "miniPill"
        visible: companion.compact
        // The button that folded the card hands the focus to the one that
        // unfolds it (and back, below): a reader's Press or a key on it
        // would otherwise leave the panel with nothing focused.
        onVisibleChanged: if (visible && collapseButton.activeFocus) expandButton.forceActiveFocus(collapseButton.focusReason)
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14

        PelkRoundedBox {
            id: pillIcon
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            radius: 17
            color: PelkGlassTokens.faded(companion.accent, 0.22)
            PelkSymbol {
                anchors.centerIn: parent
                name: "checklist.checked"
                size: 14
                color: companion.accent
            }
        }
        Column {
            anchors.left: pillIcon.right
            anchors.leftMargin: 10
            anchors.right: pillControls.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Row {
                spacing: 6
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: companion.countText
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(13.5, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: companion.countdownText !== ""
                    text: companion.countdownText
                    color: companion.focusAccent
                    font: PelkTypography.sized(11, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
            }
            PelkText {
                width: parent.width
                text: companion.nextTitle
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.sized(10.5)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
        Row {
            id: pillControls
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            CompanionCircleButton {
                visible: companion.showDockedControls
                fill: PelkGlassTokens.faded(PelkGlassTokens.white, 0.92)
                symbol: companion.pillPlaySymbol
                symbolColor: PelkGlassTokens.black
                tip: companion.texts.pillPlayTooltip
                onClicked: companion.session.playPause()
            }
            CompanionCircleButton {
                visible: companion.showDockedControls
                fill: PelkGlassTokens.faded(companion.focusAccent, 0.32)
                symbol: "arrow.up.left.and.arrow.down.right"
                symbolSize: 9.5
                symbolColor: PelkGlassTokens.signal
                tip: companion.texts.pillPopOutTooltip
                onClicked: companion.undockFocusDefaultRequested()
            }
            CompanionCircleButton {
                visible: companion.showFocusHUDButton
                fill: PelkGlassTokens.faded(companion.focusAccent, 0.26)
                symbol: "timer"
                symbolSize: 10.5
                tip: companion.texts.pillHUDTooltip
                onClicked: companion.openFocusHUD()
            }
            CompanionCircleButton {
                id: expandButton
                objectName: "miniExpandButton"
                fill: PelkGlassTokens.surface2
                symbol: "arrow.down.left.and.arrow.up.right"
                onClicked: companion.toggleCompactRequested()
                Accessible.name: companion.texts.expandLabel ?? ""
            }
        }
    }

    // The card.
    ColumnLayout {
        id: card
        visible: !companion.compact
        onVisibleChanged: if (visible && expandButton.activeFocus) collapseButton.forceActiveFocus(expandButton.focusReason)
        anchors.fill: parent
        anchors.margins: 13
        spacing: 9

        RowLayout {
            Layout.fillWidth: true
            spacing: 5
            PelkBrandMark {
                size: 17
                style: PelkBrandMark.CurrentApp
            }
            PelkText {
                text: "PelkTask"
                color: PelkGlassTokens.white
                font: PelkTypography.sized(12.5, PelkTypography.Bold)
                textFormat: Text.PlainText
            }
            PelkRoundedBox {
                implicitWidth: badge.implicitWidth + 10
                implicitHeight: badge.implicitHeight + 4
                radius: height / 2
                color: PelkGlassTokens.faded(companion.accent, 0.2)
                PelkText {
                    id: badge
                    anchors.centerIn: parent
                    text: companion.texts.badge
                    color: companion.accent
                    font: PelkTypography.sized(8.5, PelkTypography.Black, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
            }
            Item { Layout.fillWidth: true }
            CompanionCircleButton {
                visible: companion.showSnapAndFocus
                diameter: 21
                fill: PelkGlassTokens.faded(companion.focusAccent, 0.18)
                symbol: "rectangle.topthird.inset.filled"
                symbolSize: 9.5
                symbolColor: companion.focusAccent
                tip: companion.texts.snapTooltip
                onClicked: companion.snapBelowFocusHUDRequested()
            }
            CompanionCapsuleButton {
                visible: companion.showSnapAndFocus
                symbol: "timer"
                text: "Focus"
                Accessible.name: companion.texts.focusName ?? ""
                horizontalInset: 6.5
                verticalInset: 3.5
                fill: PelkGlassTokens.faded(companion.focusAccent, 0.24)
                edge: PelkGlassTokens.faded(companion.focusAccent, 0.55)
                tip: companion.texts.focusTooltip
                onClicked: companion.openFocusHUD()
            }
            CompanionCircleButton {
                id: collapseButton
                objectName: "miniCollapseButton"
                diameter: 21
                fill: PelkGlassTokens.surface2
                symbol: "arrow.up.right.and.arrow.down.left"
                symbolSize: 9.5
                tip: companion.texts.collapseTooltip
                onClicked: companion.toggleCompactRequested()
            }
            CompanionCircleButton {
                objectName: "miniStudioButton"
                diameter: 21
                symbol: "arrow.up.right.square"
                symbolSize: 11
                symbolColor: PelkGlassTokens.textSecondary
                tip: companion.texts.studioTooltip
                onClicked: companion.expandFullStudioRequested()
            }
            CompanionCircleButton {
                objectName: "miniCloseButton"
                diameter: 21
                symbol: "xmark"
                symbolSize: 9.5
                symbolColor: PelkGlassTokens.textMuted
                onClicked: companion.closeRequested()
                Accessible.name: companion.texts.closeLabel ?? ""
            }
        }

        // The live focus strip: the docked card, the sibling's session or
        // the built-in timer.
        // Made anew for every docking, so no open checklist or half-done
        // tear-off carries over to the next one.
        Loader {
            id: docked
            Layout.fillWidth: true
            active: companion.strip === TaskMiniCompanionPresenter.Docked
            visible: active
            sourceComponent: TaskDockedFocusCardView {
                viewModel: root.viewModel
            }
        }
        Connections {
            target: docked.item ? docked.item.presenter : null
            function onUndockDefaultRequested() { companion.undockFocusDefaultRequested() }
            function onTearOffDropRequested(screenPoint) { companion.tearOffFocusRequested(screenPoint) }
        }

        PelkRoundedBox {
            objectName: "miniLiveStrip"
            Layout.fillWidth: true
            visible: companion.strip === TaskMiniCompanionPresenter.Live
            implicitHeight: live.implicitHeight + 14
            radius: 10
            color: PelkGlassTokens.faded(companion.focusAccent, 0.14)
            border.width: 1
            border.color: PelkGlassTokens.faded(companion.focusAccent, 0.4)

            Column {
                id: live
                x: 9
                y: 7
                width: parent.width - 18
                spacing: 6

                Item {
                    width: parent.width
                    height: 21
                    Row {
                        anchors.left: parent.left
                        anchors.right: liveControls.left
                        anchors.rightMargin: 3
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        PelkSymbol {
                            id: liveSymbol
                            anchors.verticalCenter: parent.verticalCenter
                            name: companion.stripSymbol
                            size: 11.5
                            color: companion.stripShieldColor
                        }
                        PelkText {
                            id: liveClock
                            objectName: "miniStripClock"
                            anchors.verticalCenter: parent.verticalCenter
                            text: companion.stripClock
                            color: PelkGlassTokens.white
                            font: PelkTypography.sized(12.5, PelkTypography.Bold, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - liveSymbol.width - liveClock.width - 12
                            text: companion.stripTitle
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(10.5, PelkTypography.Medium)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }
                    Row {
                        id: liveControls
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        CompanionCircleButton {
                            diameter: 21
                            fill: PelkGlassTokens.faded(companion.focusAccent, 0.28)
                            symbol: companion.stripPlaySymbol
                            symbolSize: 9.5
                            onClicked: companion.session.playPause()
                            Accessible.name: companion.texts.playPauseLabel ?? ""
                        }
                        CompanionCircleButton {
                            diameter: 21
                            fill: companion.stripShieldFill
                            symbol: companion.stripShieldActive ? "lock.fill" : "lock.open"
                            symbolSize: 9.5
                            symbolColor: companion.stripShieldSymbolColor
                            tip: companion.texts.shieldTooltip
                            onClicked: companion.session.toggleShield()
                        }
                        CompanionCircleButton {
                            diameter: 21
                            fill: companion.stripAmbientFill
                            symbol: companion.stripAmbientPlaying ? "water.waves" : "speaker.slash"
                            symbolSize: 9.5
                            symbolColor: companion.stripAmbientSymbolColor
                            tip: companion.texts.ambientTooltip
                            onClicked: companion.session.toggleAmbient()
                        }
                        CompanionCapsuleButton {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "+5m"
                            textSize: 9
                            monospaced: true
                            horizontalInset: 5
                            fill: PelkGlassTokens.surface2
                            onClicked: companion.session.addFiveMinutes()
                        }
                    }
                }

                T.AbstractButton {
                    objectName: "miniChecklistHeader"
                    visible: companion.checklistHeader !== ""
                    width: parent.width
                    implicitHeight: 16
                    onClicked: companion.toggleChecklist()
                    Accessible.name: companion.checklistHeader
                    contentItem: Row {
                        spacing: 5
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: companion.ui.showActiveSubtasks ? "chevron.down" : "chevron.right"
                            size: 8.5
                            color: companion.focusAccent
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: companion.checklistHeader
                            color: companion.focusAccent
                            font: PelkTypography.sized(10, PelkTypography.Semibold, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                    }
                }
                Column {
                    visible: companion.checklistHeader !== "" && companion.ui.showActiveSubtasks
                    width: parent.width
                    spacing: 3
                    Repeater {
                        model: companion.checklist
                        CompanionChecklistRow {
                            required property var model
                            width: parent.width
                            title: model.title
                            completed: model.completed
                            onClicked: companion.toggleSubtask(model.key)
                        }
                    }
                }
            }
        }

        PelkRoundedBox {
            objectName: "miniBuiltInStrip"
            Layout.fillWidth: true
            visible: companion.strip === TaskMiniCompanionPresenter.Builtin
            implicitHeight: 35
            radius: 10
            color: PelkGlassTokens.surface2
            Row {
                x: 9
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18
                spacing: 8
                PelkSymbol {
                    id: builtInSymbol
                    anchors.verticalCenter: parent.verticalCenter
                    name: companion.stripSymbol
                    size: 11.5
                    color: companion.accent
                }
                PelkText {
                    id: builtInClock
                    anchors.verticalCenter: parent.verticalCenter
                    text: companion.stripClock
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(12.5, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - builtInSymbol.width - builtInClock.width - builtInPause.width - 24
                    text: companion.stripTitle
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(10.5)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
                CompanionCircleButton {
                    id: builtInPause
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 21
                    symbol: companion.stripPlaySymbol
                    symbolSize: 9.5
                    onClicked: companion.pauseBuiltIn()
                    Accessible.name: companion.texts.pauseLabel ?? ""
                }
            }
        }

        // Quick add.
        PelkRoundedBox {
            Layout.fillWidth: true
            implicitHeight: 32
            radius: 10
            color: PelkGlassTokens.surface2
            border.width: 1
            border.color: PelkGlassTokens.borderSubtle

            T.TextField {
                id: quickAdd
                objectName: "miniQuickAddField"
                Accessible.name: companion.texts.placeholder ?? ""
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: addButton.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: companion.ui.quickAddText
                onTextEdited: companion.ui.quickAddText = text
                onAccepted: companion.submitQuickAdd()
                color: PelkGlassTokens.white
                selectionColor: PelkGlassTokens.borderStrong
                selectedTextColor: PelkGlassTokens.white
                font: PelkTypography.sized(11.5)
                verticalAlignment: TextInput.AlignVCenter
                implicitHeight: 24
                PelkText {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    text: companion.texts.placeholder
                    color: PelkGlassTokens.textMuted
                    font: quickAdd.font
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    visible: quickAdd.length === 0 && quickAdd.preeditText === ""
                }
            }
            T.AbstractButton {
                id: addButton
                objectName: "miniAddButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 24
                implicitHeight: 24
                enabled: companion.canAdd
                onClicked: companion.submitQuickAdd()
                Accessible.name: companion.texts.addLabel ?? ""
                background: PelkRoundedBox {
                    radius: 7
                    color: companion.addFill
                }
                contentItem: Item {
                    PelkSymbol {
                        anchors.centerIn: parent
                        name: "plus"
                        size: 11
                        color: companion.addForeground
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: PelkGlassTokens.borderSubtle
        }

        ListView {
            id: list
            objectName: "miniTaskList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            model: companion.rows
            T.ScrollBar.vertical: StudioScrollBar {}

            // The row holding the keyboard focus stays in view when the list
            // loses height (a Focus press starts a session, whose strip takes
            // room above the list) or the row moves: left below the list's
            // edge, the focus would rest on a control no one sees or reads.
            function keepFocusInView() {
                for (let i = 0; i < contentItem.children.length; ++i) {
                    const item = contentItem.children[i]
                    if (item.holdsFocus === true) {
                        positionViewAtIndex(item.index, ListView.Contain)
                        return
                    }
                }
            }
            onHeightChanged: keepFocusInView()

            delegate: PelkRoundedBox {
                id: row
                required property var model
                required property int index
                readonly property var look: companion.rowLook(model.focused)
                readonly property bool holdsFocus: tick.activeFocus || focusButton.activeFocus
                onYChanged: if (holdsFocus) Qt.callLater(list.keepFocusInView)
                objectName: "miniRow:" + model.key
                // Room on the right for the scroll bar.
                width: list.width - 8
                height: 44
                radius: 10
                color: row.look.fill
                border.width: 1
                border.color: row.look.edge

                CompanionCircleButton {
                    id: tick
                    x: 7
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 20
                    symbol: row.model.completed ? "checkmark.circle.fill" : "circle"
                    symbolSize: 13.5
                    symbolColor: row.model.priorityColor
                    onClicked: companion.toggleRow(row.model.key)
                    Accessible.name: companion.taskActionName(row.model.completed ? "reopen" : "complete", row.model.title)
                }
                Column {
                    anchors.left: tick.right
                    anchors.leftMargin: 6
                    anchors.right: focusButton.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1.5
                    PelkText {
                        width: parent.width
                        text: row.model.title
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(11.5, PelkTypography.Semibold)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                    Row {
                        spacing: 5
                        PelkText {
                            text: row.model.shortCode
                            color: row.model.priorityColor
                            font: PelkTypography.sized(9.5, PelkTypography.Medium, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                        PelkText {
                            text: row.model.estimate
                            color: PelkGlassTokens.textMuted
                            font: PelkTypography.sized(9.5, PelkTypography.Medium, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                        PelkText {
                            visible: text !== ""
                            text: row.model.checklist
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(9.5, PelkTypography.Medium, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                    }
                }
                CompanionCircleButton {
                    id: focusButton
                    anchors.right: parent.right
                    anchors.rightMargin: 9
                    anchors.verticalCenter: parent.verticalCenter
                    fill: row.look.focusFill
                    symbol: row.model.focused ? "flame.fill" : "play.fill"
                    symbolSize: 9.5
                    symbolColor: row.look.focusSymbolColor
                    tip: companion.texts.rowFocusTooltip
                    Accessible.name: companion.taskActionName("focusInSibling", row.model.title)
                    onClicked: companion.focusRow(row.model.key)
                }
            }

            PelkText {
                anchors.top: parent.top
                anchors.topMargin: 24
                width: list.width
                visible: list.count === 0
                text: companion.emptyText
                color: PelkGlassTokens.textMuted
                font: PelkTypography.sized(11.5)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
        }
    }

    // While the sibling's timer hovers over the panel: the docking hint.
    Item {
        id: dropHint
        objectName: "miniDropHint"
        anchors.fill: parent
        opacity: companion.hoverMini ? 1 : 0
        visible: opacity > 0
        enabled: false
        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }

        PelkRoundedBox {
            anchors.fill: parent
            radius: companion.compact ? 32 : 18
            color: PelkGlassTokens.faded(PelkGlassTokens.dropGlow, 0.22)
        }
        StudioDashedBorder {
            color: PelkGlassTokens.signal
            radius: companion.compact ? 32 : 18
            lineWidth: 2.4
            dashPattern: [7 / 2.4, 4 / 2.4]
        }
        PelkRoundedBox {
            anchors.centerIn: parent
            width: Math.min(hintText.implicitWidth + 28, parent.width - 24)
            height: hint.implicitHeight + (companion.compact ? 12 : 24)
            radius: 12
            color: PelkGlassTokens.faded(PelkGlassTokens.black, 0.76)
            border.width: 1.2
            border.color: PelkGlassTokens.faded(PelkGlassTokens.signal, 0.85)
            Column {
                id: hint
                anchors.centerIn: parent
                width: parent.width - 28
                spacing: 6
                PelkSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "arrow.down.to.line.circle.fill"
                    size: companion.compact ? 18 : 26
                    color: PelkGlassTokens.signal
                }
                PelkText {
                    id: hintText
                    width: parent.width
                    text: companion.texts.dropHint
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(companion.compact ? 10.5 : 12, PelkTypography.Bold)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }
            }
        }
    }

    // The keyboard focus ring of every control in this window.
    PelkFocusRing {}
}
