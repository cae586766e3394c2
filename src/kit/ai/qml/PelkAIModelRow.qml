import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// One model of the AI settings card's list: name, chips, vendor, summary and
// its cost, memory and capability chips. A click chooses it.
PelkRoundedBox {
    id: root
    required property string rowId
    required property string displayName
    required property string vendor
    required property string summary
    required property bool recommended
    required property bool ready
    required property bool selected
    required property string costText
    required property color costTint
    required property string memoryText
    required property color memoryTint
    required property string capabilityText
    required property color capabilityTint
    required property QtObject presenter

    implicitHeight: column.implicitHeight + 16
    radius: 9
    color: selected ? PelkGlassTokens.surface3 : PelkGlassTokens.surface1
    border.width: 1
    border.color: selected ? root.presenter.faded(root.presenter.accentColor, 0.8) : PelkGlassTokens.borderSubtle

    component Chip: PelkRoundedBox {
        id: chip
        property string text
        property color tint
        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 4
        radius: height / 2
        color: root.presenter.faded(tint, 0.14)
        Text {
            id: label
            anchors.centerIn: parent
            text: chip.text
            color: chip.tint
            font: PelkTypography.sized(10, PelkTypography.Medium)
            textFormat: Text.PlainText
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.presenter.selectRow(root.rowId)
    }

    ColumnLayout {
        id: column
        x: 10
        y: 8
        width: root.width - 20
        spacing: 5

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: 40
                text: root.displayName
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.sized(12, PelkTypography.Semibold)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Chip {
                visible: root.recommended
                text: root.presenter.modelSection.recommendedChipText
                tint: root.presenter.accentColor
            }
            Chip {
                visible: root.ready
                text: root.presenter.modelSection.readyChipText
                tint: PelkGlassTokens.success
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            Text {
                text: root.vendor
                color: PelkGlassTokens.textMuted
                font: PelkTypography.sized(10.5, PelkTypography.Medium)
                textFormat: Text.PlainText
            }
            PelkSymbol {
                visible: root.selected
                name: "checkmark.circle.fill"
                size: 13
                color: root.presenter.accentColor
            }
        }
        Text {
            visible: root.summary !== ""
            Layout.fillWidth: true
            text: root.summary
            color: PelkGlassTokens.textSecondary
            font: PelkTypography.sized(11)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        PelkFlowLayout {
            Layout.fillWidth: true
            spacing: 5
            lineSpacing: 4
            Chip { text: root.costText; tint: root.costTint }
            Chip { visible: root.memoryText !== ""; text: root.memoryText; tint: root.memoryTint }
            Chip { visible: root.capabilityText !== ""; text: root.capabilityText; tint: root.capabilityTint }
        }
    }
}
