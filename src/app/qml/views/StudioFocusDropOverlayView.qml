import QtQuick
import PelkKit.UI
import PelkTask.Views

// Over the whole studio while the sibling's timer is dragged across it: the
// drop zone and its badge. Takes no input; the drop arrives as a command.
Item {
    id: root
    property var viewModel
    property var bridge

    StudioFocusDropOverlayPresenter {
        id: overlay
        objectName: "dropOverlayPresenter"
        viewModel: root.viewModel
    }

    Item {
        objectName: "dropOverlay"
        anchors.fill: parent
        opacity: overlay.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }

        Item {
            anchors.fill: parent
            anchors.margins: 10
            PelkRoundedBox {
                anchors.fill: parent
                radius: 14
                color: PelkGlassTokens.faded(PelkGlassTokens.dropGlow, 0.14)
            }
            StudioDashedBorder {
                color: PelkGlassTokens.signal
                radius: 14
                lineWidth: 2.5
                dashPattern: [9 / 2.5, 5 / 2.5]
            }
        }
        PelkRoundedBox {
            anchors.centerIn: parent
            width: badge.implicitWidth + 36
            height: badge.implicitHeight + 24
            radius: height / 2
            color: PelkGlassTokens.faded(PelkGlassTokens.black, 0.8)
            border.width: 1.4
            border.color: PelkGlassTokens.faded(PelkGlassTokens.signal, 0.9)
            Row {
                id: badge
                anchors.centerIn: parent
                spacing: 10
                PelkSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.down.to.line.circle.fill"
                    size: 20
                    color: PelkGlassTokens.signal
                }
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: overlay.badgeText
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(13.5, PelkTypography.Bold)
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
