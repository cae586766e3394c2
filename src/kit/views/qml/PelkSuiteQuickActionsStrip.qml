import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A horizontal, scrolling row of action chips for the sibling utilities: a
// studio bar with its heading and surface, or a bare compact row.
Item {
    id: root
    required property PelkSuiteQuickActionsPresenter presenter
    readonly property bool compact: presenter.compact

    visible: presenter.hasChips
    implicitWidth: row.implicitWidth + (compact ? 4 : 28)
    implicitHeight: row.implicitHeight + (compact ? 0 : 14)

    Rectangle {
        anchors.fill: parent
        visible: !root.compact
        color: PelkGlassTokens.surface1
    }

    Flickable {
        anchors.fill: parent
        contentWidth: row.implicitWidth + (root.compact ? 4 : 28)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: row
            x: root.compact ? 2 : 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: root.compact ? 6 : 8

            Row {
                visible: !root.compact
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                rightPadding: 2
                PelkSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "square.grid.2x2.fill"
                    size: 11
                    color: PelkGlassTokens.textMuted
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.presenter.heading
                    color: PelkGlassTokens.textMuted
                    font: PelkTypography.sized(10.5, PelkTypography.Bold)
                    textFormat: Text.PlainText
                }
            }

            Repeater {
                model: root.presenter.chips
                delegate: T.AbstractButton {
                    id: chip
                    required property int number
                    required property string title
                    required property string symbol
                    required property color fill
                    required property color border
                    required property color foreground
                    required property string tooltip
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: root.compact ? 8 : 10
                    rightPadding: leftPadding
                    topPadding: root.compact ? 4 : 5
                    bottomPadding: topPadding
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    Accessible.name: title
                    Accessible.description: tooltip
                    hoverEnabled: true
                    PelkHelpTip {
                        visible: chip.hovered
                        text: tooltip
                    }
                    onClicked: root.presenter.trigger(number)
                    contentItem: Row {
                        spacing: 5
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.symbol
                            size: root.compact ? 10 : 11
                            color: chip.foreground
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.title
                            color: chip.foreground
                            font: PelkTypography.sized(root.compact ? 10 : 11, PelkTypography.Semibold)
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }
                    background: PelkRoundedBox {
                        radius: height / 2
                        color: chip.fill
                        border.width: 1
                        border.color: chip.border
                        opacity: chip.down ? 0.8 : 1
                    }
                }
            }
        }
    }
}
