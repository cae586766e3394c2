import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The studio window's content: header bar, sidebar, the active tab, the
// inspector drawer and the layers above them. Layout only; every text and
// state comes from MainTaskStudioPresenter.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    // Given by the window controller; hosted views get the presenter's two colours.
    property color accent: presenter.accent

    implicitWidth: 1320
    implicitHeight: 820

    MainTaskStudioPresenter {
        id: presenter
        viewModel: root.viewModel
    }

    component HeaderButton: PelkGlassButton {
        id: headerButton
        property string tip
        // What it does, in words: the label alone may be a key ("Ctrl+K").
        Accessible.name: tip !== "" ? tip : text
        StudioToolTip {
            visible: headerButton.hovered && text !== ""
            text: headerButton.tip
        }
    }

    PelkGroundBackground {
        anchors.fill: parent
        productPalette: "deepCobalt"
    }

    // A list left open over the tab it came from would be drawn over the next.
    QtObject {
        readonly property string tab: presenter.activeTab
        onTabChanged: PelkPopupPlacement.closeAll(root)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header bar.
        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.minimumHeight: 52
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 12

            Row {
                Layout.alignment: Qt.AlignVCenter
                spacing: 8
                PelkBrandMark {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 22
                    style: PelkBrandMark.CurrentApp
                }
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: presenter.appTitle
                    color: PelkGlassTokens.textPrimary
                    font: PelkTypography.sized(15, PelkTypography.Bold)
                    textFormat: Text.PlainText
                }
                PelkVersionBadgeButton {
                    anchors.verticalCenter: parent.verticalCenter
                    appName: presenter.appTitle
                    shortVersion: presenter.shortVersion
                    buildNumber: presenter.buildNumber
                    productPalette: "deepCobalt"
                    language: root.viewModel.language
                    showBuild: false
                    showFeedbackButton: true
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 10
            }

            PelkRoundedBox {
                id: searchBox
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 280
                Layout.preferredWidth: 280
                implicitHeight: searchRow.implicitHeight + 12
                radius: 9
                color: PelkGlassTokens.surface2
                border.width: 1
                border.color: PelkGlassTokens.borderSubtle

                RowLayout {
                    id: searchRow
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                    spacing: 6
                    PelkSymbol {
                        name: "magnifyingglass"
                        size: 11.5
                        color: PelkGlassTokens.textMuted
                    }
                    T.TextField {
                        id: searchField
                        objectName: "searchField"
                        Layout.fillWidth: true
                        text: root.viewModel.searchQuery
                        onTextEdited: presenter.setSearchQuery(text)
                        Accessible.name: presenter.searchPlaceholder
                        color: PelkGlassTokens.textPrimary
                        selectionColor: PelkGlassTokens.borderStrong
                        selectedTextColor: PelkGlassTokens.textPrimary
                        font: PelkTypography.sized(12)
                        verticalAlignment: TextInput.AlignVCenter
                        implicitHeight: Math.max(contentHeight, placeholderLabel.implicitHeight)
                        PelkText {
                            id: placeholderLabel
                            anchors.fill: parent
                            verticalAlignment: Text.AlignVCenter
                            text: presenter.searchPlaceholder
                            color: PelkGlassTokens.textMuted
                            font: searchField.font
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            visible: searchField.length === 0 && searchField.preeditText === ""
                        }
                    }
                    T.AbstractButton {
                        objectName: "clearSearchButton"
                        visible: presenter.clearSearchVisible
                        implicitWidth: 14
                        implicitHeight: 14
                        onClicked: presenter.clearSearch()
                        Accessible.name: presenter.clearSearchLabel
                        contentItem: PelkSymbol {
                            name: "xmark.circle.fill"
                            size: 11
                            color: PelkGlassTokens.textMuted
                        }
                    }
                }
            }

            Row {
                Layout.alignment: Qt.AlignVCenter
                spacing: 7
                // Stays until the workspace file is first read.
                PelkRoundedBox {
                    objectName: "readingIndicator"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: presenter.readingVisible
                    implicitWidth: readingRow.implicitWidth + 16
                    implicitHeight: 24
                    radius: height / 2
                    color: PelkGlassTokens.surface2
                    border.width: 1
                    border.color: PelkGlassTokens.borderSubtle
                    Accessible.role: Accessible.StaticText
                    Accessible.name: presenter.readingLabel
                    Row {
                        id: readingRow
                        anchors.centerIn: parent
                        spacing: 5
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.triangle.2.circlepath"
                            size: 10.5
                            color: PelkGlassTokens.textMuted
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: presenter.readingLabel
                            color: PelkGlassTokens.textMuted
                            font: PelkTypography.sized(11, PelkTypography.Bold)
                            textFormat: Text.PlainText
                            Accessible.ignored: true
                        }
                    }
                }
                // Stays while a change waits unsaved.
                PelkRoundedBox {
                    id: unsavedPill
                    objectName: "unsavedIndicator"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: presenter.unsavedVisible
                    implicitWidth: unsavedRow.implicitWidth + 16
                    implicitHeight: 24
                    radius: height / 2
                    color: presenter.unsavedFill
                    border.width: 1
                    border.color: presenter.unsavedBorder
                    Row {
                        id: unsavedRow
                        anchors.centerIn: parent
                        spacing: 5
                        PelkSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "exclamationmark.triangle.fill"
                            size: 10.5
                            color: presenter.unsavedTint
                        }
                        PelkText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: presenter.unsavedLabel
                            color: presenter.unsavedTint
                            font: PelkTypography.sized(11, PelkTypography.Bold)
                            textFormat: Text.PlainText
                        }
                    }
                    HoverHandler {
                        id: unsavedHover
                    }
                    StudioToolTip {
                        visible: unsavedHover.hovered
                        text: presenter.unsavedTooltip
                    }
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    visible: presenter.undoRedoVisible
                    HeaderButton {
                        objectName: "undoButton"
                        symbol: "arrow.uturn.backward"
                        enabled: presenter.undoEnabled
                        tip: presenter.undoTooltip
                        onClicked: presenter.undo()
                    }
                    HeaderButton {
                        objectName: "redoButton"
                        symbol: "arrow.uturn.forward"
                        enabled: presenter.redoEnabled
                        tip: presenter.redoTooltip
                        onClicked: presenter.redo()
                    }
                }
                HeaderButton {
                    objectName: "paletteButton"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "command"
                    text: presenter.paletteLabel
                    tip: presenter.paletteTooltip
                    onClicked: presenter.openPalette()
                }
                HeaderButton {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "rectangle.compress.vertical"
                    text: presenter.miniLabel
                    tip: presenter.miniTooltip
                    onClicked: presenter.switchToMini()
                }
                HeaderButton {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "plus.circle.fill"
                    text: presenter.addLabel
                    tip: presenter.addTooltip
                    onClicked: presenter.openQuickCapture()
                }
                PelkPrimaryButton {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "flame.fill"
                    text: presenter.focusLabel
                    onClicked: presenter.focusNext()
                }
            }
        }

        StudioSeparator {
            Layout.fillWidth: true
        }

        // Stays for as long as the file cannot be read or an earlier
        // session's copy waits.
        PelkToastBanner {
            objectName: "storeNoticeBanner"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            visible: root.viewModel.storeNotice !== ""
            message: root.viewModel.storeNotice
            isError: true
            maximumWidth: root.width - 44
        }

        // Body row: the sidebar, the tab's content and the inspector, placed
        // by anchors. A row layout keeps a column's old width when its
        // preferred width changes while the row is laid out (the window
        // maximised from its smallest size kept the compact sidebar).
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            MainTaskStudioSidebar {
                id: sidebar
                objectName: "studioSidebar"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                // The window's width, which the body takes whole: the body's
                // own is 0 until the column above has laid it out, and a
                // sidebar folded for that moment leaves its list a pass behind.
                compact: presenter.sidebarCompact(root.width, presenter.drawerVisible)
                width: compact ? presenter.compactSidebarWidth : presenter.sidebarWidth
                viewModel: root.viewModel
                accent: presenter.accent
            }
            StudioSeparator {
                id: sidebarRule
                vertical: true
                anchors.left: sidebar.right
                height: parent.height
            }
            Loader {
                id: content
                objectName: "tabContent"
                anchors.left: sidebarRule.right
                anchors.right: drawerSlot.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                sourceComponent: ({
                    today: todayView, board: boardView, timebox: timeboxView, matrix: matrixView,
                    projects: projectsView, analytics: analyticsView, settings: settingsView
                })[presenter.activeTab] ?? null
                // How the focus came to a control of the page that was
                // replaced, for the new page's matching control (-1: none).
                property int handedFocusReason: -1
                onLoaded: {
                    const control = item && item.autoTimeboxControl ? item.autoTimeboxControl : null
                    if (control && handedFocusReason >= 0)
                        control.forceActiveFocus(handedFocusReason)
                    else
                        regions.contentReplaced(content)
                    handedFocusReason = -1
                }
            }
            Item {
                id: drawerSlot
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                property real slotWidth: presenter.drawerVisible ? drawerLoader.width + 1 : 0
                width: slotWidth
                opacity: presenter.drawerVisible ? 1 : 0
                clip: true
                Behavior on slotWidth {
                    NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
                }
                Behavior on opacity {
                    NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
                }
                StudioSeparator {
                    vertical: true
                    height: parent.height
                }
                Loader {
                    id: drawerLoader
                    objectName: "inspectorDrawer"
                    x: 1
                    width: presenter.drawerWidth
                    height: parent.height
                    active: presenter.drawerLoaded
                    // Made ahead out of sight in slices between frames; at
                    // once when it must show.
                    asynchronous: !presenter.drawerVisible
                    visible: presenter.drawerVisible
                    sourceComponent: TaskInspectorDrawerView {
                        viewModel: root.viewModel
                        accent: presenter.accent
                        focusAccent: presenter.focusAccent
                    }
                }
                // Opened from a row, the inspector takes the keyboard in its
                // title, which a screen reader tells.
                PelkReaderEntry {
                    surface: drawerLoader
                    entry: drawerLoader.item ? drawerLoader.item.entryField : null
                    subject: presenter.drawerTask.id ?? ""
                    shown: drawerLoader.visible && drawerLoader.status === Loader.Ready
                }
            }
        }
    }

    Component {
        id: todayView
        TaskTodayCommandView {
            viewModel: root.viewModel
            accent: presenter.accent
            focusAccent: presenter.focusAccent
            onFocusHandedToTimebox: reason => content.handedFocusReason = reason
        }
    }
    Component {
        id: boardView
        TaskKanbanBoardView { viewModel: root.viewModel; accent: presenter.accent; focusAccent: presenter.focusAccent }
    }
    Component {
        id: timeboxView
        TaskTimeblockView { viewModel: root.viewModel; accent: presenter.accent; focusAccent: presenter.focusAccent }
    }
    Component {
        id: matrixView
        TaskMatrixView { viewModel: root.viewModel; focusAccent: presenter.focusAccent }
    }
    Component {
        id: projectsView
        TaskProjectsView {
            viewModel: root.viewModel
            accent: presenter.accent
            focusAccent: presenter.focusAccent
            projectSwatches: presenter.projectSwatches
        }
    }
    Component {
        id: analyticsView
        TaskAnalyticsView { viewModel: root.viewModel; accent: presenter.accent; focusAccent: presenter.focusAccent }
    }
    Component {
        id: settingsView
        TaskSettingsAndBridgeView { viewModel: root.viewModel; accent: presenter.accent; focusAccent: presenter.focusAccent }
    }

    // Toast: bottom centre, never in the way of clicks.
    Item {
        id: toastLayer
        anchors.fill: parent
        enabled: false
        property string shownMessage: root.viewModel.toastMessage
        property bool shown: root.viewModel.toastMessage !== ""
        Connections {
            target: root.viewModel
            function onToastMessageChanged() {
                if (root.viewModel.toastMessage !== "")
                    toastLayer.shownMessage = root.viewModel.toastMessage
            }
        }
        PelkToastBanner {
            id: toast
            objectName: "toastBanner"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 22 + (toastLayer.shown ? 0 : height + 22)
            opacity: toastLayer.shown ? 1 : 0
            visible: opacity > 0
            message: toastLayer.shownMessage
            isError: root.viewModel.toastIsError
            maximumWidth: parent.width - 44
            Behavior on y {
                NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
            }
            Behavior on opacity {
                NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
            }
        }
    }

    Loader {
        id: paletteLayer
        objectName: "paletteLayer"
        anchors.fill: parent
        z: 20
        // Built at each opening and dropped at once on closing, so a quick
        // reopening never finds the last query.
        active: root.viewModel.isPresentingCommandPalette
        sourceComponent: TaskCommandPaletteView {
            viewModel: root.viewModel
            onDismiss: presenter.dismissPalette()
            accent: presenter.accent
            focusAccent: presenter.focusAccent
        }
    }

    Loader {
        id: shutdownLayer
        objectName: "shutdownLayer"
        anchors.fill: parent
        z: 21
        opacity: root.viewModel.isPresentingDailyShutdown ? 1 : 0
        active: root.viewModel.isPresentingDailyShutdown || opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
        }
        sourceComponent: TaskDailyShutdownSheetView {
            viewModel: root.viewModel
            onDismiss: presenter.dismissDailyShutdown()
            accent: presenter.accent
            focusAccent: presenter.focusAccent
        }
    }

    StudioFocusDropOverlayView {
        anchors.fill: parent
        z: 25
        enabled: false
        viewModel: root.viewModel
        bridge: root.viewModel.focusBridge
    }

    // F6 and Shift+F6 go round the sidebar, the tab's content and the inspector.
    PelkFocusRegions {
        id: regions
        regions: [sidebar, content, drawerLoader]
    }
    Shortcut {
        sequence: "F6"
        onActivated: regions.next(true)
    }
    Shortcut {
        sequence: "Shift+F6"
        onActivated: regions.next(false)
    }

    // The keyboard focus ring of every control in this window.
    PelkFocusRing {}
}
