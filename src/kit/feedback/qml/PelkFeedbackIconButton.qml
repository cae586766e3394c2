import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A bare symbol that acts as a button: it brightens under the pointer and
// dims while pressed.
T.AbstractButton {
    id: control
    property string symbol
    property real symbolSize: 13
    property color tint: PelkGlassTokens.textSecondary

    padding: 2
    implicitWidth: symbolSize + leftPadding + rightPadding
    implicitHeight: symbolSize + topPadding + bottomPadding
    hoverEnabled: true
    opacity: down ? 0.6 : hovered ? 1 : 0.88
    contentItem: PelkSymbol {
        name: control.symbol
        size: control.symbolSize
        color: control.tint
    }
}
