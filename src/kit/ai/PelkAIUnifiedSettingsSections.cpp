/*
 * Computes, on each read, the texts, flags, colours and tile lists that the AI settings card's
 * sections give to QML. The getters keep no copy of what they show: they ask the card for its
 * configuration, UI state, credits store and catalogue through m_card, so a new value reaches the
 * view only once `changed` makes its bindings read again. Wording goes through the card's t(),
 * English first and Turkish second. The UI state and the two stores are pointers tested before
 * use, so a section still answers while one is absent. The two list models are different: each is
 * created once with its section and reports its own rows.
 */
#include "ai/PelkAIUnifiedSettingsSections.h"

#include "ai/PelkAIUnifiedSettings.h"
#include "ai/PelkAIUnifiedSettingsPresenter.h"
#include "cloud/PelkAIModelCatalogStore.h"
#include "cloud/PelkCreditsAccountStore.h"

#include <QVariantMap>

namespace S = PelkAIUnifiedSettings;

// The base keeps only a reference to the card and sets no QObject parent, so the card must outlive
// the section and its creator must manage the section's lifetime. Nothing is read from the card
// here, which lets a section be built while the card is still being constructed. The model is a
// child of the section and is deleted with it, so the CONSTANT quickPicks pointer holds for the
// section's whole life.
PelkAIQuickPickSection::PelkAIQuickPickSection(const PelkAIUnifiedSettingsPresenter &card)
    : PelkAISettingsSection(card), m_quickPicks(new PelkAIQuickPickListModel(this))
{
}

// The row model is parented to the section for the same reason as the quick picks: QML reads the
// CONSTANT models pointer once and must be able to keep it. Replacing the object later would leave
// views on the old one, so change its contents instead.
PelkAIModelSection::PelkAIModelSection(const PelkAIUnifiedSettingsPresenter &card)
    : PelkAISettingsSection(card), m_models(new PelkAIModelRowListModel(this))
{
}

PelkAIOwnKeySection::PelkAIOwnKeySection(const PelkAIUnifiedSettingsPresenter &card)
    : PelkAISettingsSection(card)
{
}

PelkAIAdvancedSection::PelkAIAdvancedSection(const PelkAIUnifiedSettingsPresenter &card)
    : PelkAISettingsSection(card)
{
}

QString PelkAIQuickPickSection::quickPicksTitle() const
{
    return m_card.t(QStringLiteral("2. Quick Model Selection"), QStringLiteral("2. Hızlı Model Seçimi"));
}

QString PelkAIQuickPickSection::quickPicksSubtitle() const
{
    return m_card.t(QStringLiteral("Not sure which to pick? Auto selects the best model for each task."),
        QStringLiteral("Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."));
}

QString PelkAIQuickPickSection::activeBadgeText() const
{
    // The label is worked out from the card's rows and configuration rather than from
    // m_quickPicks, so the badge does not depend on which tiles are on show.
    return m_card.t(QStringLiteral("Active"), QStringLiteral("Aktif")) + QStringLiteral(": ")
        + S::activeLabel(m_card.allRows(), m_card.config());
}

QString PelkAIModelSection::allModelsTitle() const
{
    // The number is made into text once and joined into both languages before t() picks one; with
    // 42 rows the English title ends in "(42 models)" and the Turkish one in "(42 model)".
    const QString count = QString::number(m_card.allRows().size());
    return m_card.t(QStringLiteral("Browse & search all models (") + count + QStringLiteral(" models)"),
        QStringLiteral("Tüm modelleri gör ve ara (") + count + QStringLiteral(" model)"));
}

QString PelkAIModelSection::searchPlaceholder() const
{
    return m_card.t(QStringLiteral("Search models (ChatGPT, Claude, Gemini, free…)"),
        QStringLiteral("Model ara (ChatGPT, Claude, Gemini, ücretsiz…)"));
}

bool PelkAIModelSection::showsSearchClear() const
{
    // The query is not trimmed here, so one made of spaces alone still shows the clear button;
    // canSaveKey, in contrast, trims its input.
    return m_card.uiState() && !m_card.uiState()->searchQuery().isEmpty();
}

QVariantList PelkAIModelSection::categories() const
{
    const PelkLanguage language = m_card.effectiveLanguage();
    // Without a UI state a default-constructed category stands in for the selection, so the chips
    // can still be listed.
    const PelkAIModelFilterCategory selected
        = m_card.uiState() ? m_card.uiState()->selectedCategory() : PelkAIModelFilterCategory();
    QVariantList out;
    // The list is rebuilt whole on each read, in the order of allCases(). "raw" is the form that
    // setSelectedCategoryRaw takes back when a chip is chosen, while "title" follows the language
    // and must not be used as a key.
    for (const PelkAIModelFilterCategory category : PelkAIModelFilterCategory::allCases())
        out.append(QVariantMap { { QStringLiteral("raw"), category.rawValue() },
            { QStringLiteral("title"), category.title(language) }, { QStringLiteral("selected"), category == selected } });
    return out;
}

