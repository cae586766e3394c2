import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A borderless round button holding one symbol, with hover help when `tip`
// is set. The help stays inside the panel's window, so it is never cut off.
T.AbstractButton {
    id: control
    property string symbol
    property real diameter: 24
    property real symbolSize: 10
    property color fill: PelkGlassTokens.clear
    property color symbolColor: PelkGlassTokens.white
    property string tip

    implicitWidth: diameter
    implicitHeight: diameter
    hoverEnabled: true
    opacity: enabled ? (down ? 0.75 : 1) : 0.45
    // Named by its help unless the view says what it does.
    Accessible.name: control.text !== "" ? control.text : control.tip

    background: PelkRoundedBox {
        radius: control.diameter / 2
        color: control.fill
    }
    contentItem: Item {
        PelkSymbol {
            anchors.centerIn: parent
            name: control.symbol
            size: control.symbolSize
            color: control.symbolColor
        }
    }
    PelkHelpTip {
        text: control.tip
        visible: control.tip !== "" && control.hovered
    }
}
