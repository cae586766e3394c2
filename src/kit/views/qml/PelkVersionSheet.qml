import QtQuick
import QtQuick.Window
import PelkKit.UI

// The version-and-logs view in a window of its own, modal for the window
// that opened it. Its close button, Escape and the window manager's close
// all end with `closed`.
Window {
    id: sheet
    property alias appName: view.appName
    property alias shortVersion: view.shortVersion
    property alias buildNumber: view.buildNumber
    property alias language: view.language
    property alias productPalette: view.productPalette
    property alias logDirectory: view.logDirectory
    signal closed()

    title: view.viewState.headerTitle
    modality: Qt.WindowModal
    flags: Qt.Dialog
    // Never larger than the screen leaves (a laptop at 125 %: 1093 x 614),
    // its minimum least of all.
    width: Math.max(320, Math.min(860, Screen.desktopAvailableWidth - 40))
    height: Math.max(240, Math.min(680, Screen.desktopAvailableHeight - 60))
    minimumWidth: Math.max(320, Math.min(600, Screen.desktopAvailableWidth - 40))
    minimumHeight: Math.max(240, Math.min(440, Screen.desktopAvailableHeight - 60))
    color: PelkGlassTokens.black

    onClosing: close => sheet.closed()

    PelkVersionAndLogsView {
        id: view
        anchors.fill: parent
        closable: true
        onCloseRequested: sheet.closed()
    }
}
