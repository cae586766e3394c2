import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A borderless capsule holding an optional symbol and a short text, with
// hover help when `tip` is set.
T.AbstractButton {
    id: control
    property string symbol
    property real symbolSize: 9.5
    property real textSize: 9.5
    property int weight: PelkTypography.Bold
    property bool monospaced: false
    property color fill: PelkGlassTokens.clear
    property color edge: PelkGlassTokens.clear
    property color foreground: PelkGlassTokens.white
    property real horizontalInset: 6
    property real verticalInset: 3
    property string tip
    // Named by its text, else by its help.
    Accessible.name: control.text !== "" ? control.text : control.tip

    leftPadding: horizontalInset
    rightPadding: horizontalInset
    topPadding: verticalInset
    bottomPadding: verticalInset
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    opacity: enabled ? (down ? 0.75 : 1) : 0.45

    background: PelkRoundedBox {
        radius: height / 2
        color: control.fill
        border.width: control.edge.a > 0 ? 1 : 0
        border.color: control.edge
    }
    contentItem: Row {
        spacing: 3
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol !== ""
            name: control.symbol
            size: control.symbolSize
            color: control.foreground
        }
        PelkText {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text !== ""
            text: control.text
            // The capsule's own name says it (in the interface's language
            // where the text is the same in every language).
            Accessible.ignored: true
            color: control.foreground
            font: PelkTypography.sized(control.textSize, control.weight,
                                       control.monospaced ? PelkTypography.Monospaced : PelkTypography.Standard)
            textFormat: Text.PlainText
        }
    }
    PelkHelpTip {
        text: control.tip
        visible: control.tip !== "" && control.hovered
    }
}
