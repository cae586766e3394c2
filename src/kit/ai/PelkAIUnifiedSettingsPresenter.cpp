#include "ai/PelkAIUnifiedSettingsPresenter.h"

#include "ai/PelkCreditsColors.h"
#include "cloud/PelkAIModelCatalogStore.h"
#include "cloud/PelkCreditsAccountStore.h"
#include "localization/PelkLocalizationStore.h"

#include <QVariantMap>

namespace S = PelkAIUnifiedSettings;

PelkAIUnifiedSettingsPresenter::PelkAIUnifiedSettingsPresenter(QObject *parent)
    : QObject(parent),
      m_accentColor(PelkCreditsColors::color(QStringLiteral("accentCyan")).value_or(QColor())),
      m_config(PelkAIProvider::quespoOnCredits),
      m_models(new PelkAIModelRowListModel(this)),
      m_quickPicks(new PelkAIQuickPickListModel(this))
{
    m_rowsLanguage = effectiveLanguage();
}

PelkAIUnifiedSettingsPresenter::~PelkAIUnifiedSettingsPresenter() = default;

void PelkAIUnifiedSettingsPresenter::setUiState(PelkAIUnifiedSettingsUIState *state)
{
    if (state == m_uiState)
        return;
    if (m_uiState)
        disconnect(m_uiState, nullptr, this, nullptr);
    m_uiState = state;
    if (state) {
        connect(state, &PelkLanguageAwareUIState::languageRevisionChanged, this,
                &PelkAIUnifiedSettingsPresenter::languageMaybeChanged);
        // Only the query and the category run the filter again.
        connect(state, &PelkAIUnifiedSettingsUIState::searchQueryChanged, this, &PelkAIUnifiedSettingsPresenter::refilter);
        connect(state, &PelkAIUnifiedSettingsUIState::selectedCategoryChanged, this, &PelkAIUnifiedSettingsPresenter::refilter);
        for (auto signal : {&PelkAIUnifiedSettingsUIState::searchQueryChanged,
                            &PelkAIUnifiedSettingsUIState::selectedCategoryChanged,
                            &PelkAIUnifiedSettingsUIState::apiKeyInputChanged,
                            &PelkAIUnifiedSettingsUIState::apiKeyFeedbackChanged})
            connect(state, signal, this, &PelkAIUnifiedSettingsPresenter::changed);
    }
    refilter();
    Q_EMIT uiStateChanged();
    Q_EMIT changed();
}

void PelkAIUnifiedSettingsPresenter::setLanguageCode(const QString &code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    languageMaybeChanged();
    Q_EMIT changed();
}

PelkLanguage PelkAIUnifiedSettingsPresenter::effectiveLanguage() const
{
    if (const auto chosen = PelkLanguage::fromRaw(m_languageCode))
        return *chosen;
    return PelkLanguage::current();
}

void PelkAIUnifiedSettingsPresenter::languageMaybeChanged()
{
    const PelkLanguage language = effectiveLanguage();
    if (language != m_rowsLanguage) {
        m_rowsLanguage = language;
        // Rebuilding announces rowsChanged, which filters and presents anew.
        if (m_rows)
            m_rows->setLanguage(language);
        else
            presentQuickPicks();
    }
    Q_EMIT changed();
}

PelkCreditsAccountStore *PelkAIUnifiedSettingsPresenter::creditsStore() const
{
    return m_creditsStore;
}

QObject *PelkAIUnifiedSettingsPresenter::creditsStoreObject() const
{
    return m_creditsStore;
}

void PelkAIUnifiedSettingsPresenter::setCreditsStoreObject(QObject *store)
{
    setCreditsStore(qobject_cast<PelkCreditsAccountStore *>(store));
}

