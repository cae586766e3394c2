import QtQuick
import QtQuick.Layouts
import PelkKit.UI
import PelkTask.Views

// The Today tab's focus banner: the sibling's session (docked or floating),
// the built-in timer, or the ready strip. Layout only.
Item {
    id: root
    property var viewModel
    property var bridge
    readonly property bool timerCard: banner.card !== TaskPelkFocusBridgeBannerPresenter.Ready
    readonly property bool siblingCard: banner.card === TaskPelkFocusBridgeBannerPresenter.Live
                                        || banner.card === TaskPelkFocusBridgeBannerPresenter.Docked

    implicitHeight: timerCard ? timer.implicitHeight : ready.implicitHeight

    TaskPelkFocusBridgeBannerPresenter {
        id: banner
        objectName: "bannerPresenter"
        viewModel: root.viewModel
    }

    component Capsule: PelkRoundedBox {
        id: capsule
        property alias text: label.text
        property color foreground
        property real textSize: 9.5
        property int weight: PelkTypography.Bold
        property real horizontalInset: 7
        property real verticalInset: 2.5
        implicitWidth: label.implicitWidth + 2 * horizontalInset
        implicitHeight: label.implicitHeight + 2 * verticalInset
        radius: height / 2
        PelkText {
            id: label
            anchors.centerIn: parent
            color: capsule.foreground
            font: PelkTypography.sized(capsule.textSize, capsule.weight, PelkTypography.Monospaced)
            textFormat: Text.PlainText
        }
    }
    component TipGlassButton: PelkGlassButton {
        id: tipButton
        property string tip
        hoverEnabled: true
        // What it does, in words: the label alone may be a symbol or "+5m".
        Accessible.name: tipButton.tip !== "" ? tipButton.tip : tipButton.text
        PelkHelpTip {
            text: tipButton.tip
            visible: tipButton.tip !== "" && tipButton.hovered
        }
    }

    // The sibling's session or the built-in timer.
    PelkGlassCard {
        id: timer
        objectName: "bannerTimerCard"
        visible: root.timerCard
        width: parent.width
        padding: 14
        cornerRadius: 14

        RowLayout {
            spacing: 14

            CompanionProgressRing {
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
                progress: banner.progress
                ringColor: banner.ringColor
                symbol: banner.ringSymbol
                symbolColor: banner.ringSymbolColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                RowLayout {
                    spacing: 8
                    PelkText {
                        objectName: "bannerClock"
                        text: banner.clockText
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(20, PelkTypography.Bold, PelkTypography.Monospaced)
                        textFormat: Text.PlainText
                    }
                    Capsule {
                        text: banner.stateLabel
                        color: banner.stateLabelFill
                        foreground: banner.stateLabelColor
                    }
                    Capsule {
                        visible: banner.dockedBadge !== ""
                        text: banner.dockedBadge
                        textSize: 9
                        weight: PelkTypography.Black
                        horizontalInset: 6
                        verticalInset: 2
                        color: PelkGlassTokens.faded(PelkGlassTokens.signal, 0.18)
                        foreground: PelkGlassTokens.signal
                    }
                    Row {
                        visible: banner.showLockCount
                        spacing: 3
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "lock.fill"
                            size: 10
                            color: PelkGlassTokens.warning
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: banner.lockCountText
                            color: PelkGlassTokens.warning
                            font: PelkTypography.sized(10, PelkTypography.Bold, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                    }
                }
                PelkText {
                    Layout.fillWidth: true
                    text: banner.title
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(12.5, PelkTypography.Semibold)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
            RowLayout {
                spacing: 7
                PelkPrimaryButton {
                    id: playButton
                    objectName: "bannerPlayButton"
                    symbol: banner.playSymbol
                    hoverEnabled: true
                    onClicked: banner.playPause()
                    Accessible.name: banner.texts.playPauseTooltip ?? ""
                    PelkHelpTip {
                        text: root.siblingCard ? banner.texts.playPauseTooltip : ""
                        visible: text !== "" && playButton.hovered
                    }
                }
                TipGlassButton {
                    objectName: "bannerAddFiveButton"
                    text: "+5m"
                    tip: banner.texts.addFiveTooltip ?? ""
                    onClicked: banner.addFiveMinutes()
                }
                TipGlassButton {
                    visible: root.siblingCard
                    symbol: banner.shieldSymbol
                    isActive: banner.shieldActive
                    tip: banner.texts.shieldTooltip
                    onClicked: banner.toggleShield()
                }
                TipGlassButton {
                    objectName: "bannerPopOutButton"
                    visible: banner.showPopOut
                    symbol: "arrow.up.left.and.arrow.down.right"
                    text: banner.texts.popOut
                    isActive: true
                    tip: banner.texts.popOutTooltip
                    onClicked: banner.popOut()
                }
                TipGlassButton {
                    visible: banner.showFloatingHUD
                    symbol: "macwindow.on.rectangle"
                    tip: banner.texts.floatingHUDTooltip
                    onClicked: banner.toggleFloatingHUD()
                }
                TipGlassButton {
                    objectName: "bannerCompleteButton"
                    visible: banner.showComplete
                    symbol: "checkmark.circle.fill"
                    text: banner.texts.complete
                    isActive: true
                    onClicked: banner.complete()
                }
                TipGlassButton {
                    visible: banner.card === TaskPelkFocusBridgeBannerPresenter.Builtin
                    symbol: banner.ambientActive ? "water.waves" : "speaker.slash"
                    isActive: banner.ambientActive
                    tip: banner.texts.ambientTooltip
                    onClicked: banner.toggleAmbient()
                }
                TipGlassButton {
                    visible: banner.card === TaskPelkFocusBridgeBannerPresenter.Builtin
                    symbol: "stop.fill"
                    tip: banner.texts.stopTooltip ?? ""
                    onClicked: banner.stop()
                }
            }
        }
    }

    // Nothing running: what the bridge does, the score and the rule sync.
    PelkGlassCard {
        id: ready
        objectName: "bannerReadyStrip"
        visible: banner.card === TaskPelkFocusBridgeBannerPresenter.Ready
        width: parent.width
        padding: 12
        cornerRadius: 14

        RowLayout {
            spacing: 12
            PelkSymbol {
                name: banner.readySymbol
                size: 18
                color: banner.focusAccent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PelkText {
                    Layout.fillWidth: true
                    text: banner.readyTitle
                    color: PelkGlassTokens.textPrimary
                    font: PelkTypography.sized(12.5, PelkTypography.Bold)
                    // Two lines where the column is narrow (below the designed width).
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                PelkText {
                    Layout.fillWidth: true
                    text: banner.readyExplanation
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11)
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            ColumnLayout {
                visible: banner.showScore
                spacing: 1
                Layout.rightMargin: 4
                PelkText {
                    Layout.alignment: Qt.AlignRight
                    text: banner.scoreText
                    color: banner.focusAccent
                    font: PelkTypography.sized(15, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
                PelkText {
                    Layout.alignment: Qt.AlignRight
                    text: banner.texts.scoreLabel
                    color: PelkGlassTokens.textMuted
                    font: PelkTypography.sized(9.5)
                    textFormat: Text.PlainText
                }
            }
            PelkGlassButton {
                visible: banner.showSyncRules
                symbol: "arrow.triangle.2.circlepath"
                text: banner.texts.syncRules
                onClicked: banner.syncRules()
            }
        }
    }
}
