import QtQuick
import PelkKit.UI

// Content inset by `padding` on a translucent rounded card with a hairline border.
Item {
    id: root
    property real padding: 12
    property real cornerRadius: 14
    default property alias content: body.data

    implicitWidth: body.contentImplicitWidth + 2 * padding
    implicitHeight: body.contentImplicitHeight + 2 * padding

    PelkRoundedBox {
        anchors.fill: parent
        radius: root.cornerRadius
        color: PelkGlassTokens.surface1
        border.width: 1
        border.color: PelkGlassTokens.borderSubtle
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
        // The card is as big as its first content item wants and hands it the room it has.
        readonly property Item first: children.length > 0 ? children[0] : null
        readonly property real contentImplicitWidth: first ? first.implicitWidth : 0
        readonly property real contentImplicitHeight: first ? first.implicitHeight : 0
        onFirstChanged: if (first) {
            first.width = Qt.binding(function() { return body.width })
            first.height = Qt.binding(function() { return body.height })
        }
    }
}
