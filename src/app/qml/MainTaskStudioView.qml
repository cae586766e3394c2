import QtQuick
import PelkKit.UI
import PelkTask.Views

// The studio's root until its full layout arrives: the ground, the brand, the
// day's summary and the toast.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent: PelkPalettes.accent("deepCobalt")

    implicitWidth: 1320
    implicitHeight: 820

    TaskShellSurfacePresenter {
        id: presenter
        viewModel: root.viewModel
    }

    PelkGroundBackground {
        anchors.fill: parent
        productPalette: "deepCobalt"
    }

    Column {
        anchors.centerIn: parent
        spacing: 14

        PelkBrandMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 64
            style: PelkBrandMark.CurrentApp
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: presenter.appName
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.font(PelkTypography.LargeTitle, PelkTypography.Bold)
            textFormat: Text.PlainText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: presenter.todaySummary
            color: PelkGlassTokens.textSecondary
            font: PelkTypography.font(PelkTypography.Title3)
            textFormat: Text.PlainText
        }
    }

    PelkToastBanner {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        visible: presenter.toastMessage !== ""
        message: presenter.toastMessage
        isError: presenter.toastIsError
    }
}
