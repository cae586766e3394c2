import QtQuick
import PelkKit.UI

// A dashed hairline around a rounded rectangle the size of its parent.
PelkDashedBorder {
    anchors.fill: parent
    radius: 9
    dashPattern: [4, 3]
    lineWidth: 1
}
