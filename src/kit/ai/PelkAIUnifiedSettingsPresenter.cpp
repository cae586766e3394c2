/*
 * Turns the host's chat configuration, a catalogue store, a credits store and the UI state into
 * list rows, tiles and change signals, and turns clicks and edits back into a new configuration.
 * Catalogue rows come from m_rows; refilter() narrows them into m_filtered and presentRows() gives
 * them texts and colours, while presentQuickPicks() works from the unfiltered rows. Edits end in
 * setConfig(), which marks the selection afresh without filtering again. Data is brought up to
 * date before the signals go out, so whoever hears one reads the new state.
 */
#include "ai/PelkAIUnifiedSettingsPresenter.h"

#include "ai/PelkCreditsColors.h"
#include "cloud/PelkAIModelCatalogStore.h"
#include "cloud/PelkCreditsAccountStore.h"
#include "localization/PelkLocalizationStore.h"


#include <array>

namespace S = PelkAIUnifiedSettings;

// An accent token without a colour leaves m_accentColor invalid until the host sets one. The
// sections receive a reference to a presenter that is still being constructed.
PelkAIUnifiedSettingsPresenter::PelkAIUnifiedSettingsPresenter(QObject *parent)
    : QObject(parent),
      m_accentColor(PelkCreditsColors::color(QStringLiteral("accentCyan")).value_or(QColor())),
      m_config(PelkAIProvider::quespoOnCredits),
      m_quickPickSection(new PelkAIQuickPickSection(*this)),
      m_modelSection(new PelkAIModelSection(*this)),
      m_ownKeySection(new PelkAIOwnKeySection(*this)),
      m_advancedSection(new PelkAIAdvancedSection(*this))
{
    // The sections are held as raw pointers; being children is what gets them deleted with the
    // presenter.
    for (QObject *section : sections())
        section->setParent(this);
    // Remembers the language the rows are built in, so languageMaybeChanged() can tell a real
    // change from a mere notice.
    m_rowsLanguage = effectiveLanguage();
}

// The common base type suits parenting and disconnecting in a loop. QObject has no changed()
// signal, so announceEverything() has to name each section instead.
std::array<QObject *, 4> PelkAIUnifiedSettingsPresenter::sections() const
{
    return {m_quickPickSection, m_modelSection, m_ownKeySection, m_advancedSection};
}

void PelkAIUnifiedSettingsPresenter::disconnectFrom(QObject *sender)
{
    // The sections hear the stores and the UI state directly.
    disconnect(sender, nullptr, this, nullptr);
    // Null for signal and slot removes every connection between the two objects. Without this loop
    // a replaced store or UI state would go on triggering the sections it was connected to
    // directly.
    for (QObject *section : sections())
        disconnect(sender, nullptr, section, nullptr);
}

void PelkAIUnifiedSettingsPresenter::announceEverything()
{
    Q_EMIT changed();
    Q_EMIT m_quickPickSection->changed();
    Q_EMIT m_modelSection->changed();
    Q_EMIT m_ownKeySection->changed();
    Q_EMIT m_advancedSection->changed();
}

PelkAIUnifiedSettingsPresenter::~PelkAIUnifiedSettingsPresenter() = default;