void PelkAIUnifiedSettingsPresenter::setCreditsStore(PelkCreditsAccountStore *store)
{
    if (store == m_creditsStore)
        return;
    if (m_creditsStore)
        disconnect(m_creditsStore, nullptr, this, nullptr);
    m_creditsStore = store;
    if (store)
        connect(store, &PelkCreditsAccountStore::isSignedInChanged, this, &PelkAIUnifiedSettingsPresenter::changed);
    Q_EMIT storesChanged();
    Q_EMIT changed();
}

PelkAIModelCatalogStore *PelkAIUnifiedSettingsPresenter::catalogStore() const
{
    return m_catalogStore;
}

QObject *PelkAIUnifiedSettingsPresenter::catalogStoreObject() const
{
    return m_catalogStore;
}

void PelkAIUnifiedSettingsPresenter::setCatalogStoreObject(QObject *store)
{
    setCatalogStore(qobject_cast<PelkAIModelCatalogStore *>(store));
}

void PelkAIUnifiedSettingsPresenter::setCatalogStore(PelkAIModelCatalogStore *store)
{
    if (store == m_catalogStore)
        return;
    if (m_catalogStore)
        disconnect(m_catalogStore, nullptr, this, nullptr);
    m_catalogStore = store;
    if (store)
        connect(store, &PelkAIModelCatalogStore::isSyncingChanged, this, &PelkAIUnifiedSettingsPresenter::changed);
    attachRows();
    Q_EMIT storesChanged();
}

void PelkAIUnifiedSettingsPresenter::setHostMemory(PelkUnifiedModelRows::HostMemory memory)
{
    m_hostMemory = std::move(memory);
    if (m_catalogStore)
        attachRows();
}

void PelkAIUnifiedSettingsPresenter::attachRows()
{
    m_rows.reset();
    if (m_catalogStore) {
        m_rows = std::make_unique<PelkUnifiedModelRows>(*m_catalogStore, m_rowsLanguage, m_hostMemory);
        connect(m_rows.get(), &PelkUnifiedModelRows::rowsChanged, this, [this] {
            refilter();
            presentQuickPicks();
            Q_EMIT changed();
        });
    }
    refilter();
    presentQuickPicks();
    Q_EMIT changed();
}

void PelkAIUnifiedSettingsPresenter::setAccentColor(const QColor &color)
{
    if (color == m_accentColor)
        return;
    m_accentColor = color;
    presentRows();
    presentQuickPicks();
    Q_EMIT changed();
}

void PelkAIUnifiedSettingsPresenter::setHasSavedAPIKey(bool value)
{
    if (value == m_hasSavedAPIKey)
        return;
    m_hasSavedAPIKey = value;
    Q_EMIT changed();
}

void PelkAIUnifiedSettingsPresenter::setOnClearAPIKey(ClearKey callback)
{
    m_onClearAPIKey = std::move(callback);
    Q_EMIT changed();
}

void PelkAIUnifiedSettingsPresenter::setOnConnectPelkMind(Action callback)
{
    m_onConnectPelkMind = std::move(callback);
    Q_EMIT changed();
}

void PelkAIUnifiedSettingsPresenter::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // A new appearance, or a hide, leaves the earlier chain behind.
    ++m_appearance;
    Q_EMIT shownChanged();
    if (shown)
        startAppearance();
}

void PelkAIUnifiedSettingsPresenter::startAppearance()
{
    const quint64 appearance = m_appearance;
    const auto refreshCatalogue = [this, appearance] {
        // Hidden (or shown again) meanwhile: the rest of this chain is dropped.
        if (appearance != m_appearance || !m_shown || !m_catalogStore)
            return;
        m_catalogStore->refresh(false, true);
    };
    if (!m_creditsStore) {
        refreshCatalogue();
        return;
    }
    m_creditsStore->refreshIfStale(staleAfterSeconds).then(this, refreshCatalogue);
}

void PelkAIUnifiedSettingsPresenter::setConfig(const PelkAIConfig &config)
{
    if (config == m_config)
        return;
    m_config = config;
    presentRows();
    presentQuickPicks();
    Q_EMIT configChanged();
    Q_EMIT changed();
}

