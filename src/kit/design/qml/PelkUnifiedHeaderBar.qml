import QtQuick
import PelkKit.UI

// A header row that starts right of the window's buttons; pressing on any
// part of it that no control covers drags the window, and a double click acts
// as on a title bar.
Item {
    id: bar

    property real minHeight: PelkTitlebar.metrics.standardHeight
    property real trailingPadding: 16
    property real verticalPadding: 8
    property color backgroundColor: PelkGlassTokens.clear
    readonly property real leadingClearance: PelkTitlebar.metrics.leadingClearance
    default property alias content: holder.data

    implicitHeight: Math.max(minHeight, holder.childrenRect.height + 2 * verticalPadding)
    z: 1

    Rectangle {
        anchors.fill: parent
        color: bar.backgroundColor
    }

    PelkWindowDragArea {
        anchors.fill: parent
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: bar.leadingClearance
        anchors.rightMargin: bar.trailingPadding
        anchors.topMargin: bar.verticalPadding
        anchors.bottomMargin: bar.verticalPadding
    }
}