QString PelkAIModelSection::noModelsText() const
{
    return m_card.t(QStringLiteral("No models match this filter."), QStringLiteral("Bu filtreyle eşleşen model bulunamadı."));
}

QString PelkAIModelSection::recommendedChipText() const
{
    return m_card.t(QStringLiteral("Recommended"), QStringLiteral("Önerilen"));
}

QString PelkAIModelSection::readyChipText() const
{
    return S::readyText(m_card.effectiveLanguage());
}

QString PelkAIOwnKeySection::ownKeyTitle() const
{
    return m_card.t(QStringLiteral("Use my own API key / provider (Optional)"),
        QStringLiteral("Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"));
}

QString PelkAIOwnKeySection::ownKeyIntro() const
{
    return m_card.t(QStringLiteral("Choose whether to use QuespoOn Credits, your own API key, or local Ollama."),
        QStringLiteral("QuespoOn kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu seçebilirsiniz."));
}

bool PelkAIOwnKeySection::showsConnectPelkMind() const
{
    // The connect button depends on the card having an action to run, not on the chosen provider.
    return bool(m_card.hasConnectAction());
}

QString PelkAIOwnKeySection::connectPelkMindText() const
{
    return m_card.t(QStringLiteral("Connect PelkMind"), QStringLiteral("PelkMind Bağla"));
}

QVariantList PelkAIOwnKeySection::providerTiles() const
{
    // Builds one tile map. "selected" compares the tile's provider with the configured one, so at
    // most one of the three tiles is marked, and none if the configuration names another provider.
    // The symbol is read as Latin-1, so its name must stay within that character set.
    const auto tile = [this](PelkAIProvider provider, const QString &title, const QString &subtitle, const char *symbol) {
        return QVariantMap { { QStringLiteral("provider"), provider.rawValue() }, { QStringLiteral("title"), title },
            { QStringLiteral("subtitle"), subtitle }, { QStringLiteral("symbol"), QString::fromLatin1(symbol) },
            { QStringLiteral("selected"), m_card.config().provider == provider } };
    };
    // The order here is the order on screen. The credits tile shows the account portal's host as
    // its subtitle, which is the same in both languages.
    return { tile(PelkAIProvider::quespoOnCredits,
                 m_card.t(QStringLiteral("QuespoOn Credits"), QStringLiteral("QuespoOn Kredisi")),
                 PelkAIProvider::accountPortalHost(), "sparkles"),
        tile(PelkAIProvider::openAI, m_card.t(QStringLiteral("Own API Key"), QStringLiteral("Kendi Anahtarım")),
            m_card.t(QStringLiteral("OpenAI / Compatible"), QStringLiteral("OpenAI / Uyumlu")), "key.fill"),
        tile(PelkAIProvider::ollamaLocal, m_card.t(QStringLiteral("Local Ollama"), QStringLiteral("Yerel Ollama")),
            m_card.t(QStringLiteral("Free · Offline"), QStringLiteral("Ücretsiz · Çevrimdışı")), "desktopcomputer") };
}

bool PelkAIOwnKeySection::showsKeyBlock() const
{
    // This block and showsCreditsStatus test the same provider for different values, so they are
    // never both visible; with the local Ollama provider neither is.
    return m_card.config().provider == PelkAIProvider::openAI;
}

QString PelkAIOwnKeySection::keyLabel() const
{
    return m_card.t(QStringLiteral("API Key (keyring)"), QStringLiteral("API Anahtarı (anahtarlık)"));
}

QString PelkAIOwnKeySection::savedKeyLabel() const
{
    return m_card.t(QStringLiteral("Saved securely"), QStringLiteral("Güvenle kayıtlı"));
}

QString PelkAIOwnKeySection::keyPlaceholder() const
{
    // A saved key changes only the hint, and the key's own text is never put in the placeholder.
    // Without one, the hint is a prefix that needs no translation.
    if (m_card.hasSavedAPIKey())
        return m_card.t(QStringLiteral("Saved in keyring — enter a new key to replace…"),
            QStringLiteral("Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…"));
    return QStringLiteral("sk-…");
}

QString PelkAIOwnKeySection::saveKeyText() const
{
    return m_card.t(QStringLiteral("Save Key"), QStringLiteral("Kaydet"));
}

