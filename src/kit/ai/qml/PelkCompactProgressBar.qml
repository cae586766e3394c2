import QtQuick
import PelkKit.UI

// A thin capsule track with a filled part; `fill` is already 0...1.
Item {
    id: root
    property real fill: 0
    property color tint: PelkGlassTokens.success

    implicitHeight: 5
    PelkRoundedBox {
        anchors.fill: parent
        radius: height / 2
        color: PelkGlassTokens.surface2
    }
    PelkRoundedBox {
        height: parent.height
        radius: height / 2
        width: root.fill > 0 ? Math.max(4, root.fill * root.width) : 0
        color: root.tint
    }
}
