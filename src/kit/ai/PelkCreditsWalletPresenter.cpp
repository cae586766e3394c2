/*
 * Builds the wallet's texts from the account snapshot and passes its actions on to the store. An
 * action returns no result here: the store's signals bring a new snapshot through the base, and
 * changed makes the texts be read again. The account texts stay empty until showsAccount() holds,
 * which also guards their access to the profile. Without a store the actions do nothing.
 */
#include "ai/PelkCreditsWalletPresenter.h"

#include "ai/PelkCreditsUIFormatter.h"
#include "cloud/PelkCreditsAccountStore.h"
#include "util/CoreFormat.h"

#include <cmath>

using PelkCreditsUIFormatter::formatCredits;

PelkCreditsWalletPresenter::PelkCreditsWalletPresenter(QObject *parent) : PelkCreditsPresenter(parent)
{
    setRefreshesOnAppearance(true);
}

// The header pill's dot uses this mapping too, so both show the same colour for a status. Having
// no default lets the compiler warn about a status without a case.
QString PelkCreditsWalletPresenter::healthTokenFor(PelkCreditsHealthStatus status)
{
    switch (status) {
    case PelkCreditsHealthStatus::healthy:
        return QStringLiteral("success");
    case PelkCreditsHealthStatus::warning:
        return QStringLiteral("warning");
    case PelkCreditsHealthStatus::critical:
        return QStringLiteral("danger");
    case PelkCreditsHealthStatus::disconnected:
        break;
    }
    return QStringLiteral("textMuted");
}

QString PelkCreditsWalletPresenter::title() const
{
    return t(QStringLiteral("QuespoOn Credits"), QStringLiteral("QuespoOn Kredisi"));
}

QString PelkCreditsWalletPresenter::refreshText() const
{
    return t(QStringLiteral("Refresh"), QStringLiteral("Yenile"));
}

QString PelkCreditsWalletPresenter::balanceText() const
{
    if (!showsAccount())
        return {};
    const PelkLanguage language = effectiveLanguage();
    return formatCredits(snapshot().availableCredits(), language) + u' ' + PelkCreditsUIFormatter::creditUnit(language);
}

QString PelkCreditsWalletPresenter::dollarText() const
{
    if (!showsAccount())
        return {};
    // Dollars come from the micros directly, a million to the dollar, and not from the credit
    // unit: 12'500'000 gives "≈ $12.50".
    double dollars = double(snapshot().profile->availableMicros) / 1'000'000.0;
    if (!std::isfinite(dollars) || dollars < 0)
        dollars = 0;
    return QStringLiteral("≈ $") + CoreFormat::fixed(dollars, 2);
}

QString PelkCreditsWalletPresenter::emailText() const
{
    if (!showsAccount())
        return {};
    return snapshot().profile->email.value_or(QString());
}

QString PelkCreditsWalletPresenter::heldText() const
{
    // The account check must stay first, since the second condition dereferences the profile.
    if (!showsAccount() || snapshot().profile->heldMicros < 1)
        return {};
    const auto &profile = *snapshot().profile;
    // A unit of 1 or less counts as 1, which rules out a division by zero. With 1'500'000 held and
    // a unit of 1'000'000, the English text ends in "1.5".
    const double unit = profile.creditUnitMicros > 1 ? double(profile.creditUnitMicros) : 1.0;
    return QStringLiteral("· ") + t(QStringLiteral("Held"), QStringLiteral("Bloke")) + QStringLiteral(": ")
           + formatCredits(double(profile.heldMicros) / unit, effectiveLanguage());
}

QString PelkCreditsWalletPresenter::topUpText() const
{
    return t(QStringLiteral("Top Up ↗"), QStringLiteral("Kredi Yükle ↗"));
}

QString PelkCreditsWalletPresenter::manageText() const
{
    return t(QStringLiteral("Manage in Portal ↗"), QStringLiteral("Portalda Yönet ↗"));
}

QString PelkCreditsWalletPresenter::signOutText() const
{
    return t(QStringLiteral("Sign Out"), QStringLiteral("Çıkış"));
}

QString PelkCreditsWalletPresenter::introText() const
{
    const QString host = PelkCreditsUIFormatter::portalHost();
    // Each language has its own whole sentence, because the host name stands at a different place
    // in it.
    return t(QStringLiteral("Connect your ") + host
                 + QStringLiteral(" account once to share QuespoOn AI credits and per-app spending limits across all QuespoOn apps."),
             QStringLiteral("Tek seferde ") + host
                 + QStringLiteral(" hesabınızı bağlayarak tüm QuespoOn uygulamalarında ortak AI kredisi ve uygulama bazlı harcama limiti kullanın."));
}

QString PelkCreditsWalletPresenter::errorText() const
{
    // The store's message is shown as it stands, without passing through t().
    return snapshot().lastError.value_or(QString());
}

void PelkCreditsWalletPresenter::refresh()
{
    // isRefreshing() reads the snapshot, so further clicks are ignored once the store has reported
    // a running refresh.
    if (store() && !isRefreshing())
        store()->refresh();
}

void PelkCreditsWalletPresenter::signOut()
{
    if (store())
        store()->signOut();
}

void PelkCreditsWalletPresenter::openTopUpPage()
{
    // Passes the language of the wallet's own texts, so an override set on this presenter reaches
    // the store as well.
    if (store())
        store()->openTopUpPage(effectiveLanguage());
}

void PelkCreditsWalletPresenter::openBudgetsPage()
{
    if (store())
        store()->openBudgetsPage(effectiveLanguage());
}
