import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The end-of-day review over the studio: today's figures, the unfinished
// list with its rollover, and the closing actions. Layout only; every text,
// figure and colour comes from TaskDailyShutdownSheetPresenter. The sheet never
// closes itself: each way out emits dismiss().
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent
    property color focusAccent
    signal dismiss()

    TaskDailyShutdownSheetPresenter {
        id: sheet
        objectName: "shutdownPresenter"
        viewModel: root.viewModel
        onDismissRequested: root.dismiss()
    }

    // Backdrop: a click outside the card closes the sheet.
    Rectangle {
        anchors.fill: parent
        color: sheet.backdropColor
        MouseArea {
            objectName: "shutdownBackdrop"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: sheet.dismiss()
        }
    }

    PelkSoftShadow {
        x: card.x - blurRadius
        y: card.y - blurRadius + 12
        width: card.width + 2 * blurRadius
        height: card.height + 2 * blurRadius
        color: sheet.cardShadowColor
        blurRadius: 24
        cornerRadius: 18
    }

    FocusScope {
        id: card
        objectName: "shutdownCard"
        // It holds the keyboard itself: a screen reader says where it is.
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title
        width: Math.min(610, root.width - 32)
        height: Math.min(body.implicitHeight + 44, root.height - 32)
        anchors.centerIn: parent
        // The card has the keyboard from its first frame, so Escape closes it.
        PelkOverlayFocus { target: card }
        Keys.onEscapePressed: event => {
            event.accepted = true
            sheet.dismiss()
        }

        // Clicks on the card never reach the backdrop.
        MouseArea {
            anchors.fill: parent
            onClicked: card.forceActiveFocus()
        }
        PelkRoundedBox {
            anchors.fill: parent
            radius: 18
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: sheet.cardTopColor }
                GradientStop { position: 1; color: sheet.cardBottomColor }
            }
            border.width: 1.3
            border.color: sheet.cardBorderColor
        }

        ColumnLayout {
            id: body
            x: 22
            y: 22
            width: card.width - 44
            spacing: 16

            // Header.
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                PelkSymbol {
                    Layout.alignment: Qt.AlignVCenter
                    name: "moon.stars.fill"
                    size: 20
                    color: sheet.headerSymbolColor
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PelkText {
                        Layout.fillWidth: true
                        text: sheet.title
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(16, PelkTypography.Bold)
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    PelkText {
                        Layout.fillWidth: true
                        text: sheet.subtitle
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5)
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                }
                T.AbstractButton {
                    objectName: "shutdownCloseButton"
                    Accessible.name: sheet.controlNames.close
                    Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
                    implicitWidth: 22
                    implicitHeight: 22
                    onClicked: sheet.dismiss()
                    contentItem: PelkSymbol {
                        name: "xmark.circle.fill"
                        size: 16
                        color: PelkGlassTokens.textMuted
                    }
                }
            }

            // Figures.
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: sheet.cards
                    delegate: PelkRoundedBox {
                        required property string title
                        required property string value
                        required property color tint
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: statColumn.implicitHeight + 22
                        radius: 11
                        color: PelkGlassTokens.surface2
                        Column {
                            id: statColumn
                            x: 11
                            y: 11
                            width: parent.width - 22
                            spacing: 4
                            PelkText {
                                width: parent.width
                                text: title
                                color: PelkGlassTokens.textSecondary
                                font: PelkTypography.sized(10.5, PelkTypography.Semibold)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                            PelkText {
                                width: parent.width
                                text: value
                                color: tint
                                font: PelkTypography.sized(19, PelkTypography.Bold, PelkTypography.Monospaced)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }

            // Unfinished work.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    PelkText {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: sheet.unfinishedHeader
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(13, PelkTypography.Bold)
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    PelkPrimaryButton {
                        objectName: "rolloverButton"
                        visible: sheet.rolloverVisible
                        symbol: "arrow.right.circle.fill"
                        text: sheet.rolloverLabel
                        onClicked: sheet.rolloverAll()
                    }
                }
                ListView {
                    id: unfinishedList
                    objectName: "unfinishedList"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(contentHeight, sheet.listMaximumHeight)
                    visible: !sheet.successVisible
                    clip: true
                    spacing: 6
                    boundsBehavior: Flickable.StopAtBounds
                    model: sheet.rows
                    T.ScrollBar.vertical: StudioScrollBar {}
                    delegate: PelkRoundedBox {
                        required property string code
                        required property color codeColor
                        required property string title
                        required property string minutesText
                        width: ListView.view.width - 10
                        implicitHeight: rowLayout.implicitHeight + 14
                        radius: 9
                        color: PelkGlassTokens.surface2
                        RowLayout {
                            id: rowLayout
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            anchors.topMargin: 7
                            anchors.bottomMargin: 7
                            spacing: 8
                            PelkText {
                                text: code
                                color: codeColor
                                font: PelkTypography.sized(10, PelkTypography.Black, PelkTypography.Monospaced)
                                textFormat: Text.PlainText
                            }
                            PelkText {
                                Layout.fillWidth: true
                                text: title
                                color: PelkGlassTokens.white
                                font: PelkTypography.sized(12, PelkTypography.Medium)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                            PelkText {
                                text: minutesText
                                color: PelkGlassTokens.textMuted
                                font: PelkTypography.sized(10.5, PelkTypography.Regular, PelkTypography.Monospaced)
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
                PelkRoundedBox {
                    objectName: "shutdownSuccess"
                    Layout.fillWidth: true
                    visible: sheet.successVisible
                    implicitHeight: successText.implicitHeight + 24
                    radius: 10
                    color: sheet.successFill
                    PelkText {
                        id: successText
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: sheet.successMessage
                        color: sheet.successColor
                        font: PelkTypography.sized(12)
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                }
            }

            StudioSeparator {
                Layout.fillWidth: true
            }

            // Closing actions.
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                PelkGlassButton {
                    objectName: "copyStandupButton"
                    symbol: "doc.on.clipboard"
                    text: sheet.copyLabel
                    onClicked: sheet.copyStandup()
                }
                PelkGlassButton {
                    objectName: "autoTimeboxTomorrowButton"
                    symbol: "wand.and.stars"
                    isActive: true
                    text: sheet.autoTimeboxLabel
                    onClicked: sheet.autoTimeboxTomorrow()
                }
                Item {
                    Layout.fillWidth: true
                }
                PelkPrimaryButton {
                    objectName: "finishRitualButton"
                    text: sheet.finishLabel
                    onClicked: sheet.dismiss()
                }
            }
        }
    }
}
