/*
 * Computes each pill value from the current account snapshot when it is read, so nothing is cached
 * here and the base's changed signal is enough to update bindings. Health status alone picks the
 * dot and border colours, while the triangle also reacts to a low balance or a budget warning. The
 * UI state has two roles: it holds the popover flag that togglePopover() flips, and it serves the
 * base as its source of language changes.
 */
#include "ai/PelkCreditsHeaderPillPresenter.h"

#include "ai/PelkCreditsUIFormatter.h"
#include "ai/PelkCreditsWalletPresenter.h"

PelkCreditsHeaderPillPresenter::PelkCreditsHeaderPillPresenter(QObject *parent) : PelkCreditsPresenter(parent)
{
    setRefreshesOnAppearance(true);
}

void PelkCreditsHeaderPillPresenter::setUiState(PelkCreditsHeaderPillUIState *state)
{
    if (state == m_uiState)
        return;
    m_uiState = state;
    // The base listens to this object's language revision and re-emits changed, so the pill's
    // texts are resolved again; null drops the old connection.
    setLanguageState(state);
    Q_EMIT uiStateChanged();
}

QString PelkCreditsHeaderPillPresenter::balanceText() const
{
    const PelkLanguage language = effectiveLanguage();
    return PelkCreditsUIFormatter::formatCredits(snapshot().availableCredits(), language) + u' '
           + PelkCreditsUIFormatter::creditUnit(language);
}

QString PelkCreditsHeaderPillPresenter::label() const
{
    return snapshot().hasAccount() ? balanceText() : t(QStringLiteral("Credits"), QStringLiteral("Kredi"));
}

QString PelkCreditsHeaderPillPresenter::tooltip() const
{
    const auto &s = snapshot();
    const QString host = PelkCreditsUIFormatter::portalHost();
    // The profile is dereferenced below, so the case without an account has to leave first.
    if (!s.hasAccount())
        return t(QStringLiteral("Connect your ") + host + QStringLiteral(" shared credits wallet"),
                 host + QStringLiteral(" ortak kredi cüzdanınızı bağlayın"));
    const QString email = s.profile->email.value_or(QString());
    QString text = balanceText() + QStringLiteral(" · ") + (email.isEmpty() ? host : email);
    if (!s.budgetWarnings.isEmpty())
        text += QStringLiteral(" — ") + s.budgetWarnings.first().message;
    return text;
}

QString PelkCreditsHeaderPillPresenter::dotToken() const
{
    return PelkCreditsWalletPresenter::healthTokenFor(snapshot().healthStatus);
}

QString PelkCreditsHeaderPillPresenter::borderToken() const
{
    switch (snapshot().healthStatus) {
    case PelkCreditsHealthStatus::warning:
        return QStringLiteral("warning");
    case PelkCreditsHealthStatus::critical:
        return QStringLiteral("danger");
    default:
        return QStringLiteral("borderSubtle");
    }
}

double PelkCreditsHeaderPillPresenter::borderOpacity() const
{
    switch (snapshot().healthStatus) {
    case PelkCreditsHealthStatus::warning:
        return 0.55;
    case PelkCreditsHealthStatus::critical:
        return 0.65;
    default:
        return 1.0;
    }
}

bool PelkCreditsHeaderPillPresenter::showsTriangle() const
{
    const auto &s = snapshot();
    if (!s.isSignedIn)
        return false;
    // Each source is enough by itself: a healthy status with lowBalance set still shows the
    // triangle, which triangleToken() then colours "warning".
    return (s.profile && s.profile->lowBalance) || !s.budgetWarnings.isEmpty()
           || s.healthStatus == PelkCreditsHealthStatus::warning || s.healthStatus == PelkCreditsHealthStatus::critical;
}

QString PelkCreditsHeaderPillPresenter::triangleToken() const
{
    return snapshot().healthStatus == PelkCreditsHealthStatus::critical ? QStringLiteral("danger") : QStringLiteral("warning");
}

void PelkCreditsHeaderPillPresenter::togglePopover()
{
    // The QPointer turns null when the state is destroyed, and a click then does nothing.
    if (m_uiState)
        m_uiState->setIsPopoverPresented(!m_uiState->isPopoverPresented());
}
