import QtQuick
import PelkKit.UI

// Pushes sidebar content below the window's buttons.
Item {
    id: clearance

    property real extraTop: 0
    readonly property real topClearance: extraTop + PelkTitlebar.metrics.sidebarTopClearance
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
        anchors.topMargin: clearance.topClearance
    }
}