void PelkAIUnifiedSettingsPresenter::replaceConfig(const PelkAIConfig &config)
{
    setConfig(config);
}

QString PelkAIUnifiedSettingsPresenter::t(const QString &en, const QString &tr) const
{
    return pelkText(en, tr, effectiveLanguage());
}

QColor PelkAIUnifiedSettingsPresenter::tint(const QString &token, double opacity) const
{
    return faded(token == QLatin1String(S::accentTint) ? m_accentColor
                                                       : PelkCreditsColors::color(token).value_or(QColor(Qt::transparent)),
                 opacity);
}

QColor PelkAIUnifiedSettingsPresenter::faded(const QColor &color, double opacity)
{
    QColor out = color;
    out.setAlphaF(float(color.alphaF() * opacity));
    return out;
}

QString PelkAIUnifiedSettingsPresenter::chevron(bool expanded)
{
    return expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QList<PelkUnifiedModelRowItem> PelkAIUnifiedSettingsPresenter::allRows() const
{
    return m_rows ? m_rows->rows() : QList<PelkUnifiedModelRowItem>();
}

void PelkAIUnifiedSettingsPresenter::refilter()
{
    const PelkAIModelFilterCategory category = m_uiState ? m_uiState->selectedCategory() : PelkAIModelFilterCategory();
    const QString query = m_uiState ? m_uiState->searchQuery() : QString();
    m_filtered = m_rows ? m_rows->filtered(category, query) : QList<PelkUnifiedModelRowItem>();
    ++m_filterCount;
    presentRows();
}

void PelkAIUnifiedSettingsPresenter::presentRows()
{
    const PelkLanguage language = effectiveLanguage();
    QList<PelkAIModelRowPresentation> rows;
    rows.reserve(m_filtered.size());
    for (const PelkUnifiedModelRowItem &row : m_filtered) {
        const S::Chip cost = S::costLabel(row, language);
        const std::optional<S::Chip> memory = S::memoryChip(row);
        const std::optional<S::Chip> capability = S::capabilityChip(row, language);
        rows.append({row.id, row.displayName, row.vendor, row.summaryText, row.isManagedAutoRouter, row.isInstalledLocally,
                     S::isRowSelected(row, m_config), cost.text, tint(cost.tint),
                     memory ? memory->text : QString(), memory ? tint(memory->tint) : QColor(),
                     capability ? capability->text : QString(), capability ? tint(capability->tint) : QColor()});
    }
    m_models->setRows(std::move(rows));
}

void PelkAIUnifiedSettingsPresenter::presentQuickPicks()
{
    const PelkLanguage language = effectiveLanguage();
    m_picks = S::quickPicks(allRows(), language);
    QList<PelkAIQuickPickPresentation> tiles;
    for (const S::QuickPick &pick : m_picks) {
        const bool selected = S::isRowSelected(pick.row, m_config);
        tiles.append({pick.row.id, pick.title,
                      selected ? QStringLiteral("✓ ") + t(QStringLiteral("Selected"), QStringLiteral("Seçili")) : pick.badge,
                      tint(selected ? QStringLiteral("success") : pick.badgeTint), pick.description, pick.row.displayName,
                      selected});
    }
    m_quickPicks->setTiles(std::move(tiles));
}

QString PelkAIUnifiedSettingsPresenter::quickPicksTitle() const
{
    return t(QStringLiteral("2. Quick Model Selection"), QStringLiteral("2. Hızlı Model Seçimi"));
}

QString PelkAIUnifiedSettingsPresenter::quickPicksSubtitle() const
{
    return t(QStringLiteral("Not sure which to pick? Auto selects the best model for each task."),
             QStringLiteral("Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."));
}

QString PelkAIUnifiedSettingsPresenter::activeBadgeText() const
{
    return t(QStringLiteral("Active"), QStringLiteral("Aktif")) + QStringLiteral(": ") + S::activeLabel(allRows(), m_config);
}

QString PelkAIUnifiedSettingsPresenter::allModelsTitle() const
{
    const QString count = QString::number(allRows().size());
    return t(QStringLiteral("Browse & search all models (") + count + QStringLiteral(" models)"),
             QStringLiteral("Tüm modelleri gör ve ara (") + count + QStringLiteral(" model)"));
}

QString PelkAIUnifiedSettingsPresenter::searchPlaceholder() const
{
    return t(QStringLiteral("Search models (ChatGPT, Claude, Gemini, free…)"),
             QStringLiteral("Model ara (ChatGPT, Claude, Gemini, ücretsiz…)"));
}

bool PelkAIUnifiedSettingsPresenter::showsSearchClear() const
{
    return m_uiState && !m_uiState->searchQuery().isEmpty();
}

QVariantList PelkAIUnifiedSettingsPresenter::categories() const
{
    const PelkLanguage language = effectiveLanguage();
    const PelkAIModelFilterCategory selected = m_uiState ? m_uiState->selectedCategory() : PelkAIModelFilterCategory();
    QVariantList out;
    for (const PelkAIModelFilterCategory category : PelkAIModelFilterCategory::allCases())
        out.append(QVariantMap{{QStringLiteral("raw"), category.rawValue()},
                               {QStringLiteral("title"), category.title(language)},
                               {QStringLiteral("selected"), category == selected}});
    return out;
}

QString PelkAIUnifiedSettingsPresenter::noModelsText() const
{
    return t(QStringLiteral("No models match this filter."), QStringLiteral("Bu filtreyle eşleşen model bulunamadı."));
}

QString PelkAIUnifiedSettingsPresenter::recommendedChipText() const
{
    return t(QStringLiteral("Recommended"), QStringLiteral("Önerilen"));
}

QString PelkAIUnifiedSettingsPresenter::readyChipText() const
{
    return S::readyText(effectiveLanguage());
}

QString PelkAIUnifiedSettingsPresenter::ownKeyTitle() const
{
    return t(QStringLiteral("Use my own API key / provider (Optional)"),
             QStringLiteral("Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"));
}

QString PelkAIUnifiedSettingsPresenter::ownKeyIntro() const
{
    return t(QStringLiteral("Choose whether to use QuespoOn Credits, your own API key, or local Ollama."),
             QStringLiteral("QuespoOn kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu seçebilirsiniz."));
}

QString PelkAIUnifiedSettingsPresenter::connectPelkMindText() const
{
    return t(QStringLiteral("Connect PelkMind"), QStringLiteral("PelkMind Bağla"));
}

QVariantList PelkAIUnifiedSettingsPresenter::providerTiles() const
{
    const auto tile = [this](PelkAIProvider provider, const QString &title, const QString &subtitle, const char *symbol) {
        return QVariantMap{{QStringLiteral("provider"), provider.rawValue()},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle},
                           {QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                           {QStringLiteral("selected"), m_config.provider == provider}};
    };
    return {tile(PelkAIProvider::quespoOnCredits, t(QStringLiteral("QuespoOn Credits"), QStringLiteral("QuespoOn Kredisi")),
                 PelkAIProvider::accountPortalHost(), "sparkles"),
            tile(PelkAIProvider::openAI, t(QStringLiteral("Own API Key"), QStringLiteral("Kendi Anahtarım")),
                 t(QStringLiteral("OpenAI / Compatible"), QStringLiteral("OpenAI / Uyumlu")), "key.fill"),
            tile(PelkAIProvider::ollamaLocal, t(QStringLiteral("Local Ollama"), QStringLiteral("Yerel Ollama")),
                 t(QStringLiteral("Free · Offline"), QStringLiteral("Ücretsiz · Çevrimdışı")), "desktopcomputer")};
}

QString PelkAIUnifiedSettingsPresenter::keyLabel() const
{
    return t(QStringLiteral("API Key (keyring)"), QStringLiteral("API Anahtarı (anahtarlık)"));
}

QString PelkAIUnifiedSettingsPresenter::savedKeyLabel() const
{
    return t(QStringLiteral("Saved securely"), QStringLiteral("Güvenle kayıtlı"));
}

QString PelkAIUnifiedSettingsPresenter::keyPlaceholder() const
{
    if (m_hasSavedAPIKey)
        return t(QStringLiteral("Saved in keyring — enter a new key to replace…"),
                 QStringLiteral("Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…"));
    return QStringLiteral("sk-…");
}

QString PelkAIUnifiedSettingsPresenter::saveKeyText() const
{
    return t(QStringLiteral("Save Key"), QStringLiteral("Kaydet"));
}

bool PelkAIUnifiedSettingsPresenter::canSaveKey() const
{
    return m_uiState && !m_uiState->apiKeyInput().trimmed().isEmpty();
}

QString PelkAIUnifiedSettingsPresenter::clearKeyText() const
{
    return t(QStringLiteral("Clear"), QStringLiteral("Temizle"));
}

QColor PelkAIUnifiedSettingsPresenter::keyFeedbackColor() const
{
    return tint(m_uiState && m_uiState->apiKeyFeedbackIsFailure() ? QStringLiteral("danger") : QStringLiteral("success"));
}

QString PelkAIUnifiedSettingsPresenter::creditsStatusText() const
{
    if (m_creditsStore && m_creditsStore->isSignedIn())
        return t(QStringLiteral("Connected automatically with your QuespoOn account."),
                 QStringLiteral("QuespoOn hesabınızla otomatik olarak çalışır."));
    return t(QStringLiteral("Sign in to QuespoOn above — no separate API key needed."),
             QStringLiteral("Yukarıdan QuespoOn hesabınıza giriş yapın — ayrıca API anahtarı gerekmez."));
}

QString PelkAIUnifiedSettingsPresenter::creditsStatusSymbol() const
{
    return m_creditsStore && m_creditsStore->isSignedIn() ? QStringLiteral("checkmark.seal.fill")
                                                          : QStringLiteral("info.circle");
}

QColor PelkAIUnifiedSettingsPresenter::creditsStatusTint() const
{
    return m_creditsStore && m_creditsStore->isSignedIn() ? tint(QStringLiteral("success")) : m_accentColor;
}

QString PelkAIUnifiedSettingsPresenter::advancedTitle() const
{
    return t(QStringLiteral("Advanced settings (Catalog sync & manual endpoint)"),
             QStringLiteral("Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"));
}

QString PelkAIUnifiedSettingsPresenter::statusLine() const
{
    if (!m_catalogStore)
        return {};
    return S::statusLine(m_catalogStore->document().catalogVersion, allRows().size(),
                         m_catalogStore->discoveredLocalModels().size(), effectiveLanguage());
}

bool PelkAIUnifiedSettingsPresenter::isSyncing() const
{
    return m_catalogStore && m_catalogStore->isSyncing();
}

QString PelkAIUnifiedSettingsPresenter::updateText() const
{
    return t(QStringLiteral("Update Model List"), QStringLiteral("Model Listesini Güncelle"));
}

QString PelkAIUnifiedSettingsPresenter::manualHeading() const
{
    return t(QStringLiteral("Manual Endpoint & Model Override"), QStringLiteral("Manuel Uç Nokta & Model Ayarı"));
}

QString PelkAIUnifiedSettingsPresenter::endpointLabel() const
{
    return t(QStringLiteral("Endpoint"), QStringLiteral("Uç Nokta"));
}

QString PelkAIUnifiedSettingsPresenter::modelLabel() const
{
    return t(QStringLiteral("Model ID"), QStringLiteral("Model Kimliği"));
}

void PelkAIUnifiedSettingsPresenter::selectRow(const QString &rowId)
{
    for (const PelkUnifiedModelRowItem &row : allRows())
        if (row.id == rowId) {
            replaceConfig(S::applyModelSelection(row, m_config, catalogDocument()));
            return;
        }
}

void PelkAIUnifiedSettingsPresenter::selectQuickPick(int index)
{
    if (index < 0 || index >= m_picks.size())
        return;
    replaceConfig(S::applyModelSelection(m_picks[index].row, m_config, catalogDocument()));
}

PelkAIModelCatalogDocument PelkAIUnifiedSettingsPresenter::catalogDocument() const
{
    // The rows shown outlive a store the host has destroyed; a click on one
    // then selects it without the catalogue's endpoints.
    return m_catalogStore ? m_catalogStore->document() : PelkAIModelCatalogDocument();
}

void PelkAIUnifiedSettingsPresenter::selectProvider(const QString &providerRaw)
{
    if (const auto provider = PelkAIProvider::fromRaw(providerRaw))
        selectProvider(*provider);
}

void PelkAIUnifiedSettingsPresenter::selectProvider(PelkAIProvider provider)
{
    const S::ProviderChoice choice =
        S::selectProvider(provider, m_catalogStore && !m_catalogStore->discoveredLocalModels().isEmpty());
    // Written even when nothing differs, so a manual endpoint or model is reset.
    replaceConfig(choice.config);
    if (m_uiState) {
        m_uiState->setApiKeyFeedback(std::nullopt);
        m_uiState->setSelectedCategory(choice.category);
    }
}

void PelkAIUnifiedSettingsPresenter::selectCategory(const QString &raw)
{
    if (m_uiState)
        m_uiState->setSelectedCategoryRaw(raw);
}

void PelkAIUnifiedSettingsPresenter::clearSearch()
{
    if (m_uiState)
        m_uiState->setSearchQuery(QString());
}

bool PelkAIUnifiedSettingsPresenter::saveAPIKey()
{
    if (!m_uiState)
        return false;
    const QString key = m_uiState->apiKeyInput().trimmed();
    if (key.isEmpty())
        return false;
    const bool saved = m_onSaveAPIKey && m_onSaveAPIKey(key);
    if (!saved) {
        // What was typed stays, so the user can try again.
        m_uiState->setApiKeyFeedback(t(QStringLiteral("The API key could not be saved."),
                                       QStringLiteral("API anahtarı kaydedilemedi.")),
                                     true);
        return false;
    }
    m_uiState->setApiKeyInput(QString());
    m_uiState->setApiKeyFeedback(t(QStringLiteral("API key saved."), QStringLiteral("API anahtarı kaydedildi.")));
    return true;
}

bool PelkAIUnifiedSettingsPresenter::clearAPIKey()
{
    if (!m_uiState || !m_onClearAPIKey)
        return false;
    if (!m_onClearAPIKey()) {
        m_uiState->setApiKeyFeedback(t(QStringLiteral("The API key could not be removed."),
                                       QStringLiteral("API anahtarı silinemedi.")),
                                     true);
        return false;
    }
    m_uiState->setApiKeyInput(QString());
    m_uiState->setApiKeyFeedback(t(QStringLiteral("API key removed."), QStringLiteral("API anahtarı silindi.")));
    return true;
}

void PelkAIUnifiedSettingsPresenter::connectPelkMind()
{
    if (m_onConnectPelkMind)
        m_onConnectPelkMind();
}

void PelkAIUnifiedSettingsPresenter::updateModelList()
{
    if (m_catalogStore && !m_catalogStore->isSyncing())
        m_catalogStore->refresh(true, true);
}

void PelkAIUnifiedSettingsPresenter::setEndpointText(const QString &text)
{
    PelkAIConfig next = m_config;
    next.endpointURL = text;
    replaceConfig(next);
}

void PelkAIUnifiedSettingsPresenter::setModelText(const QString &text)
{
    PelkAIConfig next = m_config;
    next.model = text;
    replaceConfig(next);
}
