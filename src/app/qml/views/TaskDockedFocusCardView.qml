import QtQuick
import PelkKit.UI
import PelkTask.Views

// The sibling's session docked inside the mini panel: the tear-off handle,
// clock and ring, controls and the focused task's checklist. Layout only.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color focusAccent: PelkPalettes.accent("deepEmerald")
    property color breakAccent: PelkPalettes.accent("deepCyan")
    readonly property TaskDockedFocusCardPresenter presenter: card
    readonly property color signalColour: "#38F2B8"
    readonly property bool tearing: card.ui.isTearingOff

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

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
            topColor: Qt.rgba(21 / 255, 98 / 255, 86 / 255, 0.92)
            bottomColor: Qt.rgba(11 / 255, 33 / 255, 36 / 255, 0.95)
            borderColor: root.tearing ? "transparent" : root.tint(root.focusAccent, 0.68)
            borderWidth: 1.2
        }
        StudioDashedBorder {
            visible: root.tearing
            color: root.signalColour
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

                Rectangle {
                    id: handle
                    objectName: "tearOffHandle"
                    anchors.left: parent.left
                    anchors.right: popOut.left
                    anchors.rightMargin: 6
                    height: parent.height
                    radius: 6
                    color: root.tearing ? root.tint(root.signalColour, 0.22) : Qt.rgba(1, 1, 1, 0.06)

                    Row {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.tearing ? "arrow.up.forward.app.fill" : "line.3.horizontal"
                            size: 9.5
                            color: root.tearing ? root.signalColour : root.focusAccent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: handle.width - 12 - 14.5
                            text: root.tearing ? card.texts.handleTearing : card.texts.handle
                            color: root.tearing ? root.signalColour : Qt.rgba(1, 1, 1, 0.85)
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
                    fill: Qt.rgba(1, 1, 1, 0.12)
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
                    ringColor: card.onBreak ? root.breakAccent : root.focusAccent
                    symbol: card.ringSymbol
                    symbolSize: 11
                    symbolColor: card.onBreak ? root.breakAccent
                                              : card.shieldOn ? PelkGlassTokens.warning : root.focusAccent
                }
                Column {
                    anchors.left: ring.right
                    anchors.leftMargin: 10
                    anchors.right: play.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        objectName: "dockedClock"
                        text: card.clockText
                        color: "white"
                        font: PelkTypography.sized(23, PelkTypography.Bold, PelkTypography.Monospaced)
                        textFormat: Text.PlainText
                    }
                    Text {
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
                    fill: Qt.rgba(1, 1, 1, 0.94)
                    symbol: card.playSymbol
                    symbolSize: 11
                    symbolColor: "black"
                    tip: card.texts.playTooltip
                    onClicked: card.playPause()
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
                        fill: card.shieldOn ? root.tint(PelkGlassTokens.warning, 0.24) : Qt.rgba(1, 1, 1, 0.10)
                        foreground: card.shieldOn ? PelkGlassTokens.warning : PelkGlassTokens.textSecondary
                        tip: card.texts.shieldTooltip
                        onClicked: card.toggleShield()
                    }
                    CompanionCircleButton {
                        anchors.verticalCenter: parent.verticalCenter
                        diameter: 22
                        fill: card.ambientOn ? root.tint(root.focusAccent, 0.26) : Qt.rgba(1, 1, 1, 0.10)
                        symbol: card.ambientSymbol
                        symbolColor: card.ambientOn ? root.signalColour : PelkGlassTokens.textMuted
                        tip: card.texts.ambientTooltip
                        onClicked: card.toggleAmbient()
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
                        fill: root.tint(PelkPalettes.accent("deepCobalt"), card.ui.showSubtasks ? 0.42 : 0.22)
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
                        fill: Qt.rgba(1, 1, 1, 0.14)
                        onClicked: card.addFiveMinutes()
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
                    color: Qt.rgba(1, 1, 1, 0.12)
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
