import QtQuick
import QtQuick.Templates as T
import PelkKit.UI

// One click opens the maker's feedback page in the browser: a small outlined
// capsule with the symbol only, or the labelled glass pill.
Item {
    id: root
    property string appName
    property string shortVersion
    property string kind: "feature"
    property string language: "en"
    // "compactIcon" or "labeledPill".
    property string buttonStyle: "compactIcon"
    // A text overrides the site's address; left undefined, the usual resolution applies.
    property var baseURL

    readonly property alias presenter: presenter
    readonly property Item control: presenter.showsTitle ? pill : compact

    implicitWidth: control.implicitWidth
    implicitHeight: control.implicitHeight
    LayoutMirroring.enabled: presenter.rightToLeft
    LayoutMirroring.childrenInherit: true

    PelkFeedbackButtonPresenter {
        id: presenter
        appName: root.appName
        shortVersion: root.shortVersion
        kind: root.kind
        language: root.language
        buttonStyle: root.buttonStyle
        baseURL: root.baseURL
    }

    T.AbstractButton {
        id: compact
        objectName: "feedbackCompactButton"
        visible: !presenter.showsTitle
        anchors.centerIn: parent
        leftPadding: 6.5
        rightPadding: 6.5
        topPadding: 3
        bottomPadding: 3
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        hoverEnabled: true
        opacity: down ? 0.78 : 1
        Accessible.name: presenter.accessibleName
        contentItem: PelkSymbol {
            name: presenter.symbolName
            size: 10
            color: PelkGlassTokens.textSecondary
        }
        background: PelkRoundedBox {
            radius: height / 2
            color: compact.hovered ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2
            border.width: 1
            border.color: PelkGlassTokens.borderSubtle
        }
        PelkHelpTip {
            visible: compact.hovered
            text: presenter.tooltip
        }
        onClicked: presenter.activate()
    }

    PelkGlassButton {
        id: pill
        objectName: "feedbackPillButton"
        visible: presenter.showsTitle
        anchors.centerIn: parent
        isActive: false
        labelFont: PelkTypography.font(PelkTypography.Caption, PelkTypography.Medium)
        symbol: presenter.symbolName
        text: presenter.title
        hoverEnabled: true
        Accessible.name: presenter.title
        Accessible.description: presenter.tooltip
        PelkHelpTip {
            visible: pill.hovered
            text: presenter.tooltip
        }
        onClicked: presenter.activate()
    }
}
