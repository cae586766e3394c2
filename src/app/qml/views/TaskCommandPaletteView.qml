import QtQuick
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The command palette: a dimmed backdrop over the studio and a card with a
// search field and at most 16 ranked rows. Enter runs the top row (or
// creates a task from the query), a click runs any row, Escape, the backdrop
// and the ESC badge close it. No row is highlighted and no arrow key moves;
// Tab goes from the search field through the rows, each read with its
// subtitle, and Space or Enter runs the focused one. The shortcut badges are
// labels only. The search field has the keyboard while the palette is shown
// (a click on a row leaves it there); closing gives it back to where it was.
Item {
    id: root
    property TaskStudioViewModel viewModel
    property color accent: presenter.accent
    property color focusAccent: presenter.focusAccent

    signal dismiss()

    // The card holds the keyboard, its search field first: Tab goes round
    // the field and the rows.
    PelkOverlayFocus { target: body }

    TaskCommandPalettePresenter {
        id: presenter
        objectName: "palettePresenter"
        viewModel: root.viewModel
        onDismissRequested: root.dismiss()
    }

    // Backdrop: any click outside the card closes.
    Rectangle {
        objectName: "paletteBackdrop"
        anchors.fill: parent
        color: presenter.backdropColor
        MouseArea {
            anchors.fill: parent
            onClicked: presenter.dismiss()
        }
    }

    Item {
        id: card
        objectName: "paletteCard"
        width: 580
        height: body.height
        anchors.centerIn: parent

        // Clicks on the card never reach the backdrop.
        MouseArea { anchors.fill: parent }

        // The shadow: black 0.45, blurred 24, 12 down.
        PelkSoftShadow {
            x: -24
            y: -24 + 12
            width: card.width + 48
            height: card.height + 48
            cornerRadius: 18
            blurRadius: 24
            color: presenter.shadowColor
        }

        StudioGradientPanel {
            anchors.fill: parent
            radius: 18
            topColor: presenter.cardTop
            bottomColor: presenter.cardBottom
            borderColor: presenter.cardBorder
            borderWidth: 1.3
        }

        FocusScope {
            id: body
            width: parent.width
            height: column.height
            Keys.onEscapePressed: presenter.dismiss()

            Column {
                id: column
                width: parent.width

                // Header: symbol, search field, ESC badge.
                Item {
                    width: column.width
                    height: Math.max(search.implicitHeight, 20) + 28
                    PelkSymbol {
                        id: headerSymbol
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: "command.circle.fill"
                        size: 18
                        color: presenter.accent
                    }
                    T.TextField {
                        id: search
                        objectName: "paletteSearchField"
                        focus: true
                        Accessible.name: presenter.placeholder
                        anchors.left: headerSymbol.right
                        anchors.leftMargin: 10
                        anchors.right: escBadge.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        implicitHeight: contentHeight
                        color: PelkGlassTokens.white
                        selectionColor: PelkGlassTokens.borderStrong
                        selectedTextColor: PelkGlassTokens.white
                        placeholderTextColor: PelkGlassTokens.textMuted
                        placeholderText: presenter.placeholder
                        font: PelkTypography.sized(15, PelkTypography.Medium)
                        verticalAlignment: TextInput.AlignVCenter
                        text: presenter.ui.query
                        onTextEdited: presenter.ui.query = text
                        Keys.onReturnPressed: presenter.submit()
                        Keys.onEnterPressed: presenter.submit()
                        PelkText {
                            anchors.fill: parent
                            text: search.placeholderText
                            font: search.font
                            color: search.placeholderTextColor
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            visible: search.length === 0 && search.preeditText === ""
                        }
                    }
                    PelkRoundedBox {
                        id: escBadge
                        objectName: "paletteEscBadge"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: escText.implicitWidth + 12
                        height: escText.implicitHeight + 6
                        radius: 5
                        color: PelkGlassTokens.surface2
                        PelkText {
                            id: escText
                            anchors.centerIn: parent
                            text: presenter.escLabel
                            color: PelkGlassTokens.textMuted
                            font: PelkTypography.sized(9.5, PelkTypography.Bold, PelkTypography.Monospaced)
                            textFormat: Text.PlainText
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: presenter.dismiss()
                        }
                    }
                }

                Rectangle {
                    width: column.width
                    height: 1
                    color: PelkGlassTokens.borderSubtle
                }

                // Quick-add row and ranked rows.
                Flickable {
                    id: scroller
                    objectName: "paletteScroller"
                    width: column.width
                    height: Math.min(360, rows.height + 24)
                    contentHeight: rows.height + 24
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    T.ScrollBar.vertical: StudioScrollBar {}

                    Column {
                        id: rows
                        x: 12
                        y: 12
                        width: scroller.width - 24
                        spacing: 4

                        T.AbstractButton {
                            objectName: "paletteQuickAddRow"
                            Accessible.name: presenter.quickAddText
                            visible: presenter.quickAddVisible
                            width: rows.width
                            focusPolicy: Qt.TabFocus
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 9
                            bottomPadding: 9
                            implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
                            onClicked: presenter.createFromQuery()
                            background: PelkRoundedBox { radius: 10; color: presenter.quickAddFill }
                            contentItem: Item {
                                implicitHeight: Math.max(quickText.implicitHeight, 16)
                                PelkSymbol {
                                    id: quickSymbol
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "plus.circle.fill"
                                    size: 14
                                    color: presenter.focusAccent
                                }
                                PelkText {
                                    id: quickText
                                    anchors.left: quickSymbol.right
                                    anchors.leftMargin: 10
                                    anchors.right: quickTag.left
                                    anchors.rightMargin: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: presenter.quickAddText
                                    color: PelkGlassTokens.white
                                    font: PelkTypography.sized(12.5, PelkTypography.Bold)
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                }
                                PelkText {
                                    id: quickTag
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: presenter.quickAddTag
                                    color: presenter.focusAccent
                                    font: PelkTypography.sized(10, PelkTypography.Regular, PelkTypography.Monospaced)
                                    textFormat: Text.PlainText
                                }
                            }
                        }

                        Repeater {
                            model: presenter.rows
                            delegate: T.AbstractButton {
                                id: row
                                required property string id
                                required property string title
                                required property string subtitle
                                required property string symbol
                                required property color tint
                                required property string shortcut
                                objectName: "paletteRow:" + id
                                Accessible.name: row.title
                                Accessible.description: row.subtitle
                                width: rows.width
                                focusPolicy: Qt.TabFocus
                                leftPadding: 12
                                rightPadding: 12
                                topPadding: 8
                                bottomPadding: 8
                                implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
                                onClicked: presenter.run(row.id)
                                background: PelkRoundedBox { radius: 9; color: PelkGlassTokens.surface1 }
                                contentItem: Item {
                                    implicitHeight: texts.implicitHeight
                                    PelkSymbol {
                                        id: rowSymbol
                                        width: 22
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: row.symbol
                                        size: 13
                                        color: row.tint
                                    }
                                    Column {
                                        id: texts
                                        anchors.left: rowSymbol.right
                                        anchors.leftMargin: 10
                                        anchors.right: badge.visible ? badge.left : parent.right
                                        anchors.rightMargin: badge.visible ? 10 : 0
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 1
                                        PelkText {
                                            width: texts.width
                                            text: row.title
                                            color: PelkGlassTokens.white
                                            font: PelkTypography.sized(12.5, PelkTypography.Semibold)
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            textFormat: Text.PlainText
                                        }
                                        PelkText {
                                            width: texts.width
                                            text: row.subtitle
                                            color: PelkGlassTokens.textMuted
                                            font: PelkTypography.sized(10.5)
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            textFormat: Text.PlainText
                                        }
                                    }
                                    PelkRoundedBox {
                                        id: badge
                                        visible: row.shortcut !== ""
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: badgeText.implicitWidth + 12
                                        height: badgeText.implicitHeight + 4
                                        radius: 5
                                        color: PelkGlassTokens.surface2
                                        PelkText {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            text: row.shortcut
                                            color: PelkGlassTokens.textSecondary
                                            font: PelkTypography.sized(10, PelkTypography.Bold, PelkTypography.Monospaced)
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
    }
}
