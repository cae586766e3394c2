import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import PelkKit.UI
import PelkTask.Views

// The settings tab: the focus bridge, workday planning, the built-in sound,
// general and language, the command-line companion, then version and logs.
// Layout only; every value and text comes from TaskSettingsAndBridgePresenter
// and every control writes through it.
Item {
    id: root
    required property TaskStudioViewModel viewModel
    property color accent
    property color focusAccent

    TaskSettingsAndBridgePresenter {
        id: tab
        objectName: "settingsPresenter"
        viewModel: root.viewModel
    }

    // A card's heading: an optional symbol, then the title. A layout, not a
    // plain row, so the heading takes its own height in the card (a row with
    // centred children measured none and let the title ride over the next line).
    component CardTitle: RowLayout {
        id: cardTitle
        property string symbol
        property string text
        property real points: 15
        spacing: 7
        PelkSymbol {
            Layout.alignment: Qt.AlignVCenter
            visible: cardTitle.symbol !== ""
            name: cardTitle.symbol
            size: cardTitle.points
            color: PelkGlassTokens.white
        }
        PelkText {
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: cardTitle.text
            color: PelkGlassTokens.white
            font: PelkTypography.sized(cardTitle.points, PelkTypography.Bold)
            textFormat: Text.PlainText
        }
    }

    // An on/off row: the label, then the switch at the trailing edge. It
    // writes on toggled and then shows the presenter's value again, so a
    // refused change springs back.
    component SettingSwitch: T.Switch {
        id: toggle
        property bool stored
        signal switched(bool on)
        Layout.fillWidth: true
        checked: stored
        // Reported last: the change may rebuild the rows the switch sits in.
        onToggled: {
            const on = checked
            checked = Qt.binding(() => toggle.stored)
            toggle.switched(on)
        }
        spacing: 12
        implicitHeight: Math.max(labelText.implicitHeight, track.implicitHeight)
        indicator: PelkRoundedBox {
            id: track
            x: toggle.width - width
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 34
            implicitHeight: 20
            radius: 10
            color: toggle.checked ? root.accent : PelkGlassTokens.surface3
            border.width: 1
            border.color: toggle.checked ? root.accent : PelkGlassTokens.borderStrong
            PelkRoundedBox {
                x: toggle.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                color: PelkGlassTokens.white
                Behavior on x {
                    NumberAnimation { duration: 120; easing.type: Easing.InOutQuad }
                }
            }
        }
        contentItem: PelkText {
            id: labelText
            rightPadding: track.width + toggle.spacing
            text: toggle.text
            color: PelkGlassTokens.textPrimary
            font: PelkTypography.sized(12.5)
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
    }

    component StepButton: T.AbstractButton {
        id: stepButton
        implicitWidth: 24
        implicitHeight: 22
        opacity: enabled ? 1 : 0.35
        contentItem: PelkText {
            text: stepButton.text
            color: PelkGlassTokens.white
            font: PelkTypography.sized(13, PelkTypography.Bold)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
        background: PelkRoundedBox {
            radius: 6
            color: stepButton.down ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2
            border.width: 1
            border.color: PelkGlassTokens.borderSubtle
        }
    }

    component Badge: PelkRoundedBox {
        id: badge
        property string text
        property color textColor
        property real points: 10
        property int weight: PelkTypography.Bold
        property real horizontalPadding: 8
        implicitWidth: badgeText.implicitWidth + 2 * horizontalPadding
        implicitHeight: badgeText.implicitHeight + 6
        radius: height / 2
        PelkText {
            id: badgeText
            anchors.centerIn: parent
            text: badge.text
            color: badge.textColor
            font: PelkTypography.sized(badge.points, badge.weight, PelkTypography.Monospaced)
            textFormat: Text.PlainText
        }
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.implicitHeight + 44
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: StudioScrollBar {}

        ColumnLayout {
            id: column
            x: 22
            y: 22
            width: page.width - 44
            spacing: 18

            // The bridge to the focus application.
            PelkGlassCard {
                Layout.fillWidth: true
                padding: 18
                cornerRadius: 16
                ColumnLayout {
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        CardTitle {
                            Layout.fillWidth: true
                            symbol: "link.circle.fill"
                            text: tab.bridgeTitle
                        }
                        Badge {
                            objectName: "bridgeBadge"
                            text: tab.badgeText
                            textColor: tab.badgeColor
                            color: tab.badgeFill
                            weight: PelkTypography.Black
                            horizontalPadding: 9
                        }
                    }
                    Repeater {
                        model: tab.bridgeSwitches
                        delegate: SettingSwitch {
                            required property string key
                            required property string label
                            required property bool isOn
                            objectName: "switch-" + key
                            text: label
                            stored: isOn
                            onSwitched: on => tab.setSwitch(key, on)
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10
                        PelkPrimaryButton {
                            objectName: "syncRulesButton"
                            symbol: "arrow.triangle.2.circlepath"
                            text: tab.syncLabel
                            onClicked: tab.syncProjects()
                        }
                        PelkGlassButton {
                            objectName: "miniHUDButton"
                            visible: tab.siblingButtonsVisible
                            symbol: "rectangle.compress.vertical"
                            text: tab.miniHUDLabel
                            onClicked: tab.openMiniHUD()
                        }
                        PelkGlassButton {
                            objectName: "fullStudioButton"
                            visible: tab.siblingButtonsVisible
                            symbol: "arrow.up.right.square"
                            text: tab.fullStudioLabel
                            onClicked: tab.openFullStudio()
                        }
                    }
                }
            }

            // Workday and planning.
            PelkGlassCard {
                Layout.fillWidth: true
                padding: 18
                cornerRadius: 16
                ColumnLayout {
                    spacing: 12
                    CardTitle {
                        objectName: "workdayTitle"
                        text: tab.workdayTitle
                    }
                    Repeater {
                        model: tab.steppers
                        delegate: RowLayout {
                            id: stepperRow
                            required property string key
                            required property string label
                            required property string valueText
                            required property bool canIncrease
                            required property bool canDecrease
                            required property string decreaseName
                            required property string increaseName
                            objectName: "stepper-" + key
                            Layout.fillWidth: true
                            spacing: 8
                            PelkText {
                                Layout.fillWidth: true
                                text: stepperRow.label
                                color: PelkGlassTokens.textPrimary
                                font: PelkTypography.sized(12.5)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                            PelkText {
                                objectName: "value-" + stepperRow.key
                                text: stepperRow.valueText
                                color: PelkGlassTokens.white
                                font: PelkTypography.sized(12.5, PelkTypography.Semibold, PelkTypography.Monospaced)
                                textFormat: Text.PlainText
                            }
                            Row {
                                spacing: 2
                                StepButton {
                                    objectName: "down-" + stepperRow.key
                                    text: "\u2212"
                                    Accessible.name: stepperRow.decreaseName
                                    enabled: stepperRow.canDecrease
                                    onClicked: tab.step(stepperRow.key, -1)
                                }
                                StepButton {
                                    objectName: "up-" + stepperRow.key
                                    text: "+"
                                    Accessible.name: stepperRow.increaseName
                                    enabled: stepperRow.canIncrease
                                    onClicked: tab.step(stepperRow.key, 1)
                                }
                            }
                        }
                    }
                    SettingSwitch {
                        objectName: "switch-autoCreateBreakBufferInTimebox"
                        text: tab.breakBufferLabel
                        stored: tab.breakBufferChecked
                        onSwitched: on => tab.setSwitch("autoCreateBreakBufferInTimebox", on)
                    }
                }
            }

            // The built-in ambient sound.
            PelkGlassCard {
                Layout.fillWidth: true
                padding: 18
                cornerRadius: 16
                ColumnLayout {
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        CardTitle {
                            Layout.fillWidth: true
                            symbol: "water.waves"
                            text: tab.ambientTitle
                            points: 14.5
                        }
                        PelkPrimaryButton {
                            objectName: "ambientPlayButton"
                            symbol: tab.playSymbol
                            text: tab.playLabel
                            onClicked: tab.toggleAmbient()
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: tab.profiles
                            delegate: PelkGlassButton {
                                required property string key
                                required property string label
                                required property bool active
                                objectName: "profile-" + key
                                text: label
                                isActive: active
                                // The reader hears the chosen sound as selected (PelkAccessibility).
                                readonly property bool selected: active
                                onClicked: tab.chooseProfile(key)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        PelkSymbol {
                            name: "speaker.fill"
                            size: 13
                            color: PelkGlassTokens.textSecondary
                        }
                        T.Slider {
                            id: volumeSlider
                            objectName: "volumeSlider"
                            Accessible.name: tab.controlNames.volume
                            Layout.fillWidth: true
                            from: tab.volumeMinimum
                            to: tab.volumeMaximum
                            value: tab.volume
                            onMoved: tab.moveVolume(value)
                            implicitHeight: 20
                            background: PelkRoundedBox {
                                x: volumeSlider.leftPadding
                                y: (volumeSlider.height - height) / 2
                                width: volumeSlider.availableWidth
                                height: 4
                                radius: 2
                                color: PelkGlassTokens.surface3
                                PelkRoundedBox {
                                    width: volumeSlider.visualPosition * parent.width
                                    height: parent.height
                                    radius: 2
                                    color: root.accent
                                }
                            }
                            handle: PelkRoundedBox {
                                x: volumeSlider.leftPadding + volumeSlider.visualPosition * (volumeSlider.availableWidth - width)
                                y: (volumeSlider.height - height) / 2
                                width: 16
                                height: 16
                                radius: 8
                                color: PelkGlassTokens.white
                                border.width: 1
                                border.color: root.accent
                            }
                        }
                        PelkText {
                            Layout.preferredWidth: 42
                            text: tab.volumeText
                            color: PelkGlassTokens.white
                            font: PelkTypography.sized(11.5, PelkTypography.Bold, PelkTypography.Monospaced)
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                        }
                    }
                }
            }

            // General and language.
            PelkGlassCard {
                Layout.fillWidth: true
                padding: 18
                cornerRadius: 16
                ColumnLayout {
                    spacing: 12
                    CardTitle {
                        objectName: "generalTitle"
                        text: tab.generalTitle
                    }
                    SettingSwitch {
                        objectName: "switch-launchAtLogin"
                        text: tab.launchAtLoginLabel
                        stored: tab.launchAtLogin
                        onSwitched: on => tab.setLaunchAtLogin(on)
                    }
                    SettingSwitch {
                        objectName: "switch-hideDockIcon"
                        text: tab.hideDockIconLabel
                        stored: tab.hideDockIcon
                        onSwitched: on => tab.setSwitch("hideDockIcon", on)
                    }
                    PelkText {
                        objectName: "trayNote"
                        Layout.fillWidth: true
                        visible: tab.showsTrayNote
                        text: tab.trayNote
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    PelkText {
                        objectName: "shortcutNote"
                        Layout.fillWidth: true
                        visible: tab.showsShortcutNote
                        text: tab.shortcutNote
                        color: PelkGlassTokens.textSecondary
                        font: PelkTypography.sized(11.5)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        PelkText {
                            Layout.fillWidth: true
                            text: tab.languageLabel
                            color: PelkGlassTokens.textPrimary
                            font: PelkTypography.sized(12.5)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        PelkLanguagePicker {
                            objectName: "languagePicker"
                            implicitWidth: contentItem.implicitWidth
                            implicitHeight: contentItem.implicitHeight
                            language: tab.language
                            showTitle: false
                            onLanguageSelected: code => tab.chooseLanguage(code)
                        }
                    }
                }
            }

            // The command-line companion.
            PelkGlassCard {
                Layout.fillWidth: true
                padding: 18
                cornerRadius: 16
                ColumnLayout {
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        CardTitle {
                            Layout.fillWidth: true
                            symbol: "terminal.fill"
                            text: tab.cliTitle
                            points: 14.5
                        }
                        Badge {
                            objectName: "cliBadge"
                            text: tab.cliBadgeText
                            textColor: tab.cliBadgeColor
                            color: tab.cliBadgeFill
                        }
                    }
                    PelkRoundedBox {
                        Layout.fillWidth: true
                        implicitHeight: examples.implicitHeight + 20
                        radius: 9
                        color: PelkGlassTokens.surface2
                        PelkText {
                            id: examples
                            x: 10
                            y: 10
                            width: parent.width - 20
                            text: tab.cliExamples
                            color: PelkGlassTokens.textSecondary
                            font: PelkTypography.sized(11, PelkTypography.Regular, PelkTypography.Monospaced)
                            wrapMode: Text.WrapAnywhere
                            textFormat: Text.PlainText
                        }
                    }
                }
            }

            PelkVersionAndLogsView {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                appName: tab.appName
                shortVersion: tab.shortVersion
                buildNumber: tab.buildNumber
                logDirectory: tab.logDirectory
                productPalette: "deepCobalt"
                language: root.viewModel.language
                closable: false
            }
        }
    }
}
