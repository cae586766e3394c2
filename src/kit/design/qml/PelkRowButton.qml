import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The keyboard's hold on a row drawn as a card that the pointer drags and
// clicks through its own mouse area: a button as large as the row, below
// its content, that takes the focus from the keyboard, shows the focus ring
// and acts on Space and Enter (`clicked`). The row names it as its focus
// (`property Item rowFocus`), so its list (PelkListKeys) moves to it.
//   PelkRoundedBox { readonly property bool listRow: true; property Item rowFocus: rowButton
//                    PelkRowButton { id: rowButton; onClicked: … } }
T.AbstractButton {
    anchors.fill: parent
    z: -1
    // Clicks are the row's mouse area's: the pointer gives this no focus.
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.ListItem
}
