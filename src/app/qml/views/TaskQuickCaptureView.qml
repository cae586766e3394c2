import QtQuick
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The quick-capture panel's content: one natural-language line, live chips
// of how it reads, a start-focus switch, Cancel and Save. The panel builds a
// new one on every showing, so the line starts empty and the switch off.
FocusScope {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent: presenter.accent
    property color focusAccent: presenter.focusAccent
    readonly property alias field: field
    readonly property alias ui: presenter.ui
    readonly property alias presenter: presenter

    signal dismissRequested()

    implicitWidth: 620
    implicitHeight: 216

    TaskQuickCapturePresenter {
        id: presenter
        objectName: "quickCapturePresenter"
        viewModel: root.viewModel
        onDismissRequested: root.dismissRequested()
    }

    StudioGradientPanel {
        anchors.fill: parent
        radius: 18
        topColor: presenter.backgroundTop
        bottomColor: presenter.backgroundBottom
        borderColor: presenter.borderColor
        borderWidth: 1.4
    }

    Column {
        id: stack
        anchors.fill: parent
        anchors.margins: 18
        spacing: 12

        // Header.
        Item {
            width: stack.width
            height: 24
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                PelkBrandMark { anchors.verticalCenter: parent.verticalCenter; size: 22; style: PelkBrandMark.CurrentApp }
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: presenter.title
                    color: PelkGlassTokens.white
                    font: PelkTypography.sized(13.5, PelkTypography.Bold)
                    textFormat: Text.PlainText
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                PelkText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: presenter.hotKeyHint
                    color: PelkGlassTokens.textMuted
                    font: PelkTypography.sized(10, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
                T.AbstractButton {
                    objectName: "captureCloseButton"
                    Accessible.name: presenter.cancelLabel
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 18
                    implicitHeight: 18
                    focusPolicy: Qt.NoFocus
                    contentItem: PelkSymbol { name: "xmark.circle.fill"; size: 16; color: PelkGlassTokens.textMuted }
                    onClicked: presenter.dismiss()
                }
            }
        }

        // The capture line.
        T.TextField {
            id: field
            objectName: "captureField"
            Accessible.name: presenter.fieldName
            Accessible.description: presenter.placeholder
            width: stack.width
            focus: true
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            implicitHeight: contentHeight + topPadding + bottomPadding
            color: PelkGlassTokens.textPrimary
            selectionColor: PelkGlassTokens.borderStrong
            selectedTextColor: PelkGlassTokens.textPrimary
            placeholderTextColor: PelkGlassTokens.textMuted
            placeholderText: presenter.placeholder
            font: PelkTypography.sized(14.5, PelkTypography.Medium)
            verticalAlignment: TextInput.AlignVCenter
            text: presenter.ui.inputText
            onTextEdited: presenter.ui.inputText = text
            Keys.onReturnPressed: presenter.submit()
            Keys.onEnterPressed: presenter.submit()

            PelkText {
                x: field.leftPadding
                y: field.topPadding
                width: field.width - field.leftPadding - field.rightPadding
                height: field.height - field.topPadding - field.bottomPadding
                text: field.placeholderText
                font: field.font
                color: field.placeholderTextColor
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                visible: field.length === 0 && field.preeditText === ""
            }
            background: PelkRoundedBox {
                radius: 11
                color: PelkGlassTokens.surface2
                border.width: 1
                border.color: presenter.fieldBorderColor
            }
        }

        // How the line reads.
        ListView {
            objectName: "captureChips"
            width: stack.width
            height: 22
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            interactive: contentWidth > width
            boundsBehavior: Flickable.StopAtBounds
            model: presenter.chips
            delegate: PelkRoundedBox {
                required property string text
                required property color tint
                required property color fill
                implicitWidth: chipLabel.implicitWidth + 16
                implicitHeight: chipLabel.implicitHeight + 6
                radius: height / 2
                color: fill
                PelkText {
                    id: chipLabel
                    anchors.centerIn: parent
                    text: parent.text
                    color: parent.tint
                    font: PelkTypography.sized(10.5, PelkTypography.Bold, PelkTypography.Monospaced)
                    textFormat: Text.PlainText
                }
            }
        }

        // Switch and buttons.
        Item {
            width: stack.width
            height: Math.max(focusSwitch.implicitHeight, save.implicitHeight)
            T.Switch {
                id: focusSwitch
                objectName: "captureFocusSwitch"
                Accessible.name: presenter.switchLabel
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.TabFocus
                checked: presenter.ui.startFocusImmediately
                onToggled: presenter.ui.startFocusImmediately = checked
                implicitWidth: indicator.width + spacing + switchLabel.implicitWidth
                implicitHeight: Math.max(indicator.height, switchLabel.implicitHeight)
                spacing: 8
                indicator: PelkRoundedBox {
                    width: 30
                    height: 17
                    y: (focusSwitch.height - height) / 2
                    radius: height / 2
                    color: focusSwitch.checked ? presenter.focusAccent : PelkGlassTokens.surface3
                    border.width: 1
                    border.color: focusSwitch.checked ? presenter.focusAccent : PelkGlassTokens.borderStrong
                    PelkRoundedBox {
                        width: 13
                        height: 13
                        radius: 6.5
                        y: 2
                        x: focusSwitch.checked ? parent.width - width - 2 : 2
                        color: PelkGlassTokens.white
                        Behavior on x { NumberAnimation { duration: 120 } }
                    }
                }
                contentItem: PelkText {
                    id: switchLabel
                    leftPadding: focusSwitch.indicator.width + focusSwitch.spacing
                    text: presenter.switchLabel
                    color: PelkGlassTokens.textSecondary
                    font: PelkTypography.font(PelkTypography.Footnote)
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                PelkGlassButton {
                    objectName: "captureCancelButton"
                    text: presenter.cancelLabel
                    focusPolicy: Qt.TabFocus
                    onClicked: presenter.dismiss()
                }
                PelkPrimaryButton {
                    id: save
                    objectName: "captureSaveButton"
                    text: presenter.saveLabel
                    enabled: presenter.saveEnabled
                    focusPolicy: Qt.TabFocus
                    onClicked: presenter.submit()
                }
            }
        }
    }

    // The keyboard focus ring of every control in this window.
    PelkFocusRing {}
}
