import QtQuick
import QtQuick.Window
import PelkKit.UI

// The wallet in a frameless popup window of its own, under its anchor (a QML
// Popup cannot leave the window it belongs to). An outside click or Escape
// closes it.
Window {
    id: win
    required property Item anchorItem
    required property QtObject store
    required property string language
    property color accentColor: PelkGlassTokens.accentCyan
    property bool presented: false
    signal dismissed()

    flags: Qt.Popup | Qt.FramelessWindowHint
    color: PelkGlassTokens.clear
    width: wallet.implicitWidth
    height: wallet.implicitHeight
    visible: presented

    function place() {
        if (!anchorItem || !anchorItem.Window.window)
            return
        const below = anchorItem.mapToGlobal(0, anchorItem.height + 6)
        x = Math.round(below.x + anchorItem.width - width)
        y = Math.round(below.y)
    }
    onVisibleChanged: {
        if (visible) {
            place()
            requestActivate()
        } else if (presented) {
            dismissed()
        }
    }
    onActiveChanged: {
        if (!active && visible)
            dismissed()
    }

    PelkCreditsWalletPopover {
        id: wallet
        anchors.fill: parent
        focus: true
        shown: win.visible
        store: win.store
        language: win.language
        accentColor: win.accentColor
        Keys.onEscapePressed: win.dismissed()
    }
}
