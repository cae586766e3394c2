import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A capsule for a header: a tinted dot, the memory symbol and the summary.
T.AbstractButton {
    id: root
    required property PelkVirtualMemoryPillPresenter presenter

    leftPadding: 9
    rightPadding: 9
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: presenter.title
    Accessible.description: presenter.tooltip
    hoverEnabled: true
    PelkHelpTip {
        visible: root.hovered
        text: presenter.tooltip
    }
    onClicked: presenter.activate()

    contentItem: Row {
        spacing: 5
        PelkRoundedBox {
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: root.presenter.tint
        }
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.presenter.symbol
            size: 11
            color: root.presenter.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.presenter.title
            color: root.presenter.tint
            font: PelkTypography.sized(11, PelkTypography.Semibold, PelkTypography.Monospaced)
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }
    background: PelkRoundedBox {
        radius: height / 2
        color: root.presenter.fill
        border.width: 1
        border.color: root.presenter.border
        opacity: root.down ? 0.8 : 1
    }
}
