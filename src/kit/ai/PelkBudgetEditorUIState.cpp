/*
 * Holds the setters behind the caps editor's fields, which all pass through assign. hydrate fills
 * both fields by the same route, so one call can emit changed() several times, or not at all when
 * nothing differs.
 */
#include "ai/PelkBudgetEditorUIState.h"

#include "ai/PelkCreditsUIFormatter.h"

template <typename T>
void PelkBudgetEditorUIState::assign(T &field, const T &value)
{
    // Writing an equal value back emits nothing, which keeps a two-way binding from looping.
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void PelkBudgetEditorUIState::setIsExpanded(bool value) { assign(m_isExpanded, value); }
void PelkBudgetEditorUIState::setDailyLimitText(const QString &text) { assign(m_dailyLimitText, text); }
void PelkBudgetEditorUIState::setMonthlyLimitText(const QString &text) { assign(m_monthlyLimitText, text); }
void PelkBudgetEditorUIState::setValidationError(const QString &text) { assign(m_validationError, text); }
void PelkBudgetEditorUIState::setSavedNotice(const QString &text) { assign(m_savedNotice, text); }

void PelkBudgetEditorUIState::hydrate(const std::optional<PelkAppBudgetStatus> &budget)
{
    // A missing budget and a missing cap both arrive at the formatter as nullopt.
    setDailyLimitText(PelkCreditsUIFormatter::editableNumberText(budget ? budget->dailyLimitCredits : std::nullopt));
    setMonthlyLimitText(PelkCreditsUIFormatter::editableNumberText(budget ? budget->monthlyLimitCredits : std::nullopt));
    setValidationError({});
}
