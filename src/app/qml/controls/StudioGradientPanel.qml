import QtQuick
import QtQuick.Shapes
import PelkKit.UI

// A rounded panel filled with a diagonal gradient (top-left to bottom-right)
// and a border drawn inside its edge. Colours come from the presenter.
Shape {
    id: panel
    property real radius: 18
    property color topColor
    property color bottomColor
    property color borderColor
    property real borderWidth: 1

    // One rounded rectangle inset by `inset` on every side.
    component RoundedPath: ShapePath {
        id: path
        property real inset: 0
        readonly property real r: Math.max(0, panel.radius - inset)
        readonly property real left: inset
        readonly property real top: inset
        readonly property real right: panel.width - inset
        readonly property real bottom: panel.height - inset
        startX: left + r
        startY: top
        PathLine { x: path.right - path.r; y: path.top }
        PathArc { x: path.right; y: path.top + path.r; radiusX: path.r; radiusY: path.r }
        PathLine { x: path.right; y: path.bottom - path.r }
        PathArc { x: path.right - path.r; y: path.bottom; radiusX: path.r; radiusY: path.r }
        PathLine { x: path.left + path.r; y: path.bottom }
        PathArc { x: path.left; y: path.bottom - path.r; radiusX: path.r; radiusY: path.r }
        PathLine { x: path.left; y: path.top + path.r }
        PathArc { x: path.left + path.r; y: path.top; radiusX: path.r; radiusY: path.r }
    }

    RoundedPath {
        strokeColor: PelkGlassTokens.clear
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: panel.width
            y2: panel.height
            GradientStop { position: 0; color: panel.topColor }
            GradientStop { position: 1; color: panel.bottomColor }
        }
    }
    RoundedPath {
        inset: panel.borderWidth / 2
        fillColor: PelkGlassTokens.clear
        strokeColor: panel.borderColor
        strokeWidth: panel.borderWidth
    }
}
