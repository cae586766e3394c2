import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A borderless button that opens a menu of move targets (a model with
// `key` and `label` roles) on the target `currentKey` names, as a picker
// opens on its value, and reports the chosen key. The menu is made on
// the first click: every card and row of the planning tabs has one of these
// buttons, and few are ever opened. Layout only.
T.AbstractButton {
    id: root
    property string symbol
    property real symbolSize: 10
    property color tint: PelkGlassTokens.textSecondary
    property var targets
    // The target the menu opens on: where the task is now.
    property var currentKey
    signal chosen(string key)

    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding
    padding: 2
    hoverEnabled: true
    // The menu, once made.
    property T.Popup movesMenu: null
    onClicked: {
        if (!root.movesMenu)
            root.movesMenu = menuComponent.createObject(root, { parent: root })
        root.movesMenu.open()
    }

    contentItem: Row {
        id: label
        spacing: 4
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            size: root.symbolSize
            color: root.hovered ? PelkGlassTokens.textPrimary : root.tint
        }
        PelkText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.text !== ""
            text: root.text
            color: root.hovered ? PelkGlassTokens.textPrimary : root.tint
            font: PelkTypography.sized(10, PelkTypography.Semibold)
            textFormat: Text.PlainText
        }
    }

    Component {
        id: menuComponent
        PelkPopupList {
            id: menu
            opener: root
            startIndex: root.targets ? Math.max(0, root.targets.indexOfKey(root.currentKey)) : 0
            readonly property PelkPopupPlace place: PelkPopupPlace {
                popup: menu
                anchor: root
                naturalWidth: Math.max(170, menu.contentWidthHint + menu.leftPadding + menu.rightPadding)
                naturalHeight: menu.entries.contentHeight + menu.topPadding + menu.bottomPadding
                alignment: PelkPopupPlacement.AlignLeft
            }
            property real contentWidthHint: 0
            x: place.placed.x
            y: place.placed.y
            width: place.placed.width
            height: place.placed.height
            margins: PelkPopupPlacement.windowMargin
            padding: 5
            model: root.targets
            delegate: T.AbstractButton {
                id: entry
                required property var model
                required property int index
                objectName: "moveTarget-" + entry.model.key
                Accessible.name: entry.model.label
                width: ListView.view.width
                implicitHeight: 26
                hoverEnabled: menu.pointerFollows
                focusPolicy: Qt.NoFocus
                leftPadding: 10
                rightPadding: 10
                onHoveredChanged: if (entry.hovered) ListView.view.currentIndex = entry.index
                // The move may take away the card that holds this menu:
                // the key is taken first and the move reported last.
                onClicked: {
                    const key = entry.model.key
                    const button = root
                    menu.close()
                    button.chosen(key)
                }
                Component.onCompleted: menu.contentWidthHint = Math.max(menu.contentWidthHint, entryText.implicitWidth + 20)
                contentItem: PelkText {
                    id: entryText
                    text: entry.model.label
                    color: PelkGlassTokens.textPrimary
                    font: PelkTypography.sized(12)
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                background: PelkRoundedBox {
                    radius: 6
                    color: PelkGlassTokens.highlightFill(entry.ListView.isCurrentItem)
                }
            }
            background: PelkRoundedBox {
                radius: 10
                color: PelkGlassTokens.moveMenuSurface
                border.width: 1
                border.color: PelkGlassTokens.borderStrong
            }
        }
    }
}
