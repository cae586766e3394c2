/*
 * Supplies the account section's texts and its summary switch on top of the wallet presenter. Each
 * text getter hands an English and a Turkish wording to t(), and the summary state is worked out
 * from the base's snapshot at each call, so this class stores nothing of its own.
 */
#include "ai/PelkAISettingsCreditsPresenter.h"

PelkAISettingsCreditsPresenter::PelkAISettingsCreditsPresenter(QObject *parent) : PelkCreditsWalletPresenter(parent)
{
    setRefreshesOnAppearance(false);
}

QString PelkAISettingsCreditsPresenter::sectionTitle() const
{
    return t(QStringLiteral("1. QuespoOn Account (Easiest Way)"), QStringLiteral("1. QuespoOn Hesabı (En Kolay Yol)"));
}

QString PelkAISettingsCreditsPresenter::notConnectedText() const
{
    return t(QStringLiteral("Not connected"), QStringLiteral("Bağlı değil"));
}

QString PelkAISettingsCreditsPresenter::spendingText() const
{
    return t(QStringLiteral("Spending ↗"), QStringLiteral("Harcama Özeti ↗"));
}

QString PelkAISettingsCreditsPresenter::pitchText() const
{
    return t(QStringLiteral("Use all AI models right away with one account — no API keys or technical setup needed."),
             QStringLiteral("API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen kullanın."));
}

bool PelkAISettingsCreditsPresenter::showsSummary() const
{
    // An account alone is not enough: there must be a budget warning or a budget for the current
    // app to sum up.
    return showsAccount() && (!snapshot().budgetWarnings.isEmpty() || snapshot().currentAppBudget.has_value());
}

QString PelkAISettingsCreditsPresenter::editorToggleText() const
{
    return t(QStringLiteral("Spending limits & low-balance alerts"),
             QStringLiteral("Harcama limiti ve düşük bakiye uyarısı"));
}
