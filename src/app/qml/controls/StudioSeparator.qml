import QtQuick
import PelkKit.UI

// A hairline divider in the subtle border colour.
Rectangle {
    property bool vertical: false
    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: PelkGlassTokens.borderSubtle
}
