import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The projects tab: the new-project form, the active projects, the sprint
// templates and the open tasks that wait on prerequisites. Layout only; the
// form and the presenter live and die with the tab. The page is one list of
// the dependency rows (there may be thousands), the three upper cards and
// the last card's title riding in its header, so only the rows on screen exist.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent
    property color focusAccent
    property var projectSwatches: []

    component CardTitle: RowLayout {
        property alias symbol: titleSymbol.name
        property alias text: titleText.text
        spacing: 8
        PelkSymbol {
            id: titleSymbol
            visible: name !== ""
            size: 14
            color: PelkGlassTokens.white
        }
        PelkText {
            id: titleText
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            color: PelkGlassTokens.white
            font: PelkTypography.sized(14.5, PelkTypography.Bold)
            // Two lines where the card is narrow (below the designed width).
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    component Tile: PelkRoundedBox {
        radius: 10
        color: PelkGlassTokens.surface2
    }

    TaskProjectsPresenter {
        id: projects
        objectName: "projectsPresenter"
        viewModel: root.viewModel
    }

    ListView {
        id: page
        objectName: "projectsPage"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: StudioScrollBar {}
        model: projects.dependencies
        spacing: 0
        cacheBuffer: 400

        // The dependency card behind its title, rows and bottom inset.
        PelkRoundedBox {
            parent: page.contentItem
            z: -1
            x: 20
            width: page.width - 40
            y: page.headerItem ? page.headerItem.y + page.headerItem.dependencyCardTop : 0
            height: (page.footerItem ? page.footerItem.y + 16 : y) - y
            radius: 16
            color: PelkGlassTokens.surface1
            border.width: 1
            border.color: PelkGlassTokens.borderSubtle
        }

        header: Item {
            readonly property real dependencyCardTop: upper.y + dependencyHead.y - 16
            width: page.width
            height: upper.y + upper.implicitHeight

            ColumnLayout {
                id: upper
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 18

                // New project.
                PelkGlassCard {
                    Layout.fillWidth: true
                    padding: 16
                    cornerRadius: 16
                    ColumnLayout {
                        id: form
                        // The form's rows fold by the room the page gives the card,
                        // never by their own laid-out widths: a row that refolds as
                        // its layout settles changes the page's height under the pointer.
                        readonly property real room: upper.width - 32
                        spacing: 12
                        // The title with the sync button beside it, or above it when narrow.
                        GridLayout {
                            Layout.fillWidth: true
                            columns: form.room >= formTitle.implicitWidth + syncButton.implicitWidth + columnSpacing ? 2 : 1
                            columnSpacing: 8
                            rowSpacing: 8
                            CardTitle {
                                id: formTitle
                                Layout.fillWidth: true
                                Layout.maximumWidth: form.width
                                symbol: "folder.badge.plus"
                                text: projects.formTitle
                            }
                            PelkGlassButton {
                                id: syncButton
                                objectName: "syncProjectsButton"
                                symbol: "arrow.triangle.2.circlepath"
                                text: projects.syncLabel
                                isActive: projects.syncActive
                                onClicked: projects.syncAll()
                            }
                        }
                        // The fields in one row, or two to a row when the card is
                        // narrow, or one when narrower still (the inspector open below
                        // the designed width); alike preferred widths share the room evenly.
                        GridLayout {
                            Layout.fillWidth: true
                            columns: form.room >= 620 ? 4 : (form.room >= 360 ? 2 : 1)
                            columnSpacing: 8
                            rowSpacing: 8
                            PelkGlassTextField {
                                objectName: "projectNameField"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 145
                                Layout.minimumWidth: 60
                                placeholderText: projects.namePlaceholder
                                text: projects.ui.name
                                onTextEdited: projects.ui.name = text
                                onAccepted: if (projects.createEnabled) projects.create()
                            }
                            PelkGlassTextField {
                                objectName: "projectBundleField"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 145
                                Layout.minimumWidth: 60
                                placeholderText: projects.bundlePlaceholder
                                text: projects.ui.bundleNeedle
                                onTextEdited: projects.ui.bundleNeedle = text
                            }
                            PelkGlassTextField {
                                objectName: "projectTitleField"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 145
                                Layout.minimumWidth: 60
                                placeholderText: projects.titlePlaceholder
                                text: projects.ui.titleNeedle
                                onTextEdited: projects.ui.titleNeedle = text
                            }
                            T.ComboBox {
                                id: category
                                objectName: "projectCategoryPicker"
                                PelkPickerKeys { picker: category }
                                Accessible.name: projects.pickerAccessibleName(projects.controlNames.category, displayText)
                                Layout.preferredWidth: 145
                                Layout.minimumWidth: 60
                                implicitHeight: 30
                                leftPadding: 10
                                rightPadding: 28
                                model: projects.categories
                                textRole: "label"
                                valueRole: "key"
                                currentIndex: projects.categoryIndex
                                // The presenter is told last: what it changes may
                                // rebuild the form this picker sits in.
                                onActivated: index => {
                                    const key = category.valueAt(index)
                                    const presenter = projects
                                    category.currentIndex = Qt.binding(() => projects.categoryIndex)
                                    presenter.chooseCategory(key)
                                }
                                contentItem: PelkText {
                                    text: category.displayText
                                    color: PelkGlassTokens.textPrimary
                                    font: PelkTypography.sized(12, PelkTypography.Medium)
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                indicator: PelkSymbol {
                                    x: category.width - width - 9
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.down"
                                    size: 12
                                    color: PelkGlassTokens.textSecondary
                                }
                                background: PelkRoundedBox {
                                    radius: 9
                                    color: category.down ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2
                                    border.width: 1
                                    border.color: category.activeFocus ? PelkGlassTokens.borderStrong : PelkGlassTokens.borderSubtle
                                }
                                delegate: T.ItemDelegate {
                                    required property var model
                                    required property int index
                                    width: ListView.view ? ListView.view.width : 0
                                    implicitHeight: 28
                                    leftPadding: 10
                                    highlighted: category.highlightedIndex === index
                                    Accessible.name: model.label
                                    hoverEnabled: categoryPointer.follows
                                    contentItem: PelkText {
                                        text: model.label
                                        color: PelkGlassTokens.textPrimary
                                        font: PelkTypography.sized(12, index === projects.categoryIndex
                                                                   ? PelkTypography.Bold : PelkTypography.Medium)
                                        verticalAlignment: Text.AlignVCenter
                                        textFormat: Text.PlainText
                                    }
                                    background: PelkRoundedBox {
                                        radius: 6
                                        color: PelkGlassTokens.highlightFill(parent.highlighted)
                                    }
                                }
                                popup: T.Popup {
                                    id: categoryList
                                    PelkPointerFollow {
                                        id: categoryPointer
                                        popup: categoryList
                                    }
                                    readonly property PelkPopupPlace place: PelkPopupPlace {
                                        popup: categoryList
                                        anchor: category
                                        naturalWidth: category.width
                                        naturalHeight: categoryList.contentItem.implicitHeight + categoryList.topPadding + categoryList.bottomPadding
                                        alignment: PelkPopupPlacement.AlignLeft
                                    }
                                    x: place.placed.x
                                    y: place.placed.y
                                    width: place.placed.width
                                    height: place.placed.height
                                    margins: PelkPopupPlacement.windowMargin
                                    padding: 4
                                    contentItem: ListView {
                                        clip: true
                                        implicitHeight: contentHeight
                                        model: category.popup.visible ? category.delegateModel : null
                                        currentIndex: category.highlightedIndex
                                        boundsBehavior: Flickable.StopAtBounds
                                    }
                                    background: PelkRoundedBox {
                                        radius: 9
                                        color: PelkGlassTokens.menuSurface
                                        border.width: 1
                                        border.color: PelkGlassTokens.borderStrong
                                    }
                                }
                            }
                        }
                        // Swatches, billing and the create button in one row, or
                        // the button on a row of its own when the card is narrow, each
                        // on its own row when narrower still.
                        GridLayout {
                            id: formActions
                            Layout.fillWidth: true
                            columns: form.room >= 560 ? 5 : (form.room >= 360 ? 3 : 1)
                            columnSpacing: 12
                            rowSpacing: 10
                            Row {
                                spacing: 6
                                Repeater {
                                    model: projects.swatches
                                    // A button, so that Tab reaches it and Space or
                                    // Enter chooses it.
                                    T.AbstractButton {
                                        id: swatch
                                        required property var model
                                        objectName: "swatch" + model.key
                                        width: 18
                                        height: 18
                                        focusPolicy: Qt.StrongFocus
                                        onClicked: projects.chooseSwatch(swatch.model.key)
                                        Accessible.name: swatch.model.name
                                        readonly property bool selected: swatch.model.selected
                                        background: PelkRoundedBox {
                                            radius: 9
                                            color: swatch.model.color
                                            PelkRoundedBox {
                                                anchors.fill: parent
                                                radius: 9
                                                color: PelkGlassTokens.clear
                                                border.width: 2.2
                                                border.color: PelkGlassTokens.white
                                                visible: swatch.model.selected
                                            }
                                        }
                                        HoverHandler {
                                            cursorShape: Qt.PointingHandCursor
                                        }
                                    }
                                }
                            }
                            T.Switch {
                                id: billable
                                objectName: "projectBillableToggle"
                                Accessible.name: projects.billableLabel
                                checked: projects.ui.isBillable
                                onToggled: projects.ui.isBillable = checked
                                spacing: 7
                                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                                implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight) + topPadding + bottomPadding
                                indicator: PelkRoundedBox {
                                    x: billable.leftPadding
                                    anchors.verticalCenter: parent.verticalCenter
                                    implicitWidth: 30
                                    implicitHeight: 17
                                    radius: 8.5
                                    color: billable.checked ? root.focusAccent : PelkGlassTokens.surface3
                                    border.width: 1
                                    border.color: PelkGlassTokens.borderSubtle
                                    PelkRoundedBox {
                                        x: billable.checked ? parent.width - width - 2 : 2
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 13
                                        height: 13
                                        radius: 6.5
                                        color: PelkGlassTokens.white
                                        Behavior on x {
                                            NumberAnimation { duration: 120 }
                                        }
                                    }
                                }
                                contentItem: PelkText {
                                    leftPadding: billable.indicator.width + billable.spacing
                                    text: projects.billableLabel
                                    color: PelkGlassTokens.textPrimary
                                    font: PelkTypography.sized(12, PelkTypography.Medium)
                                    verticalAlignment: Text.AlignVCenter
                                    textFormat: Text.PlainText
                                }
                            }
                            PelkGlassTextField {
                                objectName: "projectRateField"
                                Layout.preferredWidth: 68
                                enabled: projects.rateEnabled
                                opacity: enabled ? 1 : 0.45
                                placeholderText: projects.ratePlaceholder
                                text: projects.ui.hourlyRateText
                                onTextEdited: projects.ui.hourlyRateText = text
                            }
                            Item {
                                visible: formActions.columns === 5
                                Layout.fillWidth: true
                            }
                            PelkPrimaryButton {
                                objectName: "createProjectButton"
                                text: projects.createLabel
                                enabled: projects.createEnabled
                                onClicked: projects.create()
                            }
                        }
                    }
                }

                // Active projects.
                PelkGlassCard {
                    Layout.fillWidth: true
                    padding: 16
                    cornerRadius: 16
                    ColumnLayout {
                        spacing: 12
                        CardTitle {
                            Layout.fillWidth: true
                            text: projects.gridTitle
                        }
                        // Equal columns at least 270 wide, each cell placed by its
                        // index and snapped to whole pixels as a grid layout would.
                        // Not a layout: projects come and go, and Qt 6.4's layout
                        // can read a cell its Repeater has just dropped when the
                        // model changes during a layout pass.
                        Item {
                            id: grid
                            readonly property real spacing: 12
                            readonly property int columns: Math.max(1, Math.floor((width + spacing) / (270 + spacing)))
                            readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
                            Layout.fillWidth: true
                            implicitHeight: childrenRect.height
                            visible: projects.projects.count > 0
                            Repeater {
                                model: projects.projects
                                Tile {
                                    id: cell
                                    required property var model
                                    required property int index
                                    readonly property real cellLeft: (index % grid.columns) * (grid.cellWidth + grid.spacing)
                                    objectName: "projectCell-" + model.key
                                    x: Math.round(cellLeft)
                                    y: Math.floor(index / grid.columns) * (height + grid.spacing)
                                    width: Math.round(cellLeft + grid.cellWidth) - x
                                    height: cellColumn.implicitHeight + 24
                                    ColumnLayout {
                                        id: cellColumn
                                        x: 12
                                        y: 12
                                        width: parent.width - 24
                                        spacing: 8
                                        RowLayout {
                                            Layout.fillWidth: true
                                            PelkRoundedBox {
                                                width: 10
                                                height: 10
                                                radius: 5
                                                color: cell.model.color
                                            }
                                            PelkText {
                                                Layout.fillWidth: true
                                                text: cell.model.name
                                                color: PelkGlassTokens.white
                                                font: PelkTypography.sized(13.5, PelkTypography.Bold)
                                                elide: Text.ElideRight
                                                textFormat: Text.PlainText
                                            }
                                            PelkText {
                                                text: cell.model.countText
                                                color: cell.model.color
                                                font: PelkTypography.sized(11, PelkTypography.Bold, PelkTypography.Monospaced)
                                                textFormat: Text.PlainText
                                            }
                                            T.AbstractButton {
                                                id: archive
                                                objectName: "archiveProjectButton"
                                                implicitWidth: 20
                                                implicitHeight: 20
                                                onClicked: projects.archive(cell.model.key)
                                                Accessible.name: projects.archiveTooltip
                                                contentItem: PelkSymbol {
                                                    name: "archivebox"
                                                    size: 11
                                                    color: archive.hovered ? PelkGlassTokens.textPrimary : PelkGlassTokens.textMuted
                                                }
                                                StudioToolTip {
                                                    visible: archive.hovered
                                                    text: projects.archiveTooltip
                                                }
                                            }
                                        }
                                        PelkRoundedBox {
                                            Layout.fillWidth: true
                                            implicitHeight: 5
                                            radius: 2.5
                                            color: PelkGlassTokens.faded(PelkGlassTokens.white, 0.10)
                                            PelkRoundedBox {
                                                width: parent.width * cell.model.progress
                                                height: parent.height
                                                radius: 2.5
                                                color: cell.model.color
                                            }
                                        }
                                        RowLayout {
                                            Layout.fillWidth: true
                                            PelkText {
                                                Layout.fillWidth: true
                                                text: cell.model.effortText
                                                color: PelkGlassTokens.textSecondary
                                                font: PelkTypography.sized(10.5, PelkTypography.Regular, PelkTypography.Monospaced)
                                                elide: Text.ElideRight
                                                textFormat: Text.PlainText
                                            }
                                            PelkText {
                                                visible: cell.model.isBillable
                                                text: cell.model.amountText
                                                color: root.focusAccent
                                                font: PelkTypography.sized(11, PelkTypography.Bold, PelkTypography.Monospaced)
                                                textFormat: Text.PlainText
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // Sprint templates.
                PelkGlassCard {
                    Layout.fillWidth: true
                    padding: 16
                    cornerRadius: 16
                    ColumnLayout {
                        spacing: 10
                        CardTitle {
                            Layout.fillWidth: true
                            text: projects.templatesTitle
                        }
                        GridLayout {
                            Layout.fillWidth: true
                            columns: Math.max(1, Math.floor((width + columnSpacing) / (220 + columnSpacing)))
                            columnSpacing: 10
                            rowSpacing: 10
                            Repeater {
                                model: projects.templates
                                T.AbstractButton {
                                    id: templateButton
                                    required property var model
                                    objectName: "template_" + model.key
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    implicitHeight: templateRow.implicitHeight + 20
                                    onClicked: projects.applyTemplate(model.key)
                                    Accessible.name: model.title
                                    background: Tile {
                                        border.width: 1
                                        border.color: templateButton.hovered ? PelkGlassTokens.borderStrong : PelkGlassTokens.clear
                                    }
                                    contentItem: Item {
                                        RowLayout {
                                            id: templateRow
                                            x: 10
                                            y: 10
                                            width: parent.width - 20
                                            spacing: 10
                                            PelkSymbol {
                                                name: templateButton.model.symbol
                                                size: 14
                                                color: root.accent
                                            }
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 2
                                                PelkText {
                                                    Layout.fillWidth: true
                                                    text: templateButton.model.title
                                                    color: PelkGlassTokens.white
                                                    font: PelkTypography.sized(12, PelkTypography.Bold)
                                                    elide: Text.ElideRight
                                                    textFormat: Text.PlainText
                                                }
                                                PelkText {
                                                    Layout.fillWidth: true
                                                    text: templateButton.model.subtitle
                                                    color: PelkGlassTokens.textMuted
                                                    font: PelkTypography.sized(10)
                                                    elide: Text.ElideRight
                                                    textFormat: Text.PlainText
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // Dependency overview: its title here, its rows below.
                ColumnLayout {
                    id: dependencyHead
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 16
                    spacing: 10
                    CardTitle {
                        Layout.fillWidth: true
                        symbol: "point.3.connected.trianglepath.dotted"
                        text: projects.dependenciesTitle
                    }
                    PelkText {
                        Layout.fillWidth: true
                        visible: projects.dependencies.count === 0
                        text: projects.dependenciesEmptyText
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
            }
        }

        delegate: Item {
            id: dependency
            required property var model
            required property int index
            readonly property string title: model.title
            objectName: "dependencyRow" + index
            width: page.width
            height: 62
            Tile {
                x: 36
                y: 10
                width: parent.width - 72
                height: 52
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    PelkSymbol {
                        name: dependency.model.symbol
                        size: 13
                        color: dependency.model.symbolColor
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PelkText {
                            Layout.fillWidth: true
                            text: dependency.model.title
                            color: PelkGlassTokens.white
                            font: PelkTypography.sized(12.5, PelkTypography.Bold)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                        PelkText {
                            Layout.fillWidth: true
                            text: dependency.model.stateText
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(11)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }
                    PelkGlassButton {
                        text: projects.openLabel
                        onClicked: projects.openTask(dependency.model.key)
                    }
                }
            }
        }

        footer: Item {
            width: page.width
            height: 36
        }
    }
}
