import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A thin glass scroll indicator that widens under the pointer.
T.ScrollBar {
    id: bar
    implicitWidth: 8
    padding: 2
    minimumSize: 0.08
    visible: size < 1.0
    contentItem: Rectangle {
        implicitWidth: 4
        radius: width / 2
        color: bar.pressed || bar.hovered ? PelkGlassTokens.borderStrong : PelkGlassTokens.surface3
    }
}
