import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// Equal segments on a glass capsule; the chosen one is lifted.
PelkRoundedBox {
    id: root
    property var titles: []
    property int currentIndex: 0
    signal picked(int index)

    implicitWidth: 230
    implicitHeight: 26
    radius: 8
    color: PelkGlassTokens.surface1
    border.width: 1
    border.color: PelkGlassTokens.borderSubtle

    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: root.titles
            delegate: T.AbstractButton {
                id: segment
                required property int index
                required property string modelData
                width: (root.width - 4) / Math.max(1, root.titles.length)
                height: parent.height
                checkable: false
                // The chosen segment is checked: pressing it again picks nothing new.
                checked: index === root.currentIndex
                Accessible.name: modelData
                Accessible.checked: checked
                onClicked: root.picked(index)
                background: PelkRoundedBox {
                    radius: 6
                    color: PelkGlassTokens.highlightFill(segment.index === root.currentIndex)
                }
                contentItem: Text {
                    text: segment.modelData
                    color: segment.index === root.currentIndex ? PelkGlassTokens.textPrimary : PelkGlassTokens.textSecondary
                    font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Semibold)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
