import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// The settings picker: "System Language (…)" or one of the 37 languages.
// The host shows `language` and learns each choice through languageSelected.
T.Control {
    id: root
    property string language: PelkI18n.language
    property string title: ""
    property bool showTitle: false
    signal languageSelected(string code)

    readonly property PelkLanguagePickerState pickerState: PelkLanguagePickerState {
        language: root.language
        title: root.title
        onSelected: code => root.languageSelected(code)
    }

    locale: PelkLocaleEnvironment.localeFor(root.language)
    LayoutMirroring.enabled: pickerState.rightToLeft
    LayoutMirroring.childrenInherit: true

    function openList() {
        combo.popup.open()
    }

    Component.onCompleted: pickerState.syncFromDefaults()
    onVisibleChanged: if (visible) pickerState.syncFromDefaults()

    contentItem: Row {
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showTitle
            text: root.pickerState.resolvedTitle
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.font(PelkTypography.Body)
            textFormat: Text.PlainText
        }

        T.ComboBox {
            id: combo
            model: root.pickerState.rows
            textRole: "text"
            currentIndex: root.pickerState.checkedIndex
            // A new language may rebuild the view the picker sits in: the
            // shown entry is bound back first, the choice reported last.
            onActivated: index => {
                const state = root.pickerState
                combo.currentIndex = Qt.binding(() => root.pickerState.checkedIndex)
                state.choose(index)
            }
            Accessible.name: root.pickerState.accessibleName
            PelkPickerKeys { picker: combo }

            readonly property real naturalWidth: (fontMetrics.advanceWidth(displayText) + leftPadding + rightPadding)
            implicitWidth: root.showTitle ? Math.max(190, naturalWidth) : Math.min(260, Math.max(190, naturalWidth))
            implicitHeight: 30
            leftPadding: 11
            rightPadding: 30

            FontMetrics { id: fontMetrics; font: PelkTypography.font(PelkTypography.Callout) }

            contentItem: Text {
                text: combo.displayText
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.font(PelkTypography.Callout)
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            indicator: PelkSymbol {
                x: combo.mirrored ? 10 : combo.width - width - 10
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 14
                color: PelkGlassTokens.textSecondary
            }
            background: PelkRoundedBox {
                radius: 8
                color: combo.down ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2
                border.width: 1
                border.color: combo.activeFocus ? PelkGlassTokens.borderStrong : PelkGlassTokens.borderSubtle
            }
            delegate: PelkLanguageRowDelegate {
                width: ListView.view ? ListView.view.width : 0
                highlighted: combo.highlightedIndex === model.index
                hoverEnabled: languagePointer.follows
            }
            popup: T.Popup {
                id: languageList
                PelkPointerFollow {
                    id: languagePointer
                    popup: languageList
                }
                readonly property PelkPopupPlace place: PelkPopupPlace {
                    popup: languageList
                    anchor: combo
                    naturalWidth: Math.max(combo.width, 340)
                    naturalHeight: Math.min(languageList.contentItem.implicitHeight, 30 * root.pickerState.visibleRowLimit) + languageList.topPadding + languageList.bottomPadding
                    alignment: combo.mirrored ? PelkPopupPlacement.AlignRight : PelkPopupPlacement.AlignLeft
                }
                x: place.placed.x
                y: place.placed.y
                width: place.placed.width
                height: place.placed.height
                margins: PelkPopupPlacement.windowMargin
                padding: 5
                contentItem: ListView {
                    clip: true
                    implicitHeight: contentHeight
                    model: combo.popup.visible ? combo.delegateModel : null
                    currentIndex: combo.highlightedIndex
                    boundsBehavior: Flickable.StopAtBounds
                    T.ScrollIndicator.vertical: PelkScrollIndicator {}
                }
                background: PelkRoundedBox {
                    radius: 10
                    color: root.pickerState.menuFill
                    border.width: 1
                    border.color: PelkGlassTokens.borderStrong
                }
            }
        }
    }
}