bool PelkAIOwnKeySection::canSaveKey() const
{
    // Spaces alone do not count as a key: "   " trims to nothing and keeps the button off. Only
    // the test trims; the typed text in the UI state stays as it was.
    return m_card.uiState() && !m_card.uiState()->apiKeyInput().trimmed().isEmpty();
}

QString PelkAIOwnKeySection::clearKeyText() const
{
    return m_card.t(QStringLiteral("Clear"), QStringLiteral("Temizle"));
}

bool PelkAIOwnKeySection::showsClearKey() const
{
    // Both are needed: a saved key to remove and a card action that removes it.
    return m_card.hasSavedAPIKey() && bool(m_card.hasClearAction());
}

QColor PelkAIOwnKeySection::keyFeedbackColor() const
{
    // The whole && test is the condition of the ?:, so a missing UI state gives the success
    // colour. So does a state without a message, because setApiKeyFeedback drops the failure flag
    // when there is no text.
    return m_card.tint(
        m_card.uiState() && m_card.uiState()->apiKeyFeedbackIsFailure() ? QStringLiteral("danger") : QStringLiteral("success"));
}

bool PelkAIOwnKeySection::showsCreditsStatus() const
{
    return m_card.config().provider == PelkAIProvider::quespoOnCredits;
}

QString PelkAIOwnKeySection::creditsStatusText() const
{
    // The text, symbol and tint getters repeat this same test, with a missing store counting as
    // signed out. Change the three together, or the icon and colour will contradict the sentence.
    if (m_card.creditsStore() && m_card.creditsStore()->isSignedIn())
        return m_card.t(QStringLiteral("Connected automatically with your QuespoOn account."),
            QStringLiteral("QuespoOn hesabınızla otomatik olarak çalışır."));
    return m_card.t(QStringLiteral("Sign in to QuespoOn above — no separate API key needed."),
        QStringLiteral("Yukarıdan QuespoOn hesabınıza giriş yapın — ayrıca API anahtarı gerekmez."));
}

QString PelkAIOwnKeySection::creditsStatusSymbol() const
{
    return m_card.creditsStore() && m_card.creditsStore()->isSignedIn() ? QStringLiteral("checkmark.seal.fill")
                                                                        : QStringLiteral("info.circle");
}

QColor PelkAIOwnKeySection::creditsStatusTint() const
{
    // The signed-out case takes the accent colour, so the line reads as a hint to sign in and not
    // as an error.
    return m_card.creditsStore() && m_card.creditsStore()->isSignedIn() ? m_card.tint(QStringLiteral("success"))
                                                                        : m_card.accentColor();
}

QString PelkAIAdvancedSection::advancedTitle() const
{
    return m_card.t(QStringLiteral("Advanced settings (Catalog sync & manual endpoint)"),
        QStringLiteral("Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"));
}

QString PelkAIAdvancedSection::statusLine() const
{
    // Without a catalogue there is no version or local model count to report, so the line is empty
    // instead of showing zeros.
    if (!m_card.catalogStore())
        return {};
    // The total comes from the card's rows, while the local count comes from the catalogue store;
    // they are two separate figures passed side by side.
    return S::statusLine(m_card.catalogStore()->document().catalogVersion, m_card.allRows().size(),
        m_card.catalogStore()->discoveredLocalModels().size(), m_card.effectiveLanguage());
}

bool PelkAIAdvancedSection::isSyncing() const
{
    return m_card.catalogStore() && m_card.catalogStore()->isSyncing();
}

QString PelkAIAdvancedSection::updateText() const
{
    return m_card.t(QStringLiteral("Update Model List"), QStringLiteral("Model Listesini Güncelle"));
}

QString PelkAIAdvancedSection::manualHeading() const
{
    return m_card.t(QStringLiteral("Manual Endpoint & Model Override"), QStringLiteral("Manuel Uç Nokta & Model Ayarı"));
}

QString PelkAIAdvancedSection::endpointLabel() const
{
    return m_card.t(QStringLiteral("Endpoint"), QStringLiteral("Uç Nokta"));
}

QString PelkAIAdvancedSection::modelLabel() const
{
    return m_card.t(QStringLiteral("Model ID"), QStringLiteral("Model Kimliği"));
}

QString PelkAIAdvancedSection::endpointPlaceholder() const
{
    // The hint follows the configured provider, so choosing another tile changes it once `changed`
    // is announced. It is a display value only and writes nothing to the configuration.
    return m_card.config().provider.defaultEndpoint();
}

QString PelkAIAdvancedSection::modelPlaceholder() const
{
    return m_card.config().provider.defaultModel();
}
