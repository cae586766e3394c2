import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// A plain text field on a translucent rounded fill with a hairline border.
T.TextField {
    id: control
    readonly property var look: PelkComponentStyles.look(PelkComponentStyles.InputField, false, false)
    property real cornerRadius: look.cornerRadius

    property real horizontalPadding: look.horizontalPadding
    property real verticalPadding: look.verticalPadding

    leftPadding: horizontalPadding
    rightPadding: horizontalPadding
    topPadding: verticalPadding
    bottomPadding: verticalPadding
    implicitWidth: Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(contentHeight, placeholder.implicitHeight) + topPadding + bottomPadding
    color: look.foreground
    placeholderTextColor: PelkGlassTokens.textMuted
    selectionColor: PelkGlassTokens.borderStrong
    selectedTextColor: PelkGlassTokens.textPrimary
    font.family: PelkTypography.textFamily
    font.pixelSize: look.fontPixels
    font.weight: look.fontWeight
    verticalAlignment: TextInput.AlignVCenter
    // Named by its example text unless a view says otherwise.
    Accessible.role: Accessible.EditableText
    Accessible.name: control.placeholderText

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        visible: control.length === 0 && control.preeditText === ""
    }

    background: PelkRoundedBox {
        radius: control.cornerRadius
        color: control.look.fill
        border.width: 1
        border.color: control.look.border
    }
}