// Null is accepted: the old state is detached and the filter falls back to the default category
// and an empty query.
void PelkAIUnifiedSettingsPresenter::setUiState(PelkAIUnifiedSettingsUIState *state)
{
    if (state == m_uiState)
        return;
    if (m_uiState)
        disconnectFrom(m_uiState);
    m_uiState = state;
    if (state) {
        connect(state, &PelkLanguageAwareUIState::languageRevisionChanged, this,
                &PelkAIUnifiedSettingsPresenter::languageMaybeChanged);
        // Only the query and the category run the filter again.
        connect(state, &PelkAIUnifiedSettingsUIState::searchQueryChanged, this, &PelkAIUnifiedSettingsPresenter::refilter);
        connect(state, &PelkAIUnifiedSettingsUIState::selectedCategoryChanged, this, &PelkAIUnifiedSettingsPresenter::refilter);
        // Connected after refilter() on purpose: Qt calls slots in the order they were connected,
        // so the list is already filtered when the section announces the change.
        for (auto signal : {&PelkAIUnifiedSettingsUIState::searchQueryChanged,
                            &PelkAIUnifiedSettingsUIState::selectedCategoryChanged})
            connect(state, signal, m_modelSection, &PelkAIModelSection::changed);
        // Typing a key or changing its feedback touches the own-key section alone and never runs
        // the filter.
        for (auto signal : {&PelkAIUnifiedSettingsUIState::apiKeyInputChanged,
                            &PelkAIUnifiedSettingsUIState::apiKeyFeedbackChanged})
            connect(state, signal, m_ownKeySection, &PelkAIOwnKeySection::changed);
    }
    refilter();
    Q_EMIT uiStateChanged();
    announceEverything();
}

// The code can change while the effective language does not, for instance from empty to the code
// of the current interface language. The rows then stay, but the language property is still
// announced.
void PelkAIUnifiedSettingsPresenter::setLanguageCode(const QString &code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    languageMaybeChanged();
}

PelkLanguage PelkAIUnifiedSettingsPresenter::effectiveLanguage() const
{
    // A code that fromRaw() does not recognise is treated like an unset one and follows the
    // interface language.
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
    announceEverything();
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
    // The cast gives null for an object of another type, which detaches the current store just as
    // passing null does.
    setCreditsStore(qobject_cast<PelkCreditsAccountStore *>(store));
}

void PelkAIUnifiedSettingsPresenter::setCreditsStore(PelkCreditsAccountStore *store)
{
    if (store == m_creditsStore)
        return;
    if (m_creditsStore)
        disconnectFrom(m_creditsStore);
    m_creditsStore = store;
    if (store)
        connect(store, &PelkCreditsAccountStore::isSignedInChanged, m_ownKeySection, &PelkAIOwnKeySection::changed);
    Q_EMIT storesChanged();
    Q_EMIT m_ownKeySection->changed();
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
        disconnectFrom(m_catalogStore);
    m_catalogStore = store;
    if (store)
        connect(store, &PelkAIModelCatalogStore::isSyncingChanged, m_advancedSection, &PelkAIAdvancedSection::changed);
    // The rows are replaced before storesChanged, so a listener never finds the new store beside
    // the old rows.
    attachRows();
    Q_EMIT storesChanged();
}

// Without a catalogue store the value is only kept; attachRows() uses it once a store arrives.
void PelkAIUnifiedSettingsPresenter::setHostMemory(PelkUnifiedModelRows::HostMemory memory)
{
    m_hostMemory = std::move(memory);
    if (m_catalogStore)
        attachRows();
}

// Replaces the row builder for the current store, or drops it when there is none. Language changes
// go through the existing builder; a new store or new host memory needs a new one.
void PelkAIUnifiedSettingsPresenter::attachRows()
{
    // Destroying the old builder also ends its rowsChanged connection, so it cannot refresh the
    // card any more.
    m_rows.reset();
    if (m_catalogStore) {
        m_rows = std::make_unique<PelkUnifiedModelRows>(*m_catalogStore, m_rowsLanguage, m_hostMemory);
        connect(m_rows.get(), &PelkUnifiedModelRows::rowsChanged, this, [this] {
            refilter();
            presentQuickPicks();
            announceRowsChanged();
        });
    }
    // The connection above hears only later changes, so the first pass is made by hand. With no
    // store, this same pass empties the list and the tiles.
    refilter();
    presentQuickPicks();
    // The sync state and the status line read the store itself.
    announceRowsChanged();
}

