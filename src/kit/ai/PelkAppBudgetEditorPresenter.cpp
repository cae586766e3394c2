/*
 * Runs the spending caps editor: opening copies the current budget into the text fields, saving
 * parses them and sends them to the account store, and the outcome returns as a message in the UI
 * state. The UI state and the store may arrive in either order, so each arrival tries again to
 * open a host-opened editor. Save and clear need both and answer false at once without them. Their
 * later steps hold a guarded pointer to the state, which may be gone before the store replies.
 */
#include "ai/PelkAppBudgetEditorPresenter.h"

#include "ai/PelkCreditsUIFormatter.h"
#include "cloud/PelkCreditsAccountStore.h"

PelkAppBudgetEditorPresenter::PelkAppBudgetEditorPresenter(QObject *parent) : PelkCreditsPresenter(parent)
{
    // The store may be set after the state and the host flag; without this connection a
    // host-opened editor would then stay closed.
    connect(this, &PelkCreditsPresenter::storeChanged, this, &PelkAppBudgetEditorPresenter::openForHost);
}

void PelkAppBudgetEditorPresenter::setUiState(PelkBudgetEditorUIState *state)
{
    // openForHost reads m_uiState, so it runs only after the new state has been adopted and
    // announced.
    if (adoptState(m_uiState, state)) {
        Q_EMIT uiStateChanged();
        openForHost();
    }
}

void PelkAppBudgetEditorPresenter::setOpenedByHost(bool value)
{
    if (value == m_openedByHost)
        return;
    m_openedByHost = value;
    Q_EMIT changed();
    // Turning the flag off brings the header back but does not close an open panel, because
    // openForHost acts only while the flag is set.
    openForHost();
}

void PelkAppBudgetEditorPresenter::openForHost()
{
    // The isExpanded check matters because toggle() would close an open panel. It also makes
    // repeated calls harmless: text being typed is not overwritten when the store changes.
    if (m_openedByHost && m_uiState && store() && !m_uiState->isExpanded())
        toggle();
}

QString PelkAppBudgetEditorPresenter::chevronSymbol() const
{
    return isExpanded() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QString PelkAppBudgetEditorPresenter::title() const
{
    return t(QStringLiteral("App Spending Caps"), QStringLiteral("Uygulama Harcama Limitleri"));
}

QString PelkAppBudgetEditorPresenter::toggleText() const
{
    return isExpanded() ? t(QStringLiteral("Hide"), QStringLiteral("Gizle"))
                        : t(QStringLiteral("Edit"), QStringLiteral("Düzenle"));
}

QString PelkAppBudgetEditorPresenter::dailyLabel() const
{
    return t(QStringLiteral("Daily Cap (cr)"), QStringLiteral("Günlük Limit (kr)"));
}

QString PelkAppBudgetEditorPresenter::monthlyLabel() const
{
    return t(QStringLiteral("Monthly Cap (cr)"), QStringLiteral("Aylık Limit (kr)"));
}

QString PelkAppBudgetEditorPresenter::placeholder() const
{
    return t(QStringLiteral("Unlimited"), QStringLiteral("Limitsiz"));
}

QString PelkAppBudgetEditorPresenter::messageText() const
{
    if (!m_uiState)
        return {};
    // An error wins over a saved notice when both are present; messageToken follows the same order
    // so colour and text agree.
    return m_uiState->validationError().isEmpty() ? m_uiState->savedNotice() : m_uiState->validationError();
}

QString PelkAppBudgetEditorPresenter::messageToken() const
{
    if (!m_uiState || messageText().isEmpty())
        return {};
    return m_uiState->validationError().isEmpty() ? QStringLiteral("success") : QStringLiteral("danger");
}

QString PelkAppBudgetEditorPresenter::saveText() const
{
    return t(QStringLiteral("Save Caps"), QStringLiteral("Limitleri Kaydet"));
}

QString PelkAppBudgetEditorPresenter::clearText() const
{
    return t(QStringLiteral("Clear"), QStringLiteral("Kaldır"));
}

bool PelkAppBudgetEditorPresenter::showsClear() const
{
    // An unset cap and a cap of 0 both count as nothing to clear: a monthly cap of 500 alone shows
    // the button, a daily cap of 0 alone does not.
    const auto &budget = snapshot().currentAppBudget;
    return budget && (budget->dailyLimitCredits.value_or(0) > 0 || budget->monthlyLimitCredits.value_or(0) > 0);
}

QString PelkAppBudgetEditorPresenter::validationMessage() const
{
    return t(QStringLiteral("Enter valid non-negative numbers (or leave blank for unlimited)."),
             QStringLiteral("Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın)."));
}

QString PelkAppBudgetEditorPresenter::savedMessage() const
{
    return t(QStringLiteral("App limits updated."), QStringLiteral("Uygulama limitleri güncellendi."));
}

QString PelkAppBudgetEditorPresenter::removedMessage() const
{
    return t(QStringLiteral("Caps removed."), QStringLiteral("Limitler kaldırıldı."));
}

void PelkAppBudgetEditorPresenter::toggle()
{
    if (!m_uiState)
        return;
    // The fields are filled while the panel is still closed, so it never appears with old text.
    // Closing skips this, and unsaved edits are replaced at the next opening.
    if (!m_uiState->isExpanded()) {
        m_uiState->hydrate(snapshot().currentAppBudget);
        m_uiState->setSavedNotice({});
    }
    m_uiState->setIsExpanded(!m_uiState->isExpanded());
}

QFuture<bool> PelkAppBudgetEditorPresenter::save()
{
    if (!m_uiState || !store())
        return QtFuture::makeReadyFuture(false);
    // Messages from an earlier try go first, so an old notice cannot stand beside the new result
    // while the store is working.
    m_uiState->setValidationError({});
    m_uiState->setSavedNotice({});
    const PelkLimitInput daily = PelkCreditsUIFormatter::parseLimitInput(m_uiState->dailyLimitText());
    const PelkLimitInput monthly = PelkCreditsUIFormatter::parseLimitInput(m_uiState->monthlyLimitText());
    // Both fields must parse before anything is sent; a valid daily cap is not saved alone when
    // the monthly one is rejected.
    if (!daily.valid || !monthly.valid) {
        m_uiState->setValidationError(validationMessage());
        return QtFuture::makeReadyFuture(false);
    }
    // The wording is fixed when the request starts, so a language change during the wait does not
    // affect this notice.
    const QString notice = savedMessage();
    QPointer<PelkBudgetEditorUIState> state = m_uiState;
    // Passing this as context runs the continuation in the presenter's thread and cancels it if
    // the presenter is destroyed first. The state has its own QPointer because it can disappear
    // separately.
    return store()->saveAppBudget(std::nullopt, daily.value, monthly.value, std::nullopt)
        .then(this, [state, notice](bool saved) {
            if (saved && state)
                state->setSavedNotice(notice);
            return saved;
        });
}

QFuture<bool> PelkAppBudgetEditorPresenter::clear()
{
    if (!m_uiState || !store())
        return QtFuture::makeReadyFuture(false);
    const QString notice = removedMessage();
    QPointer<PelkBudgetEditorUIState> state = m_uiState;
    return store()->deleteAppBudget(std::nullopt).then(this, [state, notice](bool removed) {
        // The fields are emptied only after the store confirms the removal; on failure the typed
        // caps stay in place and no notice is shown.
        if (removed && state) {
            state->setDailyLimitText({});
            state->setMonthlyLimitText({});
            state->setValidationError({});
            state->setSavedNotice(notice);
        }
        return removed;
    });
}
