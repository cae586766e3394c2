import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// The AI settings card a host places in its settings: the credits account,
// four quick picks, the searchable model list, the provider with an own API
// key, and catalogue sync with a manual endpoint and model. The host wires
// the configuration and its key callbacks on `presenter` in C++.
Item {
    id: root
    required property QtObject creditsStore
    required property QtObject catalogStore
    // A language code; empty follows the interface language.
    property string language
    property color accentColor: PelkGlassTokens.accentCyan
    // On screen; each appearance refreshes the account, then the catalogue.
    property bool shown: visible
    readonly property alias presenter: presenter
    readonly property alias uiState: cardState

    implicitWidth: 560
    implicitHeight: sections.implicitHeight

    PelkAIUnifiedSettingsUIState { id: cardState }
    PelkAIUnifiedSettingsPresenter {
        id: presenter
        uiState: cardState
        language: root.language
        creditsStore: root.creditsStore
        catalogStore: root.catalogStore
        accentColor: root.accentColor
        shown: root.shown
    }

    component Chip: PelkRoundedBox {
        id: chip
        property string text
        property color tint
        implicitWidth: chipLabel.implicitWidth + 13
        implicitHeight: chipLabel.implicitHeight + 4
        radius: height / 2
        color: presenter.faded(tint, 0.15)
        Text {
            id: chipLabel
            anchors.centerIn: parent
            text: chip.text
            color: chip.tint
            font: PelkTypography.sized(10, PelkTypography.Semibold)
            textFormat: Text.PlainText
        }
    }

    // The collapsible frame of the last three sections.
    component DisclosureCard: PelkGlassCard {
        id: disclosure
        property string title
        property bool expanded
        default property alias body: bodyColumn.data
        signal toggled()
        padding: 12
        cornerRadius: 14
        Layout.fillWidth: true
        ColumnLayout {
            spacing: disclosure.expanded ? 12 : 0
            MouseArea {
                Layout.fillWidth: true
                implicitHeight: header.implicitHeight
                cursorShape: Qt.PointingHandCursor
                onClicked: disclosure.toggled()
                RowLayout {
                    id: header
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 7
                    PelkSymbol {
                        Layout.preferredWidth: 12
                        name: presenter.chevron(disclosure.expanded)
                        size: 10.5
                        color: PelkGlassTokens.textSecondary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: disclosure.title
                        color: disclosure.expanded ? PelkGlassTokens.textPrimary : PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(12, PelkTypography.Semibold)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
            }
            ColumnLayout {
                id: bodyColumn
                visible: disclosure.expanded
                Layout.fillWidth: true
                spacing: 10
            }
        }
    }

    ColumnLayout {
        id: sections
        width: root.width
        spacing: 12

        PelkAISettingsCreditsSection {
            objectName: "creditsSection"
            Layout.fillWidth: true
            store: root.creditsStore
            language: presenter.effectiveLanguage
            uiState: cardState
            accentColor: root.accentColor
        }

        // Quick picks.
        PelkGlassCard {
            objectName: "quickPicksSection"
            Layout.fillWidth: true
            padding: 16
            cornerRadius: 14
            ColumnLayout {
                spacing: 11
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: presenter.quickPickSection.quickPicksTitle
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(13.5, PelkTypography.Bold)
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                        Text {
                            Layout.fillWidth: true
                            text: presenter.quickPickSection.quickPicksSubtitle
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(11.5)
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                    }
                    PelkRoundedBox {
                        Layout.alignment: Qt.AlignTop
                        Layout.leftMargin: 6
                        Layout.maximumWidth: 220
                        implicitWidth: activeBadge.implicitWidth + 18
                        implicitHeight: activeBadge.implicitHeight + 8
                        radius: height / 2
                        color: presenter.faded(root.accentColor, 0.14)
                        border.width: 1
                        border.color: presenter.faded(root.accentColor, 0.35)
                        Text {
                            id: activeBadge
                            objectName: "activeBadge"
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, parent.width - 18)
                            text: presenter.quickPickSection.activeBadgeText
                            color: root.accentColor
                            font: PelkTypography.sized(11, PelkTypography.Semibold)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 8
                    rowSpacing: 8
                    Repeater {
                        model: presenter.quickPickSection.quickPicks
                        delegate: PelkRoundedBox {
                            id: tile
                            required property int index
                            required property string title
                            required property string badge
                            required property color badgeTint
                            required property string description
                            required property string displayName
                            required property bool selected
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.minimumWidth: 10
                            Layout.fillHeight: true
                            implicitHeight: Math.max(84, tileColumn.implicitHeight + 22)
                            radius: 11
                            color: selected ? presenter.faded(root.accentColor, 0.16) : PelkGlassTokens.surface1
                            border.width: 1
                            border.color: selected ? presenter.faded(root.accentColor, 0.8) : PelkGlassTokens.borderSubtle
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: presenter.selectQuickPick(tile.index)
                            }
                            ColumnLayout {
                                id: tileColumn
                                x: 11
                                y: 11
                                width: tile.width - 22
                                height: tile.height - 22
                                spacing: 5
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Text {
                                        Layout.fillWidth: true
                                        text: tile.title
                                        color: PelkGlassTokens.textPrimary
                                        font: PelkTypography.sized(12.5, PelkTypography.Semibold)
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        textFormat: Text.PlainText
                                    }
                                    Chip {
                                        Layout.leftMargin: 4
                                        text: tile.badge
                                        tint: tile.badgeTint
                                    }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: tile.description
                                    color: PelkGlassTokens.textSecondary
                                    font: PelkTypography.sized(11)
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                Item { Layout.fillHeight: true }
                                Text {
                                    Layout.fillWidth: true
                                    text: tile.displayName
                                    color: PelkGlassTokens.textMuted
                                    font: PelkTypography.sized(10.5, PelkTypography.Medium)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textFormat: Text.PlainText
                                }
                            }
                        }
                    }
                }
            }
        }

        // Model list.
        DisclosureCard {
            objectName: "modelListSection"
            title: presenter.modelSection.allModelsTitle
            expanded: cardState.showAllModels
            onToggled: cardState.toggleAllModels()

            PelkRoundedBox {
                Layout.fillWidth: true
                implicitHeight: searchRow.implicitHeight + 14
                radius: 9
                color: PelkGlassTokens.surface2
                border.width: 1
                border.color: PelkGlassTokens.borderSubtle
                RowLayout {
                    id: searchRow
                    x: 10
                    y: 7
                    width: parent.width - 20
                    spacing: 6
                    PelkSymbol {
                        name: "magnifyingglass"
                        size: 12
                        color: PelkGlassTokens.textMuted
                    }
                    PelkGlassTextField {
                        objectName: "modelSearchField"
                        Layout.fillWidth: true
                        horizontalPadding: 0
                        verticalPadding: 0
                        background: null
                        font: PelkTypography.sized(12)
                        placeholderText: presenter.modelSection.searchPlaceholder
                        text: cardState.searchQuery
                        onTextEdited: cardState.searchQuery = text
                    }
                    MouseArea {
                        visible: presenter.modelSection.showsSearchClear
                        implicitWidth: 14
                        implicitHeight: 14
                        cursorShape: Qt.PointingHandCursor
                        onClicked: presenter.clearSearch()
                        PelkSymbol {
                            anchors.centerIn: parent
                            name: "xmark.circle.fill"
                            size: 12
                            color: PelkGlassTokens.textMuted
                        }
                    }
                }
            }

            PelkFlowLayout {
                Layout.fillWidth: true
                spacing: 6
                lineSpacing: 6
                Repeater {
                    model: presenter.modelSection.categories
                    delegate: PelkRoundedBox {
                        required property var modelData
                        implicitWidth: categoryLabel.implicitWidth + 20
                        implicitHeight: categoryLabel.implicitHeight + 9
                        radius: height / 2
                        color: modelData.selected ? root.accentColor : PelkGlassTokens.surface2
                        border.width: modelData.selected ? 0 : 1
                        border.color: PelkGlassTokens.borderSubtle
                        Text {
                            id: categoryLabel
                            anchors.centerIn: parent
                            text: modelData.title
                            color: modelData.selected ? PelkGlassTokens.faded(PelkGlassTokens.black, 0.9) : PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(11, modelData.selected ? PelkTypography.Semibold : PelkTypography.Medium)
                            textFormat: Text.PlainText
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: presenter.selectCategory(modelData.raw)
                        }
                    }
                }
            }

            ListView {
                objectName: "modelList"
                visible: presenter.modelSection.models.count > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(160, Math.min(260, contentHeight + 4))
                clip: true
                spacing: 6
                topMargin: 2
                bottomMargin: 2
                boundsBehavior: Flickable.StopAtBounds
                model: presenter.modelSection.models
                delegate: PelkAIModelRow {
                    width: ListView.view.width - 8
                    presenter: root.presenter
                }
                PelkRoundedBox {
                    // The always-visible scroll indicator.
                    visible: parent.contentHeight > parent.height
                    anchors.right: parent.right
                    width: 3
                    radius: 1.5
                    color: PelkGlassTokens.borderStrong
                    height: Math.max(20, parent.height * parent.height / Math.max(1, parent.contentHeight))
                    y: (parent.height - height) * Math.max(0, Math.min(1, (parent.contentY + parent.topMargin) / Math.max(1, parent.contentHeight - parent.height + parent.topMargin + parent.bottomMargin)))
                }
            }
            Text {
                visible: presenter.modelSection.models.count === 0
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                text: presenter.modelSection.noModelsText
                color: PelkGlassTokens.textMuted
                font: PelkTypography.sized(11.5)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }

        // Own key and provider.
        DisclosureCard {
            objectName: "ownKeySection"
            title: presenter.ownKeySection.ownKeyTitle
            expanded: cardState.showOwnKeySection
            onToggled: cardState.toggleOwnKeySection()

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: presenter.ownKeySection.ownKeyIntro
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11.5)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
                PelkGlassButton {
                    visible: presenter.ownKeySection.showsConnectPelkMind
                    symbol: "bolt.fill"
                    text: presenter.ownKeySection.connectPelkMindText
                    labelFont: PelkTypography.sized(11.5, PelkTypography.Semibold)
                    onClicked: presenter.connectPelkMind()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: presenter.ownKeySection.providerTiles
                    delegate: PelkRoundedBox {
                        id: providerTile
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        implicitHeight: providerColumn.implicitHeight + 20
                        radius: 10
                        color: modelData.selected ? PelkGlassTokens.surface3 : PelkGlassTokens.surface1
                        border.width: 1
                        border.color: modelData.selected ? presenter.faded(root.accentColor, 0.85) : PelkGlassTokens.borderSubtle
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: presenter.selectProvider(providerTile.modelData.provider)
                        }
                        ColumnLayout {
                            id: providerColumn
                            x: 10
                            y: 10
                            width: providerTile.width - 20
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                PelkSymbol {
                                    name: providerTile.modelData.symbol
                                    size: 12
                                    color: providerTile.modelData.selected ? root.accentColor : PelkGlassTokens.textSecondary
                                }
                                Item { Layout.fillWidth: true }
                                PelkSymbol {
                                    visible: providerTile.modelData.selected
                                    name: "checkmark.circle.fill"
                                    size: 12
                                    color: root.accentColor
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: providerTile.modelData.title
                                color: PelkGlassTokens.textPrimary
                                font: PelkTypography.sized(12, PelkTypography.Semibold)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                            Text {
                                Layout.fillWidth: true
                                text: providerTile.modelData.subtitle
                                color: PelkGlassTokens.textSecondary
                                font: PelkTypography.sized(10.5)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }

            Rectangle {
                visible: presenter.ownKeySection.showsKeyBlock
                Layout.fillWidth: true
                implicitHeight: 1
                color: PelkGlassTokens.borderSubtle
            }
            ColumnLayout {
                visible: presenter.ownKeySection.showsKeyBlock
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: presenter.ownKeySection.keyLabel
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5, PelkTypography.Semibold)
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    PelkSymbol {
                        visible: presenter.hasSavedAPIKey
                        name: "checkmark.shield.fill"
                        size: 11
                        color: PelkGlassTokens.success
                    }
                    Text {
                        visible: presenter.hasSavedAPIKey
                        text: presenter.ownKeySection.savedKeyLabel
                        color: PelkGlassTokens.success
                        font: PelkTypography.sized(11, PelkTypography.Medium)
                        textFormat: Text.PlainText
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    PelkGlassTextField {
                        objectName: "apiKeyField"
                        Layout.fillWidth: true
                        cornerRadius: 9
                        horizontalPadding: 10
                        verticalPadding: 7
                        echoMode: TextInput.Password
                        // Only the Save Key button saves; Return does nothing here.
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
                        placeholderText: presenter.ownKeySection.keyPlaceholder
                        text: cardState.apiKeyInput
                        onTextEdited: cardState.apiKeyInput = text
                    }
                    PelkPrimaryButton {
                        objectName: "saveKeyButton"
                        text: presenter.ownKeySection.saveKeyText
                        enabled: presenter.ownKeySection.canSaveKey
                        onClicked: presenter.saveAPIKey()
                    }
                    PelkGlassButton {
                        visible: presenter.ownKeySection.showsClearKey
                        text: presenter.ownKeySection.clearKeyText
                        onClicked: presenter.clearAPIKey()
                    }
                }
                Text {
                    visible: cardState.apiKeyFeedback !== ""
                    Layout.fillWidth: true
                    text: cardState.apiKeyFeedback
                    color: presenter.ownKeySection.keyFeedbackColor
                    font: PelkTypography.sized(11)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
            RowLayout {
                visible: presenter.ownKeySection.showsCreditsStatus
                Layout.fillWidth: true
                spacing: 6
                PelkSymbol {
                    name: presenter.ownKeySection.creditsStatusSymbol
                    size: 12
                    color: presenter.ownKeySection.creditsStatusTint
                }
                Text {
                    Layout.fillWidth: true
                    text: presenter.ownKeySection.creditsStatusText
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11.5)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }

        // Advanced settings.
        DisclosureCard {
            objectName: "advancedSection"
            title: presenter.advancedSection.advancedTitle
            expanded: cardState.showAdvancedSettings
            onToggled: cardState.toggleAdvancedSettings()

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "catalogStatusLine"
                    Layout.fillWidth: true
                    text: presenter.advancedSection.statusLine
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11)
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                PelkGlassButton {
                    id: updateButton
                    objectName: "updateModelListButton"
                    enabled: !presenter.advancedSection.isSyncing
                    text: presenter.advancedSection.updateText
                    symbol: presenter.advancedSection.isSyncing ? "" : "arrow.triangle.2.circlepath"
                    leftPadding: look.horizontalPadding + (presenter.advancedSection.isSyncing ? 16 : 0)
                    onClicked: presenter.updateModelList()
                    PelkSpinner {
                        x: updateButton.look.horizontalPadding
                        anchors.verticalCenter: parent.verticalCenter
                        visible: presenter.advancedSection.isSyncing
                        size: 11
                        color: PelkGlassTokens.textPrimary
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: PelkGlassTokens.borderSubtle
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: presenter.advancedSection.manualHeading
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.sized(11, PelkTypography.Semibold)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
                // The labels share one column, at least 72 wide and as wide as the longer one.
                TextMetrics {
                    id: endpointLabelMetrics
                    font: PelkTypography.sized(11.5, PelkTypography.Medium)
                    text: presenter.advancedSection.endpointLabel
                }
                TextMetrics {
                    id: modelLabelMetrics
                    font: PelkTypography.sized(11.5, PelkTypography.Medium)
                    text: presenter.advancedSection.modelLabel
                }
                Repeater {
                    model: [
                        { label: presenter.advancedSection.endpointLabel, endpoint: true },
                        { label: presenter.advancedSection.modelLabel, endpoint: false }
                    ]
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 10
                        Text {
                            Layout.preferredWidth: Math.ceil(Math.max(72, endpointLabelMetrics.advanceWidth, modelLabelMetrics.advanceWidth))
                            text: modelData.label
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(11.5, PelkTypography.Medium)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        PelkGlassTextField {
                            objectName: modelData.endpoint ? "endpointField" : "modelField"
                            Layout.fillWidth: true
                            cornerRadius: 8
                            horizontalPadding: 9
                            verticalPadding: 6
                            font: PelkTypography.sized(12, PelkTypography.Regular, PelkTypography.Monospaced)
                            placeholderText: modelData.endpoint ? presenter.advancedSection.endpointPlaceholder : presenter.advancedSection.modelPlaceholder
                            text: modelData.endpoint ? presenter.endpointText : presenter.modelText
                            onTextEdited: modelData.endpoint ? presenter.setEndpointText(text) : presenter.setModelText(text)
                        }
                    }
                }
            }
        }
    }
}
