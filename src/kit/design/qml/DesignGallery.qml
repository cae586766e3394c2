import QtQuick
import QtQuick.Layouts
import PelkKit.UI

// Every glass component in every state on the studio's ground, the brand
// marks, the nine grounds and the thirteen tokens: the design system at a glance.
Item {
    id: root
    property string productPalette: "deepCobalt"

    implicitWidth: 1320
    implicitHeight: content.implicitHeight + 56

    component SectionTitle: Text {
        color: PelkGlassTokens.textSecondary
        font: PelkTypography.font(PelkTypography.Headline)
        textFormat: Text.PlainText
    }
    component Caption: Text {
        color: PelkGlassTokens.textMuted
        font: PelkTypography.font(PelkTypography.Caption)
        textFormat: Text.PlainText
    }

    PelkGroundBackground {
        anchors.fill: parent
        productPalette: root.productPalette
    }

    Column {
        id: content
        x: 28
        y: 28
        width: parent.width - 56
        spacing: 22

        Row {
            spacing: 12
            PelkBrandMark { anchors.verticalCenter: parent.verticalCenter; size: 28; style: PelkBrandMark.CurrentApp }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: PelkI18n.t("Design System", "Tasarım Sistemi")
                color: PelkGlassTokens.textPrimary
                font: PelkTypography.font(PelkTypography.LargeTitle, PelkTypography.Bold)
                textFormat: Text.PlainText
            }
        }

        Row {
            spacing: 20

            PelkGlassCard {
                padding: 16
                cornerRadius: 14
                Column {
                    spacing: 12
                    SectionTitle { text: PelkI18n.t("Buttons", "Düğmeler") }
                    Row {
                        spacing: 10
                        PelkPrimaryButton { text: PelkI18n.t("Start Focus", "Odağı Başlat"); symbol: "play.fill" }
                        PelkPrimaryButton { text: PelkI18n.t("Pressed", "Basılı"); down: true }
                        PelkPrimaryButton { text: PelkI18n.t("Disabled", "Devre Dışı"); enabled: false }
                    }
                    Row {
                        spacing: 10
                        PelkGlassButton { text: PelkI18n.t("Daily Shutdown", "Gün Sonu Kapanışı"); symbol: "moon.stars.fill" }
                        PelkGlassButton { text: PelkI18n.t("Active", "Etkin"); isActive: true }
                        PelkGlassButton { text: PelkI18n.t("Pressed", "Basılı"); down: true }
                        PelkGlassButton { text: PelkI18n.t("Active, pressed", "Etkin, basılı"); isActive: true; down: true }
                        PelkGlassButton { symbol: "arrow.uturn.backward" }
                    }
                    SectionTitle { text: PelkI18n.t("Text fields", "Metin alanları") }
                    Row {
                        spacing: 10
                        PelkGlassTextField {
                            width: 220
                            placeholderText: PelkI18n.t("Search tasks, #projects, @tags...", "Görev, #proje, @etiket ara...")
                        }
                        PelkGlassTextField { width: 220; text: "Ship API cache #QuespoOn !1" }
                    }
                    SectionTitle { text: PelkI18n.t("Wrapping row", "Kayan satır") }
                    PelkGlassCard {
                        width: 300
                        padding: 10
                        cornerRadius: 12
                        PelkFlowLayout {
                            spacing: 7
                            lineSpacing: 7
                            PelkGlassButton { text: PelkI18n.t("Device Code", "Cihaz Koduyla Bağlan"); symbol: "qrcode" }
                            PelkGlassButton { text: PelkI18n.t("Paste Code", "Kodu Yapıştır"); symbol: "doc.on.clipboard" }
                            PelkGlassButton { text: PelkI18n.t("Refresh", "Yenile"); symbol: "arrow.clockwise" }
                            PelkGlassButton { text: PelkI18n.t("Open in Browser", "Tarayıcıda Aç"); symbol: "safari" }
                        }
                    }
                }
            }

            Column {
                spacing: 16
                PelkGlassCard {
                    padding: 16
                    cornerRadius: 14
                    Column {
                        spacing: 14
                        SectionTitle { text: PelkI18n.t("Toasts", "Bildirimler") }
                        PelkToastBanner { message: PelkI18n.t("Task captured", "Görev yakalandı") }
                        PelkToastBanner {
                            isError: true
                            message: PelkI18n.t("Could not write the workspace", "Çalışma alanı yazılamadı")
                        }
                    }
                }
                PelkGlassCard {
                    padding: 16
                    cornerRadius: 14
                    Column {
                        spacing: 12
                        SectionTitle { text: PelkI18n.t("Brand marks", "Marka işaretleri") }
                        // Marks of different sizes stand on one line, so their captions line up.
                        RowLayout {
                            spacing: 18
                            Repeater {
                                model: [17, 22, 28]
                                Column {
                                    Layout.alignment: Qt.AlignBottom
                                    spacing: 4
                                    PelkBrandMark { size: modelData; style: PelkBrandMark.App; app: "pelktask" }
                                    Caption { text: modelData }
                                }
                            }
                            Column {
                                Layout.alignment: Qt.AlignBottom
                                spacing: 4
                                PelkBrandMark { size: 28; style: PelkBrandMark.QuespoSuite }
                                Caption { text: PelkI18n.t("Suite", "Paket") }
                            }
                        }
                    }
                }
            }
        }

        SectionTitle { text: PelkI18n.t("Grounds and accents", "Zeminler ve vurgular") }
        Flow {
            width: parent.width
            spacing: 11
            Repeater {
                model: PelkPalettes.names
                Item {
                    width: 130
                    height: 92
                    PelkGroundBackground {
                        anchors.fill: parent
                        productPalette: modelData
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        radius: 0
                        border.width: 1
                        border.color: PelkGlassTokens.borderSubtle
                    }
                    PelkRoundedBox {
                        x: 10; y: 10
                        width: 22; height: 22; radius: 11
                        color: PelkPalettes.accent(modelData)
                    }
                    Text {
                        x: 10
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 8
                        text: modelData
                        color: PelkGlassTokens.textPrimary
                        font: PelkTypography.font(PelkTypography.Footnote, PelkTypography.Semibold)
                        textFormat: Text.PlainText
                    }
                }
            }
        }

        SectionTitle { text: PelkI18n.t("Glass tokens", "Cam belirteçleri") }
        Flow {
            width: parent.width
            spacing: 12
            Repeater {
                model: PelkGlassTokens.catalogue
                Column {
                    spacing: 5
                    PelkRoundedBox {
                        width: 84; height: 40; radius: 8
                        color: modelData.color
                        border.width: 1
                        border.color: PelkGlassTokens.borderSubtle
                    }
                    Caption { text: modelData.name; color: PelkGlassTokens.textSecondary }
                }
            }
        }
    }
}
