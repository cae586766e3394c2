import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The feedback button in its two looks: a round icon, or an icon and title on a pill.
T.AbstractButton {
    id: root
    property alias appName: presenter.appName
    property alias shortVersion: presenter.shortVersion
    property alias language: presenter.language
    property alias buttonStyle: presenter.buttonStyle

    PelkFeedbackButtonPresenter {
        id: presenter
        kind: "feature"
    }

    leftPadding: presenter.showsTitle ? 9 : 5
    rightPadding: presenter.showsTitle ? 10 : 5
    topPadding: presenter.showsTitle ? 4 : 5
    bottomPadding: presenter.showsTitle ? 4 : 5
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: presenter.accessibleName
    T.ToolTip.visible: hovered
    T.ToolTip.delay: 600
    T.ToolTip.text: presenter.tooltip
    onClicked: presenter.activate()

    contentItem: Row {
        spacing: 5
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: presenter.symbolName
            size: presenter.showsTitle ? 12 : 13
            color: PelkGlassTokens.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: presenter.showsTitle
            text: presenter.title
            color: PelkGlassTokens.textSecondary
            font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Semibold)
            textFormat: Text.PlainText
        }
    }
    background: Rectangle {
        radius: height / 2
        color: root.down ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2
        border.width: 1
        border.color: PelkGlassTokens.borderSubtle
    }
}
