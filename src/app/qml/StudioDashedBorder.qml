import QtQuick
import QtQuick.Shapes

// A dashed hairline around a rounded rectangle the size of its parent.
Shape {
    id: root
    property color color
    property real radius: 9
    property var dashPattern: [4, 3]
    property real lineWidth: 1

    anchors.fill: parent
    readonly property real r: Math.min(radius, width / 2, height / 2)
    readonly property real h: lineWidth / 2

    ShapePath {
        strokeColor: root.color
        strokeWidth: root.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        dashPattern: root.dashPattern
        startX: root.r
        startY: root.h
        PathLine { x: root.width - root.r; y: root.h }
        PathArc { x: root.width - root.h; y: root.r; radiusX: root.r - root.h; radiusY: root.r - root.h }
        PathLine { x: root.width - root.h; y: root.height - root.r }
        PathArc { x: root.width - root.r; y: root.height - root.h; radiusX: root.r - root.h; radiusY: root.r - root.h }
        PathLine { x: root.r; y: root.height - root.h }
        PathArc { x: root.h; y: root.height - root.r; radiusX: root.r - root.h; radiusY: root.r - root.h }
        PathLine { x: root.h; y: root.r }
        PathArc { x: root.r; y: root.h; radiusX: root.r - root.h; radiusY: root.r - root.h }
    }
}
