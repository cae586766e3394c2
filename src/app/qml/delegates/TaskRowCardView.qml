import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI

// One task as a compact card. `card` is a row of a row-card model (roles
// named as in TaskRowCard); `presenter` runs the card's actions. Layout only.
T.AbstractButton {
    id: root
    required property var card
    required property var presenter

    leftPadding: 12
    rightPadding: 12
    topPadding: 9
    bottomPadding: 9
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    // A row of its list (PelkListKeys): one Tab stop with its list's other rows.
    readonly property bool listRow: true
    onClicked: presenter.selectTask(card.taskId)
    // Read again with every rebuild: the project or due date may change.
    Accessible.name: presenter.rebuildCount >= 0 ? presenter.taskAccessibleName(card.taskId) : ""
    // The reader hears whether it is the selected task (PelkAccessibility).
    readonly property bool selected: card.selected

    background: PelkRoundedBox {
        radius: 11
        color: root.card.fillColor
        border.width: root.card.borderWidth
        border.color: root.card.borderColor
    }

    component Meta: PelkText {
        font: PelkTypography.sized(10.5, PelkTypography.Medium, PelkTypography.Monospaced)
        textFormat: Text.PlainText
    }

    contentItem: RowLayout {
        spacing: 10

        T.AbstractButton {
            objectName: "completionToggle"
            implicitWidth: 20
            implicitHeight: 20
            onClicked: root.presenter.toggleCompletion(root.card.taskId)
            Accessible.name: root.presenter.taskActionName(root.card.completed ? "reopen" : "complete", root.card.title)
            contentItem: PelkSymbol {
                name: root.card.toggleSymbol
                size: 17
                color: root.card.toggleColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            // The title takes what the badges leave; the badges follow it.
            Item {
                id: titleLine
                Layout.fillWidth: true
                implicitHeight: Math.max(titleText.implicitHeight, badges.implicitHeight)
                PelkText {
                    id: titleText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, titleLine.width - (badges.implicitWidth > 0 ? badges.implicitWidth + 6 : 0))
                    text: root.card.title
                    color: root.card.titleColor
                    font.family: PelkTypography.textFamily
                    font.pixelSize: PelkTypography.px(13)
                    font.weight: Font.DemiBold
                    font.strikeout: root.card.completed
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
                Row {
                    id: badges
                    anchors.verticalCenter: parent.verticalCenter
                    x: titleText.width + 6
                    spacing: 6
                    PelkRoundedBox {
                        visible: root.card.focusing
                        implicitWidth: focusingText.implicitWidth + 12
                        implicitHeight: focusingText.implicitHeight + 4
                        radius: height / 2
                        color: root.presenter.focusAccent
                        PelkText {
                            id: focusingText
                            anchors.centerIn: parent
                            text: root.card.focusingLabel
                            color: PelkGlassTokens.black
                            font: PelkTypography.sized(9, PelkTypography.Black, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                    }
                    Row {
                        visible: root.card.blocked
                        spacing: 3
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "lock.fill"
                            size: 9.5
                            color: PelkGlassTokens.danger
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.card.blockedLabel
                            color: PelkGlassTokens.danger
                            font: PelkTypography.sized(9.5, PelkTypography.Bold)
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
            // The details wrap onto another line rather than lose the tags at the end.
            Flow {
                id: metaLine
                Layout.fillWidth: true
                spacing: 8
                Meta { id: priorityMeta; text: root.card.priorityCode; color: root.card.priorityColor }
                Meta { visible: text !== ""; text: root.card.projectText; color: root.card.projectColor }
                Meta { text: root.card.minutesText; color: PelkGlassTokens.textMuted }
                Meta { visible: text !== ""; text: root.card.checklistText; color: PelkGlassTokens.textSecondary }
                Item {
                    visible: root.card.recurring
                    implicitWidth: repeatSymbol.implicitWidth
                    implicitHeight: priorityMeta.implicitHeight
                    PelkSymbol {
                        id: repeatSymbol
                        anchors.verticalCenter: parent.verticalCenter
                        name: "repeat"
                        size: 10.5
                        color: PelkGlassTokens.accentCyan
                    }
                }
                Repeater {
                    model: root.card.tags
                    Meta {
                        required property string modelData
                        text: modelData
                        color: PelkGlassTokens.textMuted
                    }
                }
            }
        }

        T.AbstractButton {
            id: focusButton
            objectName: "focusButton"
            visible: !root.card.completed
            Layout.leftMargin: 6
            implicitWidth: focusRow.implicitWidth + 18
            implicitHeight: focusRow.implicitHeight + 10
            hoverEnabled: true
            onClicked: root.presenter.focusTask(root.card.taskId)
            Accessible.name: root.presenter.taskActionName("focus", root.card.title)
            background: PelkRoundedBox {
                radius: height / 2
                color: root.presenter.focusButtonFill
                border.width: 1
                border.color: root.presenter.focusButtonBorder
            }
            contentItem: Item {
                implicitWidth: focusRow.implicitWidth
                implicitHeight: focusRow.implicitHeight
                Row {
                    id: focusRow
                    anchors.centerIn: parent
                    spacing: 4
                    PelkSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "play.fill"
                        size: 10.5
                        color: PelkGlassTokens.white
                    }
                    PelkText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.card.focusLabel
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(10.5, PelkTypography.Bold)
                        textFormat: Text.PlainText
                    }
                }
            }
            StudioToolTip {
                visible: focusButton.hovered
                text: root.card.focusTooltip
            }
        }
    }
}
