import QtQuick
import PelkKit.UI
import PelkTask.Views

// The mini companion's content until its full view arrives: today's summary,
// back to the studio, close.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent: PelkPalettes.accent("deepCobalt")
    property color focusAccent: PelkPalettes.accent("deepEmerald")

    signal toggleCompactRequested()
    signal snapBelowFocusHUDRequested()
    signal undockFocusDefaultRequested()
    signal tearOffFocusRequested(point screenPoint)
    signal expandFullStudioRequested()
    signal closeRequested()

    implicitWidth: 318
    implicitHeight: 356

    TaskShellSurfacePresenter {
        id: presenter
        viewModel: root.viewModel
    }

    Rectangle {
        anchors.fill: parent
        radius: 18
        clip: true
        color: "transparent"
        border.width: 1
        border.color: PelkGlassTokens.borderStrong

        PelkGroundBackground {
            anchors.fill: parent
            productPalette: "deepCobalt"
        }

        Row {
            id: header
            x: 14
            y: 14
            width: parent.width - 28
            height: 32
            spacing: 8

            PelkBrandMark { anchors.verticalCenter: parent.verticalCenter; size: 22; style: PelkBrandMark.CurrentApp }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - 22 - expand.width - close.width - 3 * header.spacing
                text: presenter.miniTitle
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.font(PelkTypography.Headline)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            PelkGlassButton {
                id: expand
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrow.up.left.and.arrow.down.right"
                text: presenter.studioTitle
                onClicked: root.expandFullStudioRequested()
            }
            PelkGlassButton {
                id: close
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                onClicked: root.closeRequested()
            }
        }
        Text {
            anchors.top: header.bottom
            anchors.topMargin: 10
            x: 14
            width: parent.width - 28
            text: presenter.todaySummary
            color: PelkGlassTokens.textSecondary
            font: PelkTypography.font(PelkTypography.Callout)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }
}
