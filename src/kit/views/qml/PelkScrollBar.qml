import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A visible, slim glass scroll bar.
T.ScrollBar {
    id: control
    implicitWidth: 8
    implicitHeight: 8
    padding: 2
    minimumSize: 0.08
    policy: T.ScrollBar.AsNeeded
    visible: size < 1
    contentItem: PelkRoundedBox {
        implicitWidth: 4
        implicitHeight: 4
        radius: 2
        color: control.pressed ? PelkGlassTokens.textSecondary : PelkGlassTokens.textMuted
        opacity: control.active ? 0.95 : 0.55
    }
}
