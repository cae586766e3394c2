import QtQuick
import QtQuick.Shapes
import PelkKit.UI

// A session's ring: a faint full track, the elapsed part from twelve
// o'clock clockwise, and a symbol in the middle.
Item {
    id: ring
    property real progress: 0
    property real lineWidth: 4.5
    property color ringColor: PelkGlassTokens.white
    property string symbol
    property real symbolSize: 13
    property color symbolColor: ringColor

    readonly property real radius: (Math.min(width, height) - lineWidth) / 2

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: PelkGlassTokens.faded(PelkGlassTokens.white, 0.14)
            strokeWidth: ring.lineWidth
            fillColor: PelkGlassTokens.clear
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            // An empty ring draws no dot for its round end.
            strokeColor: ring.progress > 0 ? ring.ringColor : PelkGlassTokens.clear
            strokeWidth: ring.lineWidth
            fillColor: PelkGlassTokens.clear
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360 * Math.max(0, Math.min(1, ring.progress))
            }
        }
    }
    PelkSymbol {
        anchors.centerIn: parent
        name: ring.symbol
        size: ring.symbolSize
        color: ring.symbolColor
    }
}
