import QtQuick
import PelkKit.UI
import PelkTask.Views

// The tray popover's content until its full view arrives: today's badge and
// summary, quick capture, the studio and quit.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color focusAccent: PelkPalettes.accent("deepEmerald")

    signal openStudioRequested()
    signal openQuickCaptureRequested()
    signal quitRequested()

    implicitWidth: 340
    implicitHeight: 430

    TaskShellSurfacePresenter {
        id: presenter
        viewModel: root.viewModel
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        clip: true
        color: "transparent"
        border.width: 1
        border.color: PelkGlassTokens.borderStrong

        PelkGroundBackground {
            anchors.fill: parent
            productPalette: "deepCobalt"
        }

        Column {
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 6

            Row {
                spacing: 10
                PelkBrandMark { anchors.verticalCenter: parent.verticalCenter; size: 28; style: PelkBrandMark.CurrentApp }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: presenter.appName
                    color: PelkGlassTokens.textPrimary
                    font: PelkTypography.font(PelkTypography.Title3, PelkTypography.Bold)
                    textFormat: Text.PlainText
                }
            }
            Text {
                width: parent.width
                topPadding: 10
                text: presenter.badgeTitle
                color: root.focusAccent
                font: PelkTypography.font(PelkTypography.LargeTitle, PelkTypography.Bold)
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                text: presenter.todaySummary
                color: PelkGlassTokens.textSecondary
                font: PelkTypography.font(PelkTypography.Callout)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }

        PelkPrimaryButton {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: footer.top
            anchors.bottomMargin: 14
            width: parent.width - 36
            symbol: "plus"
            text: presenter.quickCaptureTitle
            onClicked: root.openQuickCaptureRequested()
        }

        Row {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 18
            spacing: 10
            layoutDirection: Qt.LeftToRight

            PelkGlassButton {
                id: studio
                symbol: "macwindow"
                text: presenter.studioTitle
                onClicked: root.openStudioRequested()
            }
            Item { width: footer.width - studio.width - quit.width - 2 * footer.spacing; height: 1 }
            PelkGlassButton {
                id: quit
                symbol: "xmark"
                text: presenter.quitTitle
                onClicked: root.quitRequested()
            }
        }
    }
}
