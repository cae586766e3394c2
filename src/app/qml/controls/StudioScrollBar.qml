import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A glass scroll bar in either direction. Vertical: a thin indicator that
// widens under the pointer. Horizontal: a pill on a faint track, always
// shown while there is more to see sideways, since nothing else hints at
// content past the right edge.
T.ScrollBar {
    id: bar
    readonly property bool sideways: orientation === Qt.Horizontal
    readonly property bool engaged: pressed || hovered

    implicitWidth: sideways ? 120 : 8
    implicitHeight: sideways ? 12 : 120
    padding: sideways ? 3 : 2
    minimumSize: sideways ? 0.12 : 0.08
    visible: size < 1.0

    background: PelkRoundedBox {
        visible: bar.sideways
        radius: height / 2
        color: PelkGlassTokens.surface1
        border.width: 1
        border.color: PelkGlassTokens.borderSubtle
    }
    contentItem: PelkRoundedBox {
        implicitWidth: bar.sideways ? 40 : 4
        implicitHeight: bar.sideways ? 6 : 40
        radius: Math.min(width, height) / 2
        color: bar.sideways ? (bar.engaged ? PelkGlassTokens.textMuted : PelkGlassTokens.borderStrong)
                            : (bar.engaged ? PelkGlassTokens.borderStrong : PelkGlassTokens.surface3)
    }
}
