import QtQuick
import PelkKit.UI

// The ring around a control that has the keyboard focus from the keyboard
// (Tab, Backtab, a shortcut), never after a click: the control's
// `visualFocus`. Placed inside the control, drawn just outside its edge.
Rectangle {
    id: ring
    // The control the ring belongs to; its parent by default.
    property Item control: parent
    property real cornerRadius: 6
    objectName: "pelkFocusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: PelkGlassTokens.clear
    border.width: 2
    border.color: PelkGlassTokens.focusRing
    visible: !!control && !!control.visualFocus
    z: 100
}
