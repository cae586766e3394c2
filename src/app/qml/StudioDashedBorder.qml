import QtQuick
import QtQuick.Shapes

// A dashed hairline around a rounded rectangle the size of its parent.
Shape {
    id: root
    property color color
    property real radius: 9
    property var dashPattern: [4, 3]

    anchors.fill: parent
    readonly property real r: Math.min(radius, width / 2, height / 2)

    ShapePath {
        strokeColor: root.color
        strokeWidth: 1
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        dashPattern: root.dashPattern
        startX: root.r
        startY: 0.5
        PathLine { x: root.width - root.r; y: 0.5 }
        PathArc { x: root.width - 0.5; y: root.r; radiusX: root.r - 0.5; radiusY: root.r - 0.5 }
        PathLine { x: root.width - 0.5; y: root.height - root.r }
        PathArc { x: root.width - root.r; y: root.height - 0.5; radiusX: root.r - 0.5; radiusY: root.r - 0.5 }
        PathLine { x: root.r; y: root.height - 0.5 }
        PathArc { x: 0.5; y: root.height - root.r; radiusX: root.r - 0.5; radiusY: root.r - 0.5 }
        PathLine { x: 0.5; y: root.r }
        PathArc { x: root.r; y: 0.5; radiusX: root.r - 0.5; radiusY: root.r - 0.5 }
    }
}
