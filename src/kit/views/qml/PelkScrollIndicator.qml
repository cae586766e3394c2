import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A thin glass bar that shows where a list is scrolled.
T.ScrollIndicator {
    id: control
    implicitWidth: 4
    implicitHeight: 4
    padding: 2
    contentItem: PelkRoundedBox {
        implicitWidth: 3
        implicitHeight: 3
        radius: 2
        color: PelkGlassTokens.textMuted
        opacity: control.active ? 0.9 : 0.35
    }
}
