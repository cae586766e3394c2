import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A globe and the language's short code on a capsule; it opens the same
// rows as the picker, with a check mark on the current choice.
T.AbstractButton {
    id: root
    property string language: PelkI18n.language
    signal languageSelected(string code)

    readonly property PelkLanguagePickerState pickerState: PelkLanguagePickerState {
        language: root.language
        onSelected: code => root.languageSelected(code)
    }

    locale: PelkLocaleEnvironment.localeFor(root.language)
    LayoutMirroring.enabled: pickerState.rightToLeft
    LayoutMirroring.childrenInherit: true

    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: pickerState.tooltip

    hoverEnabled: true
    PelkHelpTip {
        visible: root.hovered && !menu.visible
        text: root.pickerState.tooltip
    }

    Component.onCompleted: pickerState.syncFromDefaults()
    onVisibleChanged: if (visible) pickerState.syncFromDefaults()
    function openMenu() {
        pickerState.syncFromDefaults()
        menu.open()
    }
    onClicked: openMenu()

    contentItem: Row {
        spacing: 4
        PelkSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "globe"
            size: 12
            color: PelkGlassTokens.textPrimary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.pickerState.shortCode
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.sized(11, PelkTypography.Semibold, PelkTypography.Rounded)
            textFormat: Text.PlainText
        }
    }
    background: PelkRoundedBox {
        radius: height / 2
        color: root.down ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2
        border.width: 1
        border.color: PelkGlassTokens.borderSubtle
    }

    T.Menu {
        id: menu
        // Kept inside the window: the rows scroll once they no longer fit.
        readonly property PelkPopupPlace place: PelkPopupPlace {
            popup: menu
            anchor: root
            naturalWidth: 340
            naturalHeight: Math.min(menu.contentItem.implicitHeight, 30 * root.pickerState.visibleRowLimit) + menu.topPadding + menu.bottomPadding
            alignment: root.mirrored ? PelkPopupPlacement.AlignRight : PelkPopupPlacement.AlignLeft
        }
        x: place.placed.x
        y: place.placed.y
        width: place.placed.width
        height: place.placed.height
        margins: PelkPopupPlacement.windowMargin
        padding: 5

        // The current choice is in view when the list opens.
        onOpened: menuList.positionViewAtIndex(root.pickerState.checkedIndex, ListView.Center)

        contentItem: ListView {
            id: menuList
            // A popup leaves the item tree, so it mirrors on its own.
            LayoutMirroring.enabled: root.pickerState.rightToLeft
            LayoutMirroring.childrenInherit: true
            clip: true
            implicitHeight: contentHeight
            model: root.pickerState.rows
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollIndicator.vertical: PelkScrollIndicator {}
            delegate: PelkLanguageRowDelegate {
                width: ListView.view.width
                // A new language may rebuild what the button sits in:
                // what the handler needs is taken first.
                onClicked: {
                    const state = root.pickerState
                    const chosen = model.index
                    const list = menu
                    state.choose(chosen)
                    list.close()
                }
            }
        }
        background: PelkRoundedBox {
            radius: 10
            color: root.pickerState.menuFill
            border.width: 1
            border.color: PelkGlassTokens.borderStrong
        }
    }
}
