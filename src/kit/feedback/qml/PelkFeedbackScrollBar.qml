import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A slim glass scroll bar that stays visible while there is more to scroll.
T.ScrollBar {
    id: control
    padding: 3
    implicitWidth: 10
    visible: size < 1
    minimumSize: 0.08
    contentItem: PelkRoundedBox {
        implicitWidth: 4
        radius: width / 2
        color: PelkGlassTokens.textPrimary
        opacity: control.pressed ? 0.55 : control.hovered ? 0.4 : 0.25
    }
}
