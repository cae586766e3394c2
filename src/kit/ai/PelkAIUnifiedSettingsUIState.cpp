/*
 * Stores what the AI settings card's controls report and signals only real changes. Most setters
 * hand their field and signal to one shared helper, which stores first and emits afterwards, so a
 * handler already reads the new value. The key feedback is handled apart because its text and
 * failure flag share one signal.
 */
#include "ai/PelkAIUnifiedSettingsUIState.h"

namespace {

// The slot must belong to the given state and the signal must be that slot's own. The equality
// check also ends two-way QML bindings, which would otherwise keep writing the same value back.
template <typename T, typename Signal>
void assign(PelkAIUnifiedSettingsUIState *state, T &slot, const T &value, Signal signal)
{
    if (slot == value)
        return;
    slot = value;
    Q_EMIT(state->*signal)();
}

} // namespace

void PelkAIUnifiedSettingsUIState::setSearchQuery(const QString &value)
{
    assign(this, m_searchQuery, value, &PelkAIUnifiedSettingsUIState::searchQueryChanged);
}

void PelkAIUnifiedSettingsUIState::setSelectedCategory(PelkAIModelFilterCategory value)
{
    assign(this, m_selectedCategory, value, &PelkAIUnifiedSettingsUIState::selectedCategoryChanged);
}

void PelkAIUnifiedSettingsUIState::setSelectedCategoryRaw(const QString &raw)
{
    // An unknown raw value gives an empty optional, so the current choice stays and nothing is
    // emitted.
    if (const auto category = PelkAIModelFilterCategory::fromRaw(raw))
        setSelectedCategory(*category);
}

void PelkAIUnifiedSettingsUIState::setApiKeyInput(const QString &value)
{
    assign(this, m_apiKeyInput, value, &PelkAIUnifiedSettingsUIState::apiKeyInputChanged);
}

void PelkAIUnifiedSettingsUIState::setApiKeyFeedback(const std::optional<QString> &text, bool isFailure)
{
    // A failure flag without text is dropped: (nullopt, true) becomes (nullopt, false), so
    // clearing an already empty message emits nothing.
    const bool failure = text.has_value() && isFailure;
    if (text == m_apiKeyFeedback && failure == m_apiKeyFeedbackIsFailure)
        return;
    // Both fields are set before the single signal, so no handler sees a new text with the old
    // flag.
    m_apiKeyFeedback = text;
    m_apiKeyFeedbackIsFailure = failure;
    Q_EMIT apiKeyFeedbackChanged();
}

void PelkAIUnifiedSettingsUIState::setShowBudgetEditor(bool value)
{
    assign(this, m_showBudgetEditor, value, &PelkAIUnifiedSettingsUIState::showBudgetEditorChanged);
}

void PelkAIUnifiedSettingsUIState::setShowAllModels(bool value)
{
    assign(this, m_showAllModels, value, &PelkAIUnifiedSettingsUIState::showAllModelsChanged);
}

void PelkAIUnifiedSettingsUIState::setShowOwnKeySection(bool value)
{
    assign(this, m_showOwnKeySection, value, &PelkAIUnifiedSettingsUIState::showOwnKeySectionChanged);
}

void PelkAIUnifiedSettingsUIState::setShowAdvancedSettings(bool value)
{
    assign(this, m_showAdvancedSettings, value, &PelkAIUnifiedSettingsUIState::showAdvancedSettingsChanged);
}
