import QtQuick
import QtQuick.Templates as T
import QtQuick.Window
import PelkKit.UI

// The header's version badge, with the feedback button beside it. A click
// opens the version-and-logs sheet over the badge's window.
Row {
    id: root
    property string appName: "PelkTask"
    property string shortVersion: ""
    property string buildNumber: ""
    property string language: PelkI18n.language
    property string productPalette: "deepCobalt"
    property bool showBuild: false
    property bool showFeedbackButton: true
    // A folder to read the log from instead of the application's shared logger.
    property string logDirectory: ""
    readonly property PelkVersionBadgePresenter presenter: PelkVersionBadgePresenter {
        shortVersion: root.shortVersion
        buildNumber: root.buildNumber
        showBuild: root.showBuild
        language: root.language
    }

    spacing: 5

    T.AbstractButton {
        id: badgeButton
        objectName: "versionBadgeButton"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: badge.implicitWidth
        implicitHeight: badge.implicitHeight
        Accessible.name: root.presenter.tooltip
        hoverEnabled: true
        PelkHelpTip {
            visible: badgeButton.hovered
            text: root.presenter.tooltip
        }
        onClicked: root.presenter.present()
        contentItem: PelkVersionBadge {
            id: badge
            text: root.presenter.badgeText
            opacity: badgeButton.down ? 0.75 : 1
        }
    }

    PelkFeedbackButton {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.showFeedbackButton
        appName: root.appName
        shortVersion: root.presenter.shortVersion
        language: root.language
        buttonStyle: "compactIcon"
    }

    Loader {
        active: root.presenter.isPresented
        sourceComponent: PelkVersionSheet {
            transientParent: root.Window.window
            appName: root.appName
            shortVersion: root.presenter.shortVersion
            buildNumber: root.presenter.buildNumber
            language: root.language
            productPalette: root.productPalette
            logDirectory: root.logDirectory
            visible: true
            onClosed: root.presenter.dismiss()
        }
    }
}