void PelkAIUnifiedSettingsPresenter::setAccentColor(const QColor &color)
{
    if (color == m_accentColor)
        return;
    m_accentColor = color;
    // Rows and tiles hold finished colours, not token names, so they must be presented again.
    // Which rows pass the filter does not depend on the accent, so refilter() is not needed.
    presentRows();
    presentQuickPicks();
    Q_EMIT changed();
    // The credits status wears the accent when signed out.
    Q_EMIT m_ownKeySection->changed();
}

void PelkAIUnifiedSettingsPresenter::announceRowsChanged()
{
    // What the row count or the active model's name shows.
    Q_EMIT m_quickPickSection->changed();
    Q_EMIT m_modelSection->changed();
    Q_EMIT m_advancedSection->changed();
}

void PelkAIUnifiedSettingsPresenter::setHasSavedAPIKey(bool value)
{
    if (value == m_hasSavedAPIKey)
        return;
    m_hasSavedAPIKey = value;
    Q_EMIT changed();
    Q_EMIT m_ownKeySection->changed();
}

void PelkAIUnifiedSettingsPresenter::setOnClearAPIKey(ClearKey callback)
{
    m_onClearAPIKey = std::move(callback);
    // Two std::function values cannot be compared, so this is announced on every call, even when
    // the same callback is set again.
    Q_EMIT m_ownKeySection->changed();
}

void PelkAIUnifiedSettingsPresenter::setOnConnectPelkMind(Action callback)
{
    m_onConnectPelkMind = std::move(callback);
    Q_EMIT m_ownKeySection->changed();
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

// Refreshes the account first and the catalogue after it. The number tells appearances apart where
// m_shown cannot: shown makes it 1, hidden 2, shown again 3, so a chain that started with 1 finds
// m_shown true but 1 != 3 and stops.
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
    // Passing this as context runs the continuation in the presenter's thread and drops it if the
    // presenter is destroyed first. The limit of 300 seconds is five minutes.
    m_creditsStore->refreshIfStale(staleAfterSeconds).then(this, refreshCatalogue);
}

void PelkAIUnifiedSettingsPresenter::setConfig(const PelkAIConfig &config)
{
    // An equal configuration stops here without a signal, which ends the loop when the host writes
    // back what configChanged just told it.
    if (config == m_config)
        return;
    m_config = config;
    // Only the selection marks can differ, so the rows already filtered are presented again and
    // m_filterCount stays as it is.
    presentRows();
    presentQuickPicks();
    Q_EMIT configChanged();
    // The active model, the provider tiles and blocks, the placeholders.
    Q_EMIT m_quickPickSection->changed();
    Q_EMIT m_ownKeySection->changed();
    Q_EMIT m_advancedSection->changed();
}

// The one way out for the card's own edits, whether a row, a tile, a provider or a text field, so
// they all get the same comparison and signals as a configuration set by the host.
void PelkAIUnifiedSettingsPresenter::replaceConfig(const PelkAIConfig &config)
{
    setConfig(config);
}

QString PelkAIUnifiedSettingsPresenter::t(const QString &en, const QString &tr) const
{
    return pelkText(en, tr, effectiveLanguage());
}

// A token without a colour becomes transparent, and stays so at any opacity.
QColor PelkAIUnifiedSettingsPresenter::tint(const QString &token, double opacity) const
{
    return faded(token == QLatin1String(S::accentTint) ? m_accentColor
                                                       : PelkCreditsColors::color(token).value_or(QColor(Qt::transparent)),
                 opacity);
}

QColor PelkAIUnifiedSettingsPresenter::faded(const QColor &color, double opacity)
{
    QColor out = color;
    // Multiplies rather than replaces the alpha: a colour at 0.5 faded by 0.4 ends at 0.2.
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

// Also runs without a UI state or a row builder; the list is then unfiltered by any user choice,
// or empty, and the run is still counted.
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
        // The values are positional and must keep the field order of PelkAIModelRowPresentation. A
        // missing memory or capability chip becomes an empty text with an invalid colour.
        rows.append({row.id, row.displayName, row.vendor, row.summaryText, row.isManagedAutoRouter, row.isInstalledLocally,
                     S::isRowSelected(row, m_config), cost.text, tint(cost.tint),
                     memory ? memory->text : QString(), memory ? tint(memory->tint) : QColor(),
                     capability ? capability->text : QString(), capability ? tint(capability->tint) : QColor()});
    }
    m_modelSection->models()->setRows(std::move(rows));
}

