/*
 * Keeps what the user has typed, chosen and opened in the AI settings card as plain members with
 * change signals for QML. Property writes, toggles and C++ calls all end in the same setters, so
 * an equal value is ignored whichever way it arrives. The category and the key feedback each have
 * two forms, a typed one for C++ and a string for QML. The class only holds values; saving a key
 * or filtering the models is left to the code that reads it.
 */
#pragma once
// The AI settings card's own state, shared by its sections: the model list's
// search and category, the key field and its last message, and which parts
// are open. The card creates it once and keeps it while it stays in place.

#include "ai/PelkAIModelFilterCategory.h"
#include "ai/PelkLanguageAwareUIState.h"

#include <QString>

#include <optional>

class PelkAIUnifiedSettingsUIState : public PelkLanguageAwareUIState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // The category's raw value ("all", "local", …).
    Q_PROPERTY(QString selectedCategory READ selectedCategoryRaw WRITE setSelectedCategoryRaw NOTIFY selectedCategoryChanged)
    Q_PROPERTY(QString apiKeyInput READ apiKeyInput WRITE setApiKeyInput NOTIFY apiKeyInputChanged)
    // Empty: no message.
    Q_PROPERTY(QString apiKeyFeedback READ apiKeyFeedbackText NOTIFY apiKeyFeedbackChanged)
    Q_PROPERTY(bool apiKeyFeedbackIsFailure READ apiKeyFeedbackIsFailure NOTIFY apiKeyFeedbackChanged)
    Q_PROPERTY(bool showBudgetEditor READ showBudgetEditor WRITE setShowBudgetEditor NOTIFY showBudgetEditorChanged)
    Q_PROPERTY(bool showAllModels READ showAllModels WRITE setShowAllModels NOTIFY showAllModelsChanged)
    Q_PROPERTY(bool showOwnKeySection READ showOwnKeySection WRITE setShowOwnKeySection NOTIFY showOwnKeySectionChanged)
    Q_PROPERTY(bool showAdvancedSettings READ showAdvancedSettings WRITE setShowAdvancedSettings NOTIFY showAdvancedSettingsChanged)
public:
    explicit PelkAIUnifiedSettingsUIState(QObject *parent = nullptr) : PelkLanguageAwareUIState(parent) {}

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &value);
    // The typed form, for comparing with other categories as the chip list does; QML sees
    // selectedCategoryRaw instead.
    PelkAIModelFilterCategory selectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(PelkAIModelFilterCategory value);
    QString selectedCategoryRaw() const { return m_selectedCategory.rawValue(); }
    // An unknown raw value changes nothing.
    void setSelectedCategoryRaw(const QString &raw);
    QString apiKeyInput() const { return m_apiKeyInput; }
    void setApiKeyInput(const QString &value);
    // Tells no message (nullopt) from an empty one. The reference points into this object, so copy
    // the value if it must survive the next setApiKeyFeedback call.
    const std::optional<QString> &apiKeyFeedback() const { return m_apiKeyFeedback; }
    // Flattens nullopt and an empty text to the same empty string, since a QML string property
    // cannot hold an optional.
    QString apiKeyFeedbackText() const { return m_apiKeyFeedback.value_or(QString()); }
    // True only while a message is present, as the setter stores no failure without text.
    bool apiKeyFeedbackIsFailure() const { return m_apiKeyFeedbackIsFailure; }
    // A failure shows in the danger colour, a confirmation in the success one.
    void setApiKeyFeedback(const std::optional<QString> &text, bool isFailure = false);
    bool showBudgetEditor() const { return m_showBudgetEditor; }
    void setShowBudgetEditor(bool value);
    bool showAllModels() const { return m_showAllModels; }
    void setShowAllModels(bool value);
    bool showOwnKeySection() const { return m_showOwnKeySection; }
    void setShowOwnKeySection(bool value);
    bool showAdvancedSettings() const { return m_showAdvancedSettings; }
    void setShowAdvancedSettings(bool value);

    // The toggles go through the setters so that the change signal is sent. Each flips its own
    // flag only: opening one part does not close another, and several can be open together.
    Q_INVOKABLE void toggleBudgetEditor() { setShowBudgetEditor(!m_showBudgetEditor); }
    Q_INVOKABLE void toggleAllModels() { setShowAllModels(!m_showAllModels); }
    Q_INVOKABLE void toggleOwnKeySection() { setShowOwnKeySection(!m_showOwnKeySection); }
    Q_INVOKABLE void toggleAdvancedSettings() { setShowAdvancedSettings(!m_showAdvancedSettings); }

Q_SIGNALS:
    void searchQueryChanged();
    void selectedCategoryChanged();
    void apiKeyInputChanged();
    // Serves both the text and the failure flag, so a change in either makes QML read both again.
    void apiKeyFeedbackChanged();
    void showBudgetEditorChanged();
    void showAllModelsChanged();
    void showOwnKeySectionChanged();
    void showAdvancedSettingsChanged();

private:
    QString m_searchQuery;
    // The explicit start value makes a new card list every model until a chip is chosen.
    PelkAIModelFilterCategory m_selectedCategory = PelkAIModelFilterCategory::all;
    // Holds the field exactly as typed, outer spaces included; readers that need a trimmed key
    // must trim it themselves.
    QString m_apiKeyInput;
    std::optional<QString> m_apiKeyFeedback;
    // Must be false whenever m_apiKeyFeedback is empty; write both through setApiKeyFeedback to
    // keep that so.
    bool m_apiKeyFeedbackIsFailure = false;
    bool m_showBudgetEditor = false;
    bool m_showAllModels = false;
    bool m_showOwnKeySection = false;
    bool m_showAdvancedSettings = false;
};
