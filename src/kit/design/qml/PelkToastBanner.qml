import QtQuick
import PelkKit.UI

// The transient message capsule: a success tick or a warning triangle, then the text.
Item {
    id: root
    property string message
    property bool isError: false
    // Wider messages wrap onto more lines; below 0, no bound.
    property real maximumWidth: -1
    readonly property var look: PelkComponentStyles.toast(isError)

    implicitWidth: capsule.implicitWidth
    implicitHeight: capsule.implicitHeight

    // Read as an alert with its message, and told as it shows and as its
    // message changes while it shows.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message
    PelkReaderNotice {
        item: root
        text: root.message
        shown: root.visible
    }

    PelkSoftShadow {
        x: -blurRadius
        y: -blurRadius + root.look.shadowOffsetY
        width: capsule.width + 2 * blurRadius
        height: capsule.height + 2 * blurRadius
        color: root.look.shadow
        blurRadius: root.look.shadowRadius
        cornerRadius: capsule.radius
    }
    PelkRoundedBox {
        id: capsule
        anchors.fill: parent
        implicitWidth: row.implicitWidth + 2 * root.look.horizontalPadding
        implicitHeight: row.implicitHeight + 2 * root.look.verticalPadding
        // A pill on one line; on more, corners as round as the one line's.
        radius: Math.min(height / 2, symbol.height / 2 + root.look.verticalPadding)
        color: root.look.fill
        border.width: 1
        border.color: root.look.border

        Row {
            id: row
            anchors.centerIn: parent
            spacing: root.look.spacing
            PelkSymbol {
                id: symbol
                anchors.verticalCenter: parent.verticalCenter
                name: root.look.symbol
                size: root.look.fontPixels + 2
                color: root.look.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: root.maximumWidth < 0 ? implicitWidth
                       : Math.max(0, Math.min(implicitWidth, root.maximumWidth - 2 * root.look.horizontalPadding
                                                          - symbol.width - row.spacing))
                wrapMode: Text.Wrap
                text: root.message
                color: root.look.text
                font.family: PelkTypography.textFamily
                font.pixelSize: root.look.fontPixels
                font.weight: root.look.fontWeight
                textFormat: Text.PlainText
                // The capsule says it, once.
                Accessible.ignored: true
            }
        }
    }
}
