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
    // The presenter fits the sheet to the room its screen leaves.
    readonly property size screenRoom: Qt.size(Screen.desktopAvailableWidth, Screen.desktopAvailableHeight)
    width: view.viewState.sheetSize.width
    height: view.viewState.sheetSize.height
    minimumWidth: view.viewState.sheetMinimumSize.width
    minimumHeight: view.viewState.sheetMinimumSize.height
    color: PelkGlassTokens.black

    onClosing: close => sheet.closed()

    Binding {
        target: view.viewState
        property: "screenRoom"
        value: sheet.screenRoom
    }

    PelkVersionAndLogsView {
        id: view
        anchors.fill: parent
        closable: true
        onCloseRequested: sheet.closed()
    }
}
