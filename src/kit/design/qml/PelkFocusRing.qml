import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The keyboard focus ring of a whole window: one, placed in the root of each
// window's view, drawn around whichever control holds the keyboard focus
// from the keyboard (Tab, Backtab, a shortcut), never after a click. It
// follows the control as lists scroll and drawers move, and goes above the
// view into the popup layer for a control inside a popup.
Item {
    id: home
    anchors.fill: parent
    z: 100000

    PelkFocusRingTracker {
        id: tracker
        layer: ring.parent
    }

    // The focus stays where the user was when its control goes away.
    PelkFocusKeeper {
        item: home
    }

    PelkRoundedBox {
        id: ring
        objectName: "pelkFocusRing"
        parent: tracker.inPopup && T.Overlay.overlay ? T.Overlay.overlay : home
        z: 100000
        x: tracker.rect.x - 3
        y: tracker.rect.y - 3
        width: tracker.rect.width + 6
        height: tracker.rect.height + 6
        radius: tracker.cornerRadius + 3
        color: PelkGlassTokens.clear
        border.width: 2
        border.color: PelkGlassTokens.focusRing
        visible: tracker.shown
    }
}
