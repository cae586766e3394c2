import QtQuick
import PelkKit.UI

// A small indeterminate progress ring.
Item {
    id: root
    property real size: 14
    property color color: PelkGlassTokens.textPrimary
    implicitWidth: size
    implicitHeight: size

    PelkRoundedBox {
        anchors.fill: parent
        radius: width / 2
        color: PelkGlassTokens.clear
        border.width: Math.max(1.5, root.size / 8)
        border.color: PelkGlassTokens.borderStrong
    }
    Item {
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible
        }
        PelkRoundedBox {
            width: Math.max(2.5, root.size / 5)
            height: width
            radius: width / 2
            x: (root.size - width) / 2
            y: 0
            color: root.color
        }
    }
}
