import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// Version summary, release history and the runtime log tail. As a sheet
// (`closable`) it has its header, its own background and answers Escape;
// embedded it shows its host's background.
Item {
    id: root
    property string appName: "PelkTask"
    property string shortVersion: ""
    property string buildNumber: ""
    property string language: PelkI18n.language
    property string productPalette: "deepCobalt"
    property bool closable: false
    property string logDirectory: ""
    signal closeRequested()

    readonly property PelkVersionLogsViewState viewState: PelkVersionLogsViewState {
        appName: root.appName
        shortVersion: root.shortVersion
        buildNumber: root.buildNumber
        language: root.language
        productPalette: root.productPalette
        closable: root.closable
        logDirectory: root.logDirectory
        onCloseRequested: root.closeRequested()
    }
    readonly property var texts: viewState.texts

    implicitWidth: 760
    implicitHeight: 640
    LayoutMirroring.enabled: viewState.rightToLeft
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: viewState.reload()
    onVisibleChanged: if (visible) viewState.reload()

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.closable
        onActivated: root.viewState.close()
    }

    component CardTitle: Row {
        id: cardTitle
        property string symbol
        property string text
        property color color: PelkGlassTokens.textPrimary
        // Negative: as wide as the title wants.
        property real maximumWidth: -1
        spacing: 7
        PelkSymbol {
            id: cardSymbol
            anchors.verticalCenter: parent.verticalCenter
            name: cardTitle.symbol
            size: 15
            color: cardTitle.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: cardTitle.maximumWidth < 0 ? implicitWidth
                 : Math.max(0, Math.min(implicitWidth, cardTitle.maximumWidth - cardSymbol.width - cardTitle.spacing))
            text: cardTitle.text
            color: cardTitle.color
            font: PelkTypography.font(PelkTypography.Headline)
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    component InfoChip: PelkRoundedBox {
        property string title
        property string value
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: chipRow.implicitHeight + 8
        radius: 6
        color: PelkGlassTokens.surface2
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: parent.parent.title
                color: PelkGlassTokens.textMuted
                font: PelkTypography.font(PelkTypography.Caption2)
                textFormat: Text.PlainText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: parent.parent.value
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.font(PelkTypography.Caption2, PelkTypography.Bold, PelkTypography.Monospaced)
                textFormat: Text.PlainText
            }
        }
    }

    PelkGroundBackground {
        anchors.fill: parent
        visible: root.closable
        productPalette: root.productPalette
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * column.inset
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: PelkScrollBar {}

        Column {
            id: column
            // Embedded, the cards line up with the host's own cards.
            readonly property real inset: root.closable ? 18 : 0
            x: inset
            y: inset
            width: scroller.width - 2 * inset
            spacing: 16

            // Header: brand, title, close.
            Item {
                visible: root.closable
                width: parent.width
                height: visible ? 28 : 0
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    PelkBrandMark {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 24
                        style: root.viewState.brandApp !== "" ? PelkBrandMark.App : PelkBrandMark.CurrentApp
                        app: root.viewState.brandApp
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.viewState.headerTitle
                        color: PelkGlassTokens.white
                        font: PelkTypography.sized(16, PelkTypography.Bold)
                        textFormat: Text.PlainText
                    }
                }
                T.AbstractButton {
                    id: closeButton
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 22
                    implicitHeight: 22
                    Accessible.name: root.texts.close
                    onClicked: root.viewState.close()
                    contentItem: PelkSymbol {
                        name: "xmark.circle.fill"
                        size: 20
                        color: closeButton.hovered ? PelkGlassTokens.textPrimary : PelkGlassTokens.textSecondary
                    }
                }
            }

            // Version summary.
            PelkGlassCard {
                width: parent.width
                padding: 16
                cornerRadius: 14
                Column {
                    spacing: 10
                    Item {
                        width: parent.width
                        height: Math.max(summaryTitle.implicitHeight, summaryBadge.implicitHeight)
                        CardTitle {
                            id: summaryTitle
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "tag.fill"
                            text: root.texts.summaryTitle
                            color: root.viewState.accentColor
                        }
                        PelkVersionBadge {
                            id: summaryBadge
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.viewState.badgeText
                        }
                    }
                    Text {
                        width: parent.width
                        text: root.texts.summaryText
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.font(PelkTypography.Caption)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    Item {
                        width: parent.width
                        height: Math.max(chips.implicitHeight, trailing.implicitHeight)
                        Row {
                            id: chips
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            InfoChip { title: root.texts.versionTitle; value: root.viewState.versionValue }
                            InfoChip { title: root.texts.buildTitle; value: root.viewState.buildValue }
                        }
                        Row {
                            id: trailing
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            PelkFeedbackButton {
                                anchors.verticalCenter: parent.verticalCenter
                                appName: root.appName
                                shortVersion: root.viewState.versionValue.substring(1)
                                language: root.language
                                buttonStyle: "labeledPill"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.viewState.logFileName
                                color: PelkGlassTokens.textMuted
                                font: PelkTypography.font(PelkTypography.Caption2, PelkTypography.Regular, PelkTypography.Monospaced)
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }

            // Release history.
            PelkGlassCard {
                width: parent.width
                padding: 16
                cornerRadius: 14
                Column {
                    spacing: 12
                    CardTitle { symbol: "clock.arrow.circlepath"; text: root.texts.historyTitle }
                    Text {
                        visible: !root.viewState.hasReleases
                        width: parent.width
                        text: root.texts.historyEmpty
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.font(PelkTypography.Caption)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    Repeater {
                        model: root.viewState.releases
                        delegate: PelkRoundedBox {
                            id: block
                            required property string version
                            required property string buildLine
                            required property string date
                            required property string summary
                            required property var details
                            width: parent.width
                            implicitHeight: blockColumn.implicitHeight + 20
                            radius: 10
                            color: PelkGlassTokens.surface1
                            Column {
                                id: blockColumn
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 5
                                Item {
                                    width: parent.width
                                    height: versionText.implicitHeight
                                    Text {
                                        id: versionText
                                        text: block.version
                                        color: root.viewState.accentColor
                                        font: PelkTypography.font(PelkTypography.Subheadline, PelkTypography.Bold, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                    Text {
                                        x: versionText.implicitWidth + 8
                                        anchors.baseline: versionText.baseline
                                        text: block.buildLine
                                        color: PelkGlassTokens.textSecondary
                                        font: PelkTypography.font(PelkTypography.Caption2, PelkTypography.Regular, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                    Text {
                                        anchors.right: parent.right
                                        anchors.baseline: versionText.baseline
                                        text: block.date
                                        color: PelkGlassTokens.textMuted
                                        font: PelkTypography.font(PelkTypography.Caption2, PelkTypography.Regular, PelkTypography.Monospaced)
                                        textFormat: Text.PlainText
                                    }
                                }
                                Text {
                                    visible: block.summary !== ""
                                    width: parent.width
                                    text: block.summary
                                    color: PelkGlassTokens.textPrimary
                                    font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                                    wrapMode: Text.Wrap
                                    textFormat: Text.PlainText
                                }
                                Repeater {
                                    model: block.details
                                    delegate: Text {
                                        required property string modelData
                                        width: blockColumn.width
                                        text: modelData
                                        color: PelkGlassTokens.textSecondary
                                        font: PelkTypography.font(PelkTypography.Caption2)
                                        wrapMode: Text.Wrap
                                        textFormat: Text.PlainText
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Runtime logs.
            PelkGlassCard {
                width: parent.width
                padding: 16
                cornerRadius: 14
                Column {
                    spacing: 12
                    // The controls go below the title where both do not fit.
                    Flow {
                        width: parent.width
                        spacing: 8
                        CardTitle {
                            id: logsTitle
                            maximumWidth: parent.width
                            symbol: "doc.text.magnifyingglass"
                            text: root.texts.logsTitle
                        }
                        Row {
                            id: controls
                            spacing: 8
                            PelkSegmentedPicker {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 230
                                titles: root.viewState.levelTitles
                                currentIndex: root.viewState.selectedLevelIndex
                                onPicked: index => root.viewState.selectLevel(index)
                            }
                            PelkGlassButton {
                                id: refreshButton
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "arrow.clockwise"
                                Accessible.name: root.texts.refreshTooltip
                                hoverEnabled: true
                                PelkHelpTip {
                                    visible: refreshButton.hovered
                                    text: root.texts.refreshTooltip
                                }
                                onClicked: root.viewState.refresh()
                            }
                            PelkGlassButton {
                                labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "doc.on.doc"
                                text: root.viewState.copyLabel
                                onClicked: root.viewState.copy()
                            }
                            PelkGlassButton {
                                labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "folder"
                                text: root.texts.folder
                                onClicked: root.viewState.reveal()
                            }
                            PelkGlassButton {
                                labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "trash"
                                text: root.texts.clear
                                onClicked: root.viewState.clear()
                            }
                        }
                    }
                    Text {
                        visible: !root.viewState.hasEntries
                        width: parent.width
                        topPadding: 8
                        bottomPadding: 8
                        text: root.texts.logsEmpty
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.font(PelkTypography.Caption)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    Column {
                        visible: root.viewState.hasEntries
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: root.viewState.entries
                            delegate: PelkRoundedBox {
                                id: entryRow
                                required property string time
                                required property string level
                                required property color levelColor
                                required property string category
                                required property string message
                                width: parent.width
                                implicitHeight: Math.max(messageText.implicitHeight, 14) + 6
                                radius: 6
                                color: root.viewState.entryFill
                                Text {
                                    x: 6
                                    y: 3
                                    width: 66
                                    text: entryRow.time
                                    color: PelkGlassTokens.textMuted
                                    font: PelkTypography.sized(10, PelkTypography.Regular, PelkTypography.Monospaced)
                                    textFormat: Text.PlainText
                                }
                                Text {
                                    x: 6 + 66 + 8
                                    y: 3
                                    width: 42
                                    text: entryRow.level
                                    color: entryRow.levelColor
                                    font: PelkTypography.sized(9.5, PelkTypography.Bold, PelkTypography.Monospaced)
                                    textFormat: Text.PlainText
                                }
                                Text {
                                    x: 6 + 66 + 8 + 42 + 8
                                    y: 3
                                    width: 82
                                    elide: Text.ElideRight
                                    text: entryRow.category
                                    color: root.viewState.categoryColor
                                    font: PelkTypography.sized(10, PelkTypography.Regular, PelkTypography.Monospaced)
                                    textFormat: Text.PlainText
                                }
                                TextEdit {
                                    id: messageText
                                    x: 6 + 66 + 8 + 42 + 8 + 82 + 8
                                    y: 3
                                    width: entryRow.width - x - 6
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.Wrap
                                    text: entryRow.message
                                    color: PelkGlassTokens.textPrimary
                                    selectionColor: PelkGlassTokens.surface3
                                    font: PelkTypography.sized(11)
                                    textFormat: TextEdit.PlainText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
