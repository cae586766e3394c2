import QtQuick
import PelkKit.UI

// The memory manager's virtual memory in detail: badges and buttons, the
// physical and virtual gauges, four stat pills.
PelkGlassCard {
    id: root
    required property PelkVirtualMemoryGaugePresenter presenter

    padding: 14
    cornerRadius: 13
    implicitWidth: 700

    component Capsule: PelkRoundedBox {
        property alias text: capsuleText.text
        property color textColor
        property font textFont
        property real horizontalPadding: 6
        implicitWidth: capsuleText.implicitWidth + 2 * horizontalPadding
        implicitHeight: capsuleText.implicitHeight + 4
        radius: height / 2
        Text {
            id: capsuleText
            anchors.centerIn: parent
            color: parent.textColor
            font: parent.textFont
            textFormat: Text.PlainText
        }
    }

    Column {
        id: content
        spacing: 10

        // Header: badges beside the buttons while they fit, stacked otherwise.
        Item {
            id: header
            readonly property bool stacked: badges.naturalWidth + 8 + actions.implicitWidth > width
            width: parent.width
            implicitHeight: stacked ? badges.height + (actions.visible ? 8 + actions.implicitHeight : 0)
                                    : Math.max(badges.height, actions.implicitHeight)

            PelkFlowLayout {
                id: badges
                readonly property real naturalWidth: titleGroup.implicitWidth + stateBadge.implicitWidth
                    + (liveBadge.visible ? liveBadge.implicitWidth + 7 : 0)
                    + (effectiveBadge.visible ? effectiveBadge.implicitWidth + 7 : 0) + 7
                width: header.stacked ? header.width : Math.min(naturalWidth + 1, header.width)
                y: header.stacked ? 0 : (header.height - height) / 2
                spacing: 7
                lineSpacing: 5

                Row {
                    id: titleGroup
                    spacing: 6
                    PelkSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "externaldrive.badge.timemachine"
                        size: 15
                        color: root.presenter.statusColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.presenter.title
                        color: PelkGlassTokens.textPrimary
                        font: PelkTypography.font(PelkTypography.Subheadline, PelkTypography.Bold)
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                }
                Capsule {
                    id: stateBadge
                    horizontalPadding: 7
                    text: root.presenter.stateBadge
                    textColor: root.presenter.statusColor
                    textFont: PelkTypography.sized(9.5, PelkTypography.Bold, PelkTypography.Monospaced)
                    color: root.presenter.stateBadgeFill
                }
                Capsule {
                    id: liveBadge
                    visible: root.presenter.showsLiveBadge
                    text: root.presenter.liveBadge
                    textColor: PelkGlassTokens.success
                    textFont: PelkTypography.sized(9.5, PelkTypography.Semibold)
                    color: root.presenter.liveBadgeFill
                }
                Capsule {
                    id: effectiveBadge
                    visible: root.presenter.effectiveBadge !== ""
                    text: root.presenter.effectiveBadge
                    textColor: PelkGlassTokens.textSecondary
                    textFont: PelkTypography.sized(9.5, PelkTypography.Semibold, PelkTypography.Monospaced)
                    color: PelkGlassTokens.surface2
                }
            }

            Row {
                id: actions
                visible: root.presenter.buttons.length > 0
                x: header.stacked ? 0 : header.width - implicitWidth
                y: header.stacked ? badges.height + 8 : (header.height - implicitHeight) / 2
                spacing: 6
                Repeater {
                    model: root.presenter.buttons
                    delegate: PelkGlassButton {
                        required property var modelData
                        labelFont: PelkTypography.font(PelkTypography.Caption2, PelkTypography.Bold)
                        text: modelData.title
                        symbol: modelData.symbol
                        isActive: modelData.isActive
                        onClicked: root.presenter.trigger(modelData.action)
                    }
                }
            }
        }

        // Gauges: two columns from 260 points each.
        Grid {
            id: gauges
            width: parent.width
            columns: Math.max(1, Math.min(2, Math.floor((width + 14) / (260 + 14))))
            columnSpacing: 14
            rowSpacing: 10
            // Side by side, both gauges keep their bars level.
            readonly property real headerHeight: {
                let tallest = 0
                for (let i = 0; i < gaugeRepeater.count; ++i) {
                    const gauge = gaugeRepeater.itemAt(i)
                    if (gauge)
                        tallest = Math.max(tallest, gauge.headerNaturalHeight)
                }
                return tallest
            }
            Repeater {
                id: gaugeRepeater
                model: root.presenter.gauges
                delegate: Column {
                    required property var modelData
                    readonly property real headerNaturalHeight: gaugeHeader.naturalHeight
                    width: (gauges.width - (gauges.columns - 1) * gauges.columnSpacing) / gauges.columns
                    spacing: 5
                    Item {
                        id: gaugeHeader
                        // The value moves under the title when the two do not fit side by side.
                        readonly property bool fits: gaugeTitle.implicitWidth + gaugeValue.implicitWidth + 8 <= width
                        readonly property real lineHeight: Math.max(gaugeTitle.implicitHeight, gaugeValue.implicitHeight)
                        readonly property real naturalHeight: fits ? lineHeight : gaugeTitle.implicitHeight + 2 + gaugeValue.implicitHeight
                        width: parent.width
                        height: gauges.columns > 1 ? Math.max(naturalHeight, gauges.headerHeight) : naturalHeight
                        Text {
                            id: gaugeTitle
                            y: gaugeHeader.fits ? gaugeHeader.height - gaugeHeader.lineHeight + (gaugeHeader.lineHeight - height) / 2
                                                : gaugeHeader.height - gaugeHeader.naturalHeight
                            width: Math.min(implicitWidth, parent.width)
                            text: modelData.title
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.font(PelkTypography.Caption2, PelkTypography.Bold)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        Text {
                            id: gaugeValue
                            anchors.right: parent.right
                            y: gaugeHeader.height - gaugeHeader.lineHeight + (gaugeHeader.lineHeight - height) / 2
                            text: modelData.valueText
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(10.5, PelkTypography.Semibold, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                    }
                    PelkRoundedBox {
                        id: track
                        width: parent.width
                        height: 6
                        radius: 3
                        color: PelkGlassTokens.hex(0xFFFFFF, 0.08)
                        PelkRoundedBox {
                            width: root.presenter.fillWidth(modelData.fraction, track.width)
                            height: parent.height
                            radius: 3
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: modelData.tint }
                                GradientStop { position: 1; color: modelData.tintEnd }
                            }
                        }
                    }
                }
            }
        }

        // Stat pills: as many columns of at least 155 points as fit.
        Grid {
            id: pills
            width: parent.width
            columns: Math.max(1, Math.min(4, Math.floor((width + 8) / (155 + 8))))
            columnSpacing: 8
            rowSpacing: 8
            Repeater {
                model: root.presenter.statPills
                delegate: PelkRoundedBox {
                    required property var modelData
                    width: (pills.width - (pills.columns - 1) * pills.columnSpacing) / pills.columns
                    implicitHeight: pillColumn.implicitHeight + 14
                    radius: 8
                    color: PelkGlassTokens.surface1
                    Column {
                        id: pillColumn
                        x: 9
                        y: 7
                        width: parent.width - 18
                        spacing: 2
                        Text {
                            width: parent.width
                            text: modelData.label
                            color: PelkGlassTokens.textMuted
                            font: PelkTypography.sized(9.5)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        Text {
                            width: parent.width
                            text: modelData.value
                            color: modelData.tint
                            font: PelkTypography.sized(10.5, PelkTypography.Bold, PelkTypography.Monospaced)
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.floor(PelkTypography.px(10.5) * 0.8)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        Text {
                            visible: modelData.detail !== ""
                            width: parent.width
                            text: modelData.detail
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(9, PelkTypography.Regular, PelkTypography.Monospaced)
                            elide: Text.ElideMiddle
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
}
