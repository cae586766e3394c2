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
    width: 860
    height: 680
    minimumWidth: 720
    minimumHeight: 560
    color: PelkGlassTokens.black

    onClosing: close => sheet.closed()

    PelkVersionAndLogsView {
        id: view
        anchors.fill: parent
        closable: true
        onCloseRequested: sheet.closed()
    }
}
