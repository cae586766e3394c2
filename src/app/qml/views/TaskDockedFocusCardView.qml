import QtQuick
import PelkKit.UI
import PelkTask.Views

// The sibling's session docked inside the mini panel: the tear-off handle,
// clock and ring, controls and the focused task's checklist. Layout only.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    readonly property TaskDockedFocusCardPresenter presenter: card
    readonly property bool tearing: card.ui.isTearingOff

    implicitWidth: 292
    implicitHeight: column.implicitHeight + 20

    TaskDockedFocusCardPresenter {
        id: card
        objectName: "dockedCardPresenter"
        viewModel: root.viewModel
    }

    Item {
        anchors.fill: parent
        scale: root.tearing ? 0.97 : 1
        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        StudioGradientPanel {
            anchors.fill: parent
            radius: 13
            topColor: PelkGlassTokens.focusCardTop
            bottomColor: PelkGlassTokens.focusCardBottom
            borderColor: card.frameBorder
            borderWidth: 1.2
        }
        StudioDashedBorder {
            visible: root.tearing
            color: PelkGlassTokens.signal
            radius: 13
            lineWidth: 1.8
            dashPattern: [5 / 1.8, 3 / 1.8]
        }

        Column {
            id: column
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8

            // The handle the timer is torn out by, and Pop Out.
            Item {
                width: parent.width
                height: popOut.implicitHeight

                PelkRoundedBox {
                    id: handle
                    objectName: "tearOffHandle"
                    anchors.left: parent.left
                    anchors.right: popOut.left
                    anchors.rightMargin: 6
                    height: parent.height
                    radius: 6
                    color: card.handleFill

                    Row {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.tearing ? "arrow.up.forward.app.fill" : "line.3.horizontal"
                            size: 9.5
                            color: card.handleSymbolColor
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: handle.width - 12 - 14.5
                            text: root.tearing ? card.texts.handleTearing : card.texts.handle
                            color: card.handleTextColor
                            font: PelkTypography.sized(9.5, PelkTypography.Bold, PelkTypography.Monospaced)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }
                    PelkTearOffDragRegion {
                        objectName: "tearOffRegion"
                        anchors.fill: parent
                        onTearOffStateChanged: (isOutside) => card.tearOffStateChanged(isOutside)
                        onTearOffDropped: (screenPoint) => card.tearOffDropped(screenPoint)
                    }
                }
                CompanionCapsuleButton {
                    id: popOut
                    objectName: "dockedPopOutButton"
                    anchors.right: parent.right
                    symbol: "arrow.up.left.and.arrow.down.right"
                    symbolSize: 8.5
                    text: card.texts.popOut
                    textSize: 9
                    fill: PelkGlassTokens.faded(PelkGlassTokens.white, 0.12)
                    tip: card.texts.popOutTooltip
                    onClicked: card.popOut()
                }
            }

            // Ring, clock, title and play/pause.
            Item {
                width: parent.width
                height: 34

                CompanionProgressRing {
                    id: ring
                    width: 34
                    height: 34
                    lineWidth: 3.8
                    progress: card.progress
                    ringColor: card.ringColor
                    symbol: card.ringSymbol
                    symbolSize: 11
                    symbolColor: card.ringSymbolColor
                }
                Column {
                    anchors.left: ring.right
                    anchors.leftMargin: 10
                    anchors.right: play.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    PelkText {
                        objectName: "dockedClock"
                        text: card.clockText
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(23, PelkTypography.Bold, PelkTypography.Monospaced)
                        textFormat: Text.PlainText
                    }
                    PelkText {
                        width: parent.width
                        text: card.title
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(10.5, PelkTypography.Medium)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                }
                CompanionCircleButton {
                    id: play
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 28
                    fill: PelkGlassTokens.faded(PelkGlassTokens.white, 0.94)
                    symbol: card.playSymbol
                    symbolSize: 11
                    symbolColor: PelkGlassTokens.black
                    tip: card.texts.playTooltip
                    onClicked: card.session.playPause()
                }
            }

            // Shield, sound, checklist, complete and +5m.
            Item {
                width: parent.width
                height: 22

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    CompanionCapsuleButton {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: card.shieldSymbol
                        text: card.shieldText
                        weight: PelkTypography.Semibold
                        horizontalInset: 7
                        verticalInset: 3.5
                        fill: card.shieldFill
                        foreground: card.shieldForeground
                        tip: card.texts.shieldTooltip
                        onClicked: card.session.toggleShield()
                    }
                    CompanionCircleButton {
                        anchors.verticalCenter: parent.verticalCenter
                        diameter: 22
                        fill: card.ambientFill
                        symbol: card.ambientSymbol
                        symbolColor: card.ambientSymbolColor
                        tip: card.texts.ambientTooltip
                        onClicked: card.session.toggleAmbient()
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    CompanionCapsuleButton {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.checklistCount !== ""
                        text: card.checklistCount
                        monospaced: true
                        fill: card.checklistFill
                        onClicked: card.toggleChecklist()
                    }
                    CompanionCircleButton {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.showComplete
                        diameter: 20
                        symbol: "checkmark.circle.fill"
                        symbolSize: 13
                        symbolColor: PelkGlassTokens.success
                        tip: card.texts.completeTooltip
                        onClicked: card.completeSession()
                    }
                    CompanionCapsuleButton {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "+5m"
                        monospaced: true
                        fill: PelkGlassTokens.faded(PelkGlassTokens.white, 0.14)
                        onClicked: card.session.addFiveMinutes()
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 3
                visible: card.ui.showSubtasks && card.checklistCount !== ""
                Rectangle {
                    width: parent.width
                    height: 1
                    color: PelkGlassTokens.faded(PelkGlassTokens.white, 0.12)
                }
                Repeater {
                    model: card.checklist
                    CompanionChecklistRow {
                        required property var model
                        width: parent.width
                        title: model.title
                        completed: model.completed
                        onClicked: card.toggleSubtask(model.key)
                    }
                }
            }
        }
    }
}
