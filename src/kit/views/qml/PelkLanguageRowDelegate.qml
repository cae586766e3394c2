import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// One language row with its check mark; the system row carries the divider below it.
T.ItemDelegate {
    id: row
    required property var model
    readonly property bool isSystem: model.isSystem
    readonly property bool isChecked: model.checked
    text: model.text

    implicitHeight: 30 + (isSystem ? divider.height + 6 : 0)
    leftPadding: 8
    rightPadding: 10
    topPadding: 0
    bottomPadding: isSystem ? divider.height + 6 : 0
    Accessible.name: text
    Accessible.checked: isChecked

    contentItem: Row {
        spacing: 6
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark"
            size: 14
            color: PelkGlassTokens.textPrimary
            opacity: row.isChecked ? 1 : 0
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.availableWidth - 20
            text: row.text
            // Names in right-to-left scripts line up with the others.
            horizontalAlignment: Text.AlignLeft
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.font(PelkTypography.Callout, row.isChecked ? PelkTypography.Semibold : PelkTypography.Regular)
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    background: Item {
        PelkRoundedBox {
            width: parent.width
            height: 30
            radius: 6
            color: PelkGlassTokens.highlightFill(row.highlighted || row.hovered)
        }
    }
    Rectangle {
        id: divider
        visible: row.isSystem
        x: 6
        y: 33
        width: row.width - 12
        height: 1
        color: PelkGlassTokens.borderSubtle
    }
}
