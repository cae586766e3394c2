import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// One subtask of the focused task: its tick and title; a press toggles it.
T.AbstractButton {
    id: control
    property string title
    property bool completed: false

    implicitHeight: 16
    opacity: down ? 0.75 : 1

    contentItem: Row {
        spacing: 5
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: control.completed ? "checkmark.circle.fill" : "circle"
            size: 10
            color: control.completed ? PelkGlassTokens.success : PelkGlassTokens.textMuted
        }
        PelkText {
            anchors.verticalCenter: parent.verticalCenter
            width: control.width - 15
            text: control.title
            color: control.completed ? PelkGlassTokens.textMuted : PelkGlassTokens.white
            font.family: PelkTypography.textFamily
            font.pixelSize: PelkTypography.px(10)
            font.strikeout: control.completed
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }
}
