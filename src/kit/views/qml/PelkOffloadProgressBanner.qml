import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The memory manager's offload run: header, bar, detail and, in the regular
// size, the four steps.
PelkRoundedBox {
    id: root
    required property PelkOffloadBannerPresenter presenter
    readonly property var metrics: presenter.metrics

    implicitWidth: presenter.compact ? 380 : 620
    implicitHeight: column.implicitHeight + 2 * metrics.verticalPadding
    radius: metrics.cornerRadius
    color: presenter.fill
    border.width: 1
    border.color: presenter.border

    Column {
        id: column
        x: root.metrics.horizontalPadding
        y: root.metrics.verticalPadding
        width: root.width - 2 * root.metrics.horizontalPadding
        spacing: root.metrics.spacing

        Item {
            width: parent.width
            height: Math.max(leading.implicitHeight, trailing.implicitHeight)
            Row {
                id: leading
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - trailing.implicitWidth - 4)
                spacing: 8
                clip: true
                PelkSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.presenter.showsSpinner
                    size: root.metrics.sealSize + 2
                    color: root.presenter.accent
                }
                PelkSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.presenter.showsSpinner
                    name: "checkmark.seal.fill"
                    size: root.metrics.sealSize
                    color: PelkGlassTokens.success
                }
                PelkRoundedBox {
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: badgeText.implicitWidth + 12
                    implicitHeight: badgeText.implicitHeight + 4
                    radius: height / 2
                    color: root.presenter.stepBadgeFill
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.presenter.stepBadge
                        color: root.presenter.accent
                        font: PelkTypography.sized(root.metrics.badgeFont, PelkTypography.Bold, PelkTypography.Monospaced)
                        textFormat: Text.PlainText
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.presenter.phaseTitle
                    color: PelkGlassTokens.textPrimary
                    font: PelkTypography.sized(root.metrics.titleFont, PelkTypography.Semibold)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.presenter.byteText !== ""
                    text: root.presenter.byteText
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(root.metrics.byteFont, PelkTypography.Semibold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.presenter.percentText
                    color: root.presenter.accent
                    font: PelkTypography.sized(root.metrics.percentFont, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
                PelkGlassButton {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.presenter.action === "cancel"
                    labelFont: PelkTypography.sized(root.metrics.cancelFont, PelkTypography.Semibold)
                    text: root.presenter.cancelTitle
                    onClicked: root.presenter.cancel()
                }
                T.AbstractButton {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.presenter.action === "dismiss"
                    implicitWidth: 16
                    implicitHeight: 16
                    Accessible.name: "xmark"
                    onClicked: root.presenter.dismiss()
                    contentItem: PelkSymbol {
                        name: "xmark"
                        size: 11
                        color: PelkGlassTokens.textMuted
                    }
                }
            }
        }

        PelkRoundedBox {
            id: track
            width: parent.width
            height: root.metrics.barHeight
            radius: height / 2
            color: PelkGlassTokens.hex(0xFFFFFF, 0.10)
            PelkRoundedBox {
                width: root.presenter.fillWidth(track.width)
                height: parent.height
                radius: height / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: root.presenter.barStart }
                    GradientStop { position: 1; color: root.presenter.accent }
                }
            }
        }

        Text {
            visible: root.presenter.detail !== ""
            width: parent.width
            text: root.presenter.detail
            color: PelkGlassTokens.textSecondary
            font: PelkTypography.sized(root.metrics.detailFont, PelkTypography.Regular, PelkTypography.Monospaced)
            wrapMode: Text.Wrap
            maximumLineCount: root.metrics.detailLines
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Grid {
            id: stepGrid
            visible: root.presenter.showsStepGrid
            width: parent.width
            columns: Math.max(1, Math.min(4, Math.floor((width + 6) / (135 + 6))))
            columnSpacing: 6
            rowSpacing: 6
            Repeater {
                model: root.presenter.steps
                delegate: PelkRoundedBox {
                    required property var modelData
                    width: (stepGrid.width - (stepGrid.columns - 1) * stepGrid.columnSpacing) / stepGrid.columns
                    implicitHeight: stepRow.implicitHeight + 6
                    radius: height / 2
                    color: modelData.fill
                    Row {
                        id: stepRow
                        x: 7
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 14
                        spacing: 4
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.symbol
                            size: 10
                            color: modelData.tint
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 14
                            text: modelData.title
                            color: modelData.tint
                            font: PelkTypography.sized(9.5, modelData.semibold ? PelkTypography.Semibold : PelkTypography.Regular)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
}
