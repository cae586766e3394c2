import QtQuick
import PelkKit.UI
import PelkTask.Views

// The quick-capture panel's content until its full view arrives: one field.
// Enter captures the text as a to-do for today and dismisses the panel.
FocusScope {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent: PelkPalettes.accent("deepCobalt")
    property color focusAccent: PelkPalettes.accent("deepEmerald")
    readonly property alias field: field

    signal dismissRequested()

    implicitWidth: 620
    implicitHeight: 216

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
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 24
            spacing: 16

            Row {
                spacing: 10
                PelkBrandMark { anchors.verticalCenter: parent.verticalCenter; size: 24; style: PelkBrandMark.CurrentApp }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: presenter.captureTitle
                    color: PelkGlassTokens.textPrimary
                    font: PelkTypography.font(PelkTypography.Headline)
                    textFormat: Text.PlainText
                }
            }
            PelkGlassTextField {
                id: field
                width: parent.width
                placeholderText: presenter.capturePlaceholder
                focus: true
                Keys.onReturnPressed: root.submit()
                Keys.onEnterPressed: root.submit()
            }
            Text {
                width: parent.width
                text: presenter.captureHint
                color: PelkGlassTokens.textMuted
                font: PelkTypography.font(PelkTypography.Footnote)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }

    function submit() {
        if (presenter.capture(field.text))
            root.dismissRequested()
    }
}
