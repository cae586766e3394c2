import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// One attachment in the composer's strip: its picture, when it is one, over
// its size and a remove button.
PelkRoundedBox {
    id: tile
    required property string screenshotId
    required property string fileName
    required property string sizeText
    required property bool hasThumbnail
    required property string thumbnailSource
    property string removeText
    signal remove(string id)

    objectName: "feedbackTile"
    width: PelkFeedbackThumbnails.frameWidth + 12
    height: column.implicitHeight + 12
    radius: 10
    color: PelkGlassTokens.surface1

    Column {
        id: column
        x: 6
        y: 6
        width: tile.width - 12
        spacing: 4
        Image {
            visible: tile.hasThumbnail
            width: parent.width
            height: PelkFeedbackThumbnails.frameHeight
            asynchronous: true
            cache: false
            // Drawn by the provider at twice the frame, corners already rounded.
            sourceSize: Qt.size(2 * width, 2 * height)
            source: tile.thumbnailSource
            Accessible.name: tile.fileName
        }
        RowLayout {
            width: parent.width
            spacing: 4
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: tile.sizeText
                color: PelkGlassTokens.textMuted
                font: PelkTypography.font(PelkTypography.Caption2, PelkTypography.StyleDefault, PelkTypography.Monospaced)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            PelkFeedbackIconButton {
                objectName: "feedbackRemove"
                symbol: "xmark.circle.fill"
                symbolSize: PelkTypography.px(10) + 2
                tint: PelkGlassTokens.danger
                Accessible.name: tile.removeText + " " + tile.fileName
                onClicked: tile.remove(tile.screenshotId)
            }
        }
    }
}
