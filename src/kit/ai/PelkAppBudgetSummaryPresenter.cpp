/*
 * Turns the snapshot's budget into display-ready text, colour tokens and bar values. The static
 * spendingRow does the arithmetic from its arguments alone, spendingRows feeds it today's and this
 * month's figures, and rows repacks the results as maps for QML. Badge, rows and warnings are
 * worked out afresh from the snapshot at each call, so nothing is cached here. Without a budget
 * the badge and the rows are empty, while the warnings are still listed.
 */
#include "ai/PelkAppBudgetSummaryPresenter.h"

#include "ai/PelkCreditsUIFormatter.h"
#include "localization/PelkLocalizationStore.h"
#include "util/CoreFormat.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

using PelkCreditsUIFormatter::formatCredits;

QString PelkAppBudgetSummaryPresenter::title() const
{
    const QString app = snapshot().currentAppName;
    return t(app + QStringLiteral(" Spending"), app + QStringLiteral(" Harcaması"));
}

QString PelkAppBudgetSummaryPresenter::badgeText() const
{
    const auto &budget = snapshot().currentAppBudget;
    if (!budget)
        return {};
    // Exceeded is tested before nearLimit, so a budget with both flags set shows the stronger
    // badge.
    if (budget->exceeded)
        return t(QStringLiteral("Cap Reached"), QStringLiteral("Limit Doldu"));
    if (budget->nearLimit)
        return t(QStringLiteral("Near Cap"), QStringLiteral("Limite Yakın"));
    return {};
}

QString PelkAppBudgetSummaryPresenter::badgeToken() const
{
    const auto &budget = snapshot().currentAppBudget;
    if (!budget)
        return {};
    // Same order of tests as badgeText, so that wording and colour always describe the same state.
    if (budget->exceeded)
        return QStringLiteral("danger");
    if (budget->nearLimit)
        return QStringLiteral("warning");
    return {};
}

QString PelkAppBudgetSummaryPresenter::noCapText() const
{
    const QString app = snapshot().currentAppName;
    return t(QStringLiteral("No spending cap configured for ") + app + QStringLiteral(" yet."),
             app + QStringLiteral(" için henüz harcama limiti tanımlanmadı."));
}

PelkBudgetSpendingRow PelkAppBudgetSummaryPresenter::spendingRow(const QString &title, std::optional<double> limit,
                                                                 double spent, std::optional<double> reportedRatio,
                                                                 PelkLanguage language)
{
    PelkBudgetSpendingRow row;
    row.title = title;
    // A limit of zero or less counts as no cap, which also keeps the division below from dividing
    // by zero.
    row.capped = limit && *limit > 0;
    // A reported ratio wins over the computed one, even for an uncapped row. Without it, 30 spent
    // of 40 gives 0.75.
    row.ratio = reportedRatio ? *reportedRatio : (row.capped ? spent / *limit : 0.0);
    const QString unit = PelkCreditsUIFormatter::creditUnit(language);
    if (!row.capped) {
        row.valueText = formatCredits(spent, language) + u' ' + unit + QStringLiteral(" · ")
                        + pelkText(QStringLiteral("No cap"), QStringLiteral("Limitsiz"), language);
        // An uncapped row leaves here with percent 0, an empty barToken and barFill 0, the
        // defaults of the struct.
        return row;
    }
    // The minimum is taken in 64 bits, before narrowing to int: a ratio of 12.5 gives 1250 and is
    // shown as 999.
    row.percent = int(std::min<qint64>(CoreFormat::roundHalfAway(row.ratio * 100), 999));
    row.valueText = formatCredits(spent, language) + QStringLiteral(" / ") + formatCredits(*limit, language) + u' '
                    + unit + QStringLiteral(" (") + QString::number(row.percent) + QStringLiteral("%)");
    // The colour follows the unrounded ratio, so 0.996 reads as 100% in the text but still gets
    // "warning".
    row.barToken = row.ratio >= 1 ? QStringLiteral("danger")
                   : row.ratio >= 0.8 ? QStringLiteral("warning")
                                      : QStringLiteral("success");
    // std::clamp would hand a NaN back unchanged, so it is turned into an empty bar first. A ratio
    // of 1.3 fills the bar to 1.0.
    row.barFill = std::isnan(row.ratio) ? 0.0 : std::clamp(row.ratio, 0.0, 1.0);
    return row;
}

QList<PelkBudgetSpendingRow> PelkAppBudgetSummaryPresenter::spendingRows() const
{
    const auto &budget = snapshot().currentAppBudget;
    if (!budget)
        return {};
    const PelkLanguage language = effectiveLanguage();
    return {spendingRow(t(QStringLiteral("Today"), QStringLiteral("Bugün")), budget->dailyLimitCredits,
                        budget->spentTodayCredits, budget->dailyRatio, language),
            spendingRow(t(QStringLiteral("This Month"), QStringLiteral("Bu Ay")), budget->monthlyLimitCredits,
                        budget->spentMonthCredits, budget->monthlyRatio, language)};
}

QVariantList PelkAppBudgetSummaryPresenter::rows() const
{
    QVariantList list;
    // ratio and percent are not exported; QML sees the percentage only inside valueText.
    for (const PelkBudgetSpendingRow &row : spendingRows())
        list.append(QVariantMap{{QStringLiteral("title"), row.title},
                                {QStringLiteral("valueText"), row.valueText},
                                {QStringLiteral("capped"), row.capped},
                                {QStringLiteral("barToken"), row.barToken},
                                {QStringLiteral("barFill"), row.barFill}});
    return list;
}

QString PelkAppBudgetSummaryPresenter::warningToken(const PelkBudgetWarning &warning)
{
    return warning.isCritical() ? QStringLiteral("danger") : QStringLiteral("warning");
}

QString PelkAppBudgetSummaryPresenter::warningSymbol(const PelkBudgetWarning &warning)
{
    return warning.isCritical() ? QStringLiteral("exclamationmark.octagon.fill")
                                : QStringLiteral("exclamationmark.triangle.fill");
}

QVariantList PelkAppBudgetSummaryPresenter::warnings() const
{
    QVariantList list;
    for (const PelkBudgetWarning &warning : snapshot().budgetWarnings)
        list.append(QVariantMap{{QStringLiteral("id"), warning.id()},
                                {QStringLiteral("message"), warning.message},
                                {QStringLiteral("symbol"), warningSymbol(warning)},
                                {QStringLiteral("token"), warningToken(warning)}});
    return list;
}