// Works from all rows, so a search or a category does not change the tiles. m_picks and the tiles
// are filled in the same order, which lets selectQuickPick() use a tile's place as an index into
// m_picks.
void PelkAIUnifiedSettingsPresenter::presentQuickPicks()
{
    const PelkLanguage language = effectiveLanguage();
    m_picks = S::quickPicks(allRows(), language);
    QList<PelkAIQuickPickPresentation> tiles;
    for (const S::QuickPick &pick : m_picks) {
        const bool selected = S::isRowSelected(pick.row, m_config);
        // A selected tile gives up its own badge and tint for the tick and the success colour.
        tiles.append({pick.row.id, pick.title,
                      selected ? QStringLiteral("✓ ") + t(QStringLiteral("Selected"), QStringLiteral("Seçili")) : pick.badge,
                      tint(selected ? QStringLiteral("success") : pick.badgeTint), pick.description, pick.row.displayName,
                      selected});
    }
    m_quickPickSection->quickPicks()->setTiles(std::move(tiles));
}

void PelkAIUnifiedSettingsPresenter::selectRow(const QString &rowId)
{
    // Searches all rows, not just the filtered ones, so an id still works after the filter has
    // moved on. The first match wins and an unknown id changes nothing.
    for (const PelkUnifiedModelRowItem &row : allRows())
        if (row.id == rowId) {
            replaceConfig(S::applyModelSelection(row, m_config, catalogDocument()));
            return;
        }
}

void PelkAIUnifiedSettingsPresenter::selectQuickPick(int index)
{
    // The index comes from QML and may be out of range, for example after the tiles have become
    // fewer.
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
    // Without a catalogue store, no local models count as discovered.
    const S::ProviderChoice choice =
        S::selectProvider(provider, m_catalogStore && !m_catalogStore->discoveredLocalModels().isEmpty());
    // Written even when nothing differs, so a manual endpoint or model is reset.
    replaceConfig(choice.config);
    // The configuration is already replaced at this point, so the filter run that a new category
    // sets off marks rows against the new provider.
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
    // The filter is not called here; it follows from the UI state's searchQueryChanged.
    if (m_uiState)
        m_uiState->setSearchQuery(QString());
}

// Leaves m_hasSavedAPIKey alone: the host reports that through setHasSavedAPIKey().
bool PelkAIUnifiedSettingsPresenter::saveAPIKey()
{
    if (!m_uiState)
        return false;
    // Input of nothing but spaces counts as empty and returns false without any feedback.
    const QString key = m_uiState->apiKeyInput().trimmed();
    if (key.isEmpty())
        return false;
    // A missing save callback counts as a failed save, so the user sees the error message.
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
    // Unlike a missing save callback, a missing clear callback gives no feedback.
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
    // A sync that is already running is left to finish; a second request meanwhile does nothing.
    if (m_catalogStore && !m_catalogStore->isSyncing())
        m_catalogStore->refresh(true, true);
}

// Edits a copy, because setConfig() compares with m_config: changing the member directly would
// make the two equal and suppress every signal.
void PelkAIUnifiedSettingsPresenter::setEndpointText(const QString &text)
{
    PelkAIConfig next = m_config;
    next.endpointURL = text;
    replaceConfig(next);
}

// The text is stored as given. If it matches no row, no row or tile is marked as selected.
void PelkAIUnifiedSettingsPresenter::setModelText(const QString &text)
{
    PelkAIConfig next = m_config;
    next.model = text;
    replaceConfig(next);
}
