import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import PelkKit.UI

// A popup list of entries, worked from the keyboard as a desktop's menus
// are: open, it holds the keyboard with an entry highlighted; Up, Down,
// Home and End move the highlight, Enter or Space presses the highlighted
// entry, Escape closes; the focus then goes back to the control that opened
// it. It closes when that control goes away. Each entry is a button
// (`clicked` chooses) that shows `ListView.isCurrentItem` as its highlight
// and takes the highlight on hover only while `pointerFollows` holds, so a
// pointer resting where the list opens never chooses for the keyboard.
//   PelkPopupList { id: list; opener: button; model: entries
//       delegate: T.ItemDelegate { hoverEnabled: list.pointerFollows
//           onHoveredChanged: if (hovered) ListView.view.currentIndex = index … } }
T.Popup {
    id: list
    // The control that opened the list: the focus goes back to it.
    property Item opener: parent
    property alias model: entries.model
    property alias delegate: entries.delegate
    // The entry highlighted on opening.
    property int startIndex: 0
    // The list's own name, for those who look for it.
    property string listName
    readonly property alias entries: entries
    readonly property alias highlightedIndex: entries.currentIndex
    // The pointer has moved since the list opened or a key last moved the
    // highlight: hover may move it.
    readonly property alias pointerFollows: pointer.follows

    PelkPointerFollow {
        id: pointer
        popup: list
    }

    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    // How the opener had the focus: given back the same way, so a control
    // reached by Tab shows its ring again and one clicked does not.
    property int openerReason: Qt.OtherFocusReason
    onAboutToShow: list.openerReason = list.opener && list.opener.focusReason !== undefined ? list.opener.focusReason : Qt.OtherFocusReason
    // The entries may come only with the list shown (a model bound to it).
    onOpened: {
        entries.currentIndex = Math.min(Math.max(list.startIndex, 0), entries.count - 1)
        entries.forceActiveFocus(Qt.PopupFocusReason)
    }
    // Closed with the keyboard, the list leaves the focus on the window
    // itself: it goes back to the opener. A click elsewhere that took the
    // focus keeps it.
    onClosed: {
        if (!list.opener || !list.opener.visible || !list.opener.enabled)
            return
        const now = list.opener.Window.activeFocusItem
        if (!now || now === list.opener.Window.contentItem)
            list.opener.forceActiveFocus(list.openerReason)
    }

    Connections {
        target: list.opener
        function onVisibleChanged() {
            if (!list.opener.visible)
                list.close()
        }
    }

    contentItem: ListView {
        id: entries
        objectName: list.listName
        clip: true
        focus: true
        implicitHeight: contentHeight
        // Scrolls only when the window leaves it less than its rows.
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        function press() {
            if (entries.currentItem)
                entries.currentItem.clicked()
        }
        Keys.onUpPressed: event => { entries.currentIndex = Math.max(0, entries.currentIndex - 1); event.accepted = true }
        Keys.onDownPressed: event => { entries.currentIndex = Math.min(entries.count - 1, entries.currentIndex + 1); event.accepted = true }
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home) {
                entries.currentIndex = Math.min(0, entries.count - 1)
            } else if (event.key === Qt.Key_End) {
                entries.currentIndex = entries.count - 1
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                entries.press()
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                // A list is left by Escape or a choice, never walked out of.
            } else {
                return
            }
            event.accepted = true
        }
        onCurrentIndexChanged: entries.positionViewAtIndex(entries.currentIndex, ListView.Contain)
    }
}
