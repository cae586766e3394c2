import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// A caption label over a one-line glass text field.
ColumnLayout {
    id: root
    property string label
    property string placeholder
    property string value
    property alias field: input
    signal edited(string text)

    spacing: 4
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: root.label
        color: PelkGlassTokens.textSecondary
        font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Semibold)
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    PelkGlassTextField {
        id: input
        Layout.fillWidth: true
        placeholderText: root.placeholder
        text: root.value
        onTextEdited: root.edited(text)
    }
}
