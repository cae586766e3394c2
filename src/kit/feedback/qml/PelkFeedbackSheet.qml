import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI

// The in-app feedback composer: a header, then the form or the receipt card,
// over the product ground. Every text, state and colour comes from the sheet
// state; this file only lays them out. Texts name their alignment so that a
// right-to-left layout mirrors it to the leading edge.
Item {
    id: root
    required property PelkFeedbackSheetState sheet
    readonly property var texts: sheet.texts
    // Hosts keep the window at least this big.
    readonly property size minimumSize: Qt.size(560, 540)

    implicitWidth: 600
    implicitHeight: 760
    LayoutMirroring.enabled: sheet.rightToLeft
    LayoutMirroring.childrenInherit: true

    PelkFeedbackThumbnailHost {}

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.sheet.canClose
        onActivated: root.sheet.close()
    }

    PelkGroundBackground {
        anchors.fill: parent
        productPalette: root.sheet.productPalette
    }

    Flickable {
        id: scroller
        objectName: "feedbackScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 2 * page.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: PelkFeedbackScrollBar {}

        ColumnLayout {
            id: page
            readonly property real margin: 20
            x: margin
            y: margin
            width: scroller.width - 2 * margin
            spacing: 16

            // Header: the mark, the title and subtitle, the close button.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PelkBrandMark {
                    objectName: "feedbackBrandMark"
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    size: 28
                    style: root.sheet.brandMarkStyle
                    app: root.sheet.brandMarkApp
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Text {
                        objectName: "feedbackTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.texts.headerTitle
                        color: PelkGlassTokens.textPrimary
                        font: PelkTypography.sized(16, PelkTypography.Bold)
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.sheet.subtitle
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.font(PelkTypography.Caption)
                        lineHeight: 1.15
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                }
                PelkFeedbackIconButton {
                    objectName: "feedbackCloseButton"
                    Layout.alignment: Qt.AlignTop
                    visible: root.sheet.canClose
                    symbol: "xmark.circle.fill"
                    symbolSize: 18
                    tint: PelkGlassTokens.textSecondary
                    Accessible.name: root.texts.closeButton
                    onClicked: root.sheet.close()
                }
            }

            // Receipt card, in place of the form once the note is sent.
            PelkGlassCard {
                objectName: "feedbackReceiptCard"
                Layout.fillWidth: true
                visible: root.sheet.hasReceipt
                padding: 20
                cornerRadius: 14
                ColumnLayout {
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        PelkSymbol { name: "checkmark.seal.fill"; size: 22; color: PelkGlassTokens.success }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: root.texts.receiptTitle
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.font(PelkTypography.Headline)
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.sheet.receiptMessage
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.font(PelkTypography.Callout)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        PelkRoundedBox {
                            Layout.maximumWidth: parent.width
                            implicitWidth: reference.implicitWidth + 20
                            implicitHeight: reference.implicitHeight + 10
                            radius: 8
                            color: PelkGlassTokens.surface2
                            Text {
                                id: reference
                                objectName: "feedbackReference"
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.width - 20)
                                text: root.sheet.referenceLine
                                color: PelkGlassTokens.textPrimary
                                font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Bold, PelkTypography.Monospaced)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                        }
                        Text {
                            objectName: "feedbackAttachmentsLine"
                            visible: root.sheet.showsAttachmentsLine
                            text: root.sheet.attachmentsLine
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.font(PelkTypography.Caption)
                            textFormat: Text.PlainText
                        }
                        Item { Layout.fillWidth: true }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        PelkGlassButton {
                            objectName: "feedbackSendAnother"
                            text: root.texts.resetButton
                            labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                            onClicked: root.sheet.sendAnother()
                        }
                        Item { Layout.fillWidth: true }
                        PelkFeedbackAccentButton {
                            objectName: "feedbackDone"
                            visible: root.sheet.canClose
                            accent: root.sheet.accentColor
                            textColor: root.sheet.accentTextColor
                            text: root.texts.doneButton
                            onClicked: root.sheet.close()
                        }
                    }
                }
            }

            // The form.
            ColumnLayout {
                objectName: "feedbackForm"
                Layout.fillWidth: true
                visible: !root.sheet.hasReceipt
                spacing: 14

                // What the note is about.
                PelkGlassCard {
                    Layout.fillWidth: true
                    padding: 14
                    cornerRadius: 14
                    ColumnLayout {
                        spacing: 10
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: root.texts.kindSectionTitle
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Semibold)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        GridLayout {
                            Layout.fillWidth: true
                            columns: 2
                            rowSpacing: 8
                            columnSpacing: 8
                            Repeater {
                                model: root.sheet.kinds
                                delegate: T.AbstractButton {
                                    id: chip
                                    required property string kindId
                                    required property string title
                                    required property string symbolName
                                    required property bool selected
                                    required property color symbolColor
                                    required property color fillColor
                                    required property color strokeColor
                                    required property int titleWeight
                                    objectName: "feedbackKind-" + kindId
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 10
                                    leftPadding: 10
                                    rightPadding: 10
                                    topPadding: 8
                                    bottomPadding: 8
                                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                                    hoverEnabled: true
                                    checkable: false
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.checked: selected
                                    Accessible.name: title
                                    contentItem: RowLayout {
                                        spacing: 8
                                        PelkSymbol { name: chip.symbolName; size: 13; color: chip.symbolColor }
                                        Text {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: chip.title
                                            color: PelkGlassTokens.textPrimary
                                            font: PelkTypography.font(PelkTypography.Caption, chip.titleWeight)
                                            elide: Text.ElideRight
                                            textFormat: Text.PlainText
                                        }
                                    }
                                    background: PelkRoundedBox {
                                        radius: 10
                                        color: chip.fillColor
                                        border.width: 1
                                        border.color: chip.strokeColor
                                        opacity: chip.down ? 0.8 : 1
                                    }
                                    onClicked: root.sheet.kind = kindId
                                }
                            }
                        }
                    }
                }

                // Who is writing and what about.
                PelkGlassCard {
                    Layout.fillWidth: true
                    padding: 14
                    cornerRadius: 14
                    ColumnLayout {
                        spacing: 12
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            PelkFeedbackField {
                                objectName: "feedbackEmail"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 10
                                label: root.texts.emailLabel
                                placeholder: root.texts.emailPlaceholder
                                value: root.sheet.email
                                onEdited: text => root.sheet.email = text
                            }
                            PelkFeedbackField {
                                objectName: "feedbackName"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 10
                                label: root.texts.nameLabel
                                placeholder: root.texts.namePlaceholder
                                value: root.sheet.senderName
                                onEdited: text => root.sheet.senderName = text
                            }
                        }
                        PelkFeedbackField {
                            objectName: "feedbackSubject"
                            Layout.fillWidth: true
                            label: root.texts.titleLabel
                            placeholder: root.texts.titlePlaceholder
                            value: root.sheet.subject
                            onEdited: text => root.sheet.subject = text
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: root.texts.detailsLabel
                                color: PelkGlassTokens.textSecondary
                                font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Semibold)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                            PelkRoundedBox {
                                Layout.fillWidth: true
                                Layout.preferredHeight: Math.max(105, details.implicitHeight + 12)
                                radius: 8
                                color: PelkGlassTokens.surface1
                                border.width: 1
                                border.color: details.activeFocus ? PelkGlassTokens.borderStrong : PelkGlassTokens.borderSubtle
                                T.TextArea {
                                    id: details
                                    objectName: "feedbackDetails"
                                    anchors.fill: parent
                                    anchors.margins: 6
                                    padding: 0
                                    text: root.sheet.message
                                    onTextChanged: if (text !== root.sheet.message) root.sheet.message = text
                                    color: PelkGlassTokens.textPrimary
                                    selectionColor: PelkGlassTokens.borderStrong
                                    selectedTextColor: PelkGlassTokens.textPrimary
                                    font: PelkTypography.sized(13)
                                    wrapMode: TextEdit.Wrap
                                    textFormat: TextEdit.PlainText
                                    selectByMouse: true
                                    Accessible.name: root.texts.detailsLabel
                                }
                            }
                        }
                    }
                }

                // Screenshots.
                PelkGlassCard {
                    Layout.fillWidth: true
                    padding: 14
                    cornerRadius: 14
                    ColumnLayout {
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            PelkSymbol {
                                name: "photo.on.rectangle.angled"
                                size: PelkTypography.px(10)
                                color: PelkGlassTokens.textPrimary
                            }
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: root.texts.screenshotSectionTitle
                                color: PelkGlassTokens.textPrimary
                                font: PelkTypography.font(PelkTypography.Caption, PelkTypography.Semibold)
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                            }
                            PelkGlassButton {
                                objectName: "feedbackPaste"
                                symbol: "doc.on.clipboard"
                                text: root.texts.pasteButton
                                labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                                onClicked: root.sheet.pasteFromClipboard()
                            }
                            PelkGlassButton {
                                objectName: "feedbackChoose"
                                symbol: "plus.circle"
                                text: root.texts.chooseButton
                                labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                                onClicked: root.sheet.pickScreenshotsFromDisk()
                            }
                        }
                        Text {
                            objectName: "feedbackHint"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            visible: root.sheet.showsStatusHint
                            text: root.sheet.statusHint
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.font(PelkTypography.Caption2)
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                        }
                        Flickable {
                            objectName: "feedbackStrip"
                            Layout.fillWidth: true
                            Layout.preferredHeight: strip.height
                            visible: root.sheet.showsStrip
                            contentWidth: strip.width
                            contentHeight: strip.height
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            Row {
                                id: strip
                                spacing: 10
                                Repeater {
                                    model: root.sheet.screenshots
                                    delegate: PelkFeedbackTile {
                                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                        removeText: root.texts.removeButton
                                        onRemove: id => root.sheet.removeScreenshot(id)
                                    }
                                }
                            }
                        }
                    }
                }

                // Why the last action failed.
                PelkRoundedBox {
                    objectName: "feedbackErrorBanner"
                    Layout.fillWidth: true
                    visible: root.sheet.showsError
                    implicitHeight: bannerRow.implicitHeight + 20
                    radius: 10
                    color: root.sheet.errorFill
                    RowLayout {
                        id: bannerRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        PelkSymbol {
                            Layout.alignment: Qt.AlignVCenter
                            name: "exclamationmark.triangle.fill"
                            size: 12
                            color: PelkGlassTokens.warning
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: root.sheet.errorMessage
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.font(PelkTypography.Caption)
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                    }
                }

                // The page in the browser, the version, and sending.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    PelkGlassButton {
                        objectName: "feedbackOpenInBrowser"
                        symbol: "safari"
                        text: root.texts.webPageButton
                        labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
                        onClicked: root.sheet.openInBrowser()
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        Layout.maximumWidth: implicitWidth
                        text: root.sheet.versionLine
                        color: PelkGlassTokens.textMuted
                        font: PelkTypography.font(PelkTypography.Caption2, PelkTypography.StyleDefault, PelkTypography.Monospaced)
                        elide: Text.ElideMiddle
                        textFormat: Text.PlainText
                    }
                    PelkFeedbackAccentButton {
                        objectName: "feedbackSendButton"
                        accent: root.sheet.accentColor
                        textColor: root.sheet.accentTextColor
                        enabled: !root.sheet.isSubmitting
                        busy: root.sheet.isSubmitting
                        text: root.sheet.sendButtonText
                        onClicked: root.sheet.submitFeedback()
                    }
                }
            }
        }
    }
}
