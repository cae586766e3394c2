import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// The application's spending: header with the cap badge, today and this
// month against their caps, and the gateway's warnings.
ColumnLayout {
    id: root
    required property QtObject store
    required property string language

    spacing: 8

    PelkAppBudgetSummaryPresenter {
        id: presenter
        store: root.store
        language: root.language
    }

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        PelkSymbol {
            name: presenter.symbol
            size: 11
            color: PelkGlassTokens.textSecondary
        }
        Text {
            Layout.fillWidth: true
            text: presenter.title
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.sized(11.5, PelkTypography.Semibold)
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        PelkRoundedBox {
            visible: presenter.badgeText !== ""
            implicitWidth: badge.implicitWidth + 12
            implicitHeight: badge.implicitHeight + 4
            radius: height / 2
            color: PelkCreditsColors.token(presenter.badgeToken, 0.16)
            Text {
                id: badge
                anchors.centerIn: parent
                text: presenter.badgeText
                color: PelkCreditsColors.token(presenter.badgeToken)
                font: PelkTypography.sized(10, PelkTypography.Semibold)
                textFormat: Text.PlainText
            }
        }
    }

    Text {
        visible: !presenter.hasBudget
        Layout.fillWidth: true
        text: presenter.noCapText
        color: PelkGlassTokens.textMuted
        font: PelkTypography.sized(11)
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    Repeater {
        model: presenter.rows
        delegate: ColumnLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    text: modelData.title
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11)
                    textFormat: Text.PlainText
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: modelData.valueText
                    color: modelData.capped ? PelkGlassTokens.textPrimary : PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11, modelData.capped ? PelkTypography.Medium : PelkTypography.Regular,
                                               PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
            }
            PelkCompactProgressBar {
                visible: modelData.capped
                Layout.fillWidth: true
                fill: modelData.barFill
                tint: PelkCreditsColors.token(modelData.barToken)
            }
        }
    }

    ColumnLayout {
        visible: presenter.warnings.length > 0
        Layout.fillWidth: true
        spacing: 5
        Repeater {
            model: presenter.warnings
            delegate: PelkRoundedBox {
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: warningRow.implicitHeight + 12
                radius: 8
                color: PelkCreditsColors.token(modelData.token, 0.14)
                border.width: 1
                border.color: PelkCreditsColors.token(modelData.token, 0.32)
                Row {
                    id: warningRow
                    x: 8
                    y: 6
                    width: parent.width - 16
                    spacing: 6
                    PelkSymbol {
                        id: warningMark
                        y: 1
                        name: modelData.symbol
                        size: 11
                        color: PelkCreditsColors.token(modelData.token)
                    }
                    Text {
                        width: warningRow.width - warningMark.width - warningRow.spacing
                        text: modelData.message
                        color: PelkGlassTokens.textPrimary
                        font: PelkTypography.sized(11)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
