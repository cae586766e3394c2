import QtQuick
import PelkKit.UI

// The transient message capsule: a success tick or a warning triangle, then the text.
Item {
    id: root
    property string message
    property bool isError: false
    readonly property var look: PelkComponentStyles.toast(isError)

    implicitWidth: capsule.implicitWidth
    implicitHeight: capsule.implicitHeight

    PelkSoftShadow {
        x: -blurRadius
        y: -blurRadius + root.look.shadowOffsetY
        width: capsule.width + 2 * blurRadius
        height: capsule.height + 2 * blurRadius
        color: root.look.shadow
        blurRadius: root.look.shadowRadius
        cornerRadius: capsule.radius
    }
    Rectangle {
        id: capsule
        anchors.fill: parent
        implicitWidth: row.implicitWidth + 2 * root.look.horizontalPadding
        implicitHeight: row.implicitHeight + 2 * root.look.verticalPadding
        radius: height / 2
        color: root.look.fill
        border.width: 1
        border.color: root.look.border

        Row {
            id: row
            anchors.centerIn: parent
            spacing: root.look.spacing
            PelkSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: root.look.symbol
                size: root.look.fontPixels + 2
                color: root.look.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.message
                color: root.look.text
                font.family: PelkTypography.textFamily
                font.pixelSize: root.look.fontPixels
                font.weight: root.look.fontWeight
                textFormat: Text.PlainText
            }
        }
    }
}
