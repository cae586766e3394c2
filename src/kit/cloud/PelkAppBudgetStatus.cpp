/*
 * Decodes an application's budget as the gateway reports it, encodes it again, and works out how
 * much of a cap is used. The stored ratios and flags stay as received; the effective ratios are
 * computed on request from them, the amounts spent and the caps. A decoded record can therefore be
 * written back without derived figures slipping into it.
 */
#include "PelkAppBudgetStatus.h"

#include <utility>

namespace {

// Shared by the daily and monthly forms, which pass in their own three figures. Nothing is
// clamped, so spending beyond the cap gives a result above 1.
std::optional<double> ratio(std::optional<double> reported, double spent, std::optional<double> limit)
{
    // A reported ratio wins even when it disagrees with the amount spent and the cap.
    if (reported)
        return reported;
    // Asking for a cap above 0 also rules out a division by zero: 30 spent of 120 gives 0.25,
    // while a cap of 0 gives no ratio.
    if (limit && *limit > 0)
        return spent / *limit;
    return std::nullopt;
}

} // namespace

PelkAppBudgetStatus::PelkAppBudgetStatus(QString app, std::optional<double> dailyLimitCredits,
                                         std::optional<double> monthlyLimitCredits, double spentTodayCredits,
                                         double spentMonthCredits, std::optional<double> dailyRatio,
                                         std::optional<double> monthlyRatio, bool nearLimit, bool exceeded,
                                         std::optional<double> lowBalanceThresholdCredits)
    : app(std::move(app))
    , dailyLimitCredits(dailyLimitCredits)
    , monthlyLimitCredits(monthlyLimitCredits)
    , spentTodayCredits(spentTodayCredits)
    , spentMonthCredits(spentMonthCredits)
    , dailyRatio(dailyRatio)
    , monthlyRatio(monthlyRatio)
    , nearLimit(nearLimit)
    , exceeded(exceeded)
    , lowBalanceThresholdCredits(lowBalanceThresholdCredits)
{
}

std::optional<double> PelkAppBudgetStatus::effectiveDailyRatio() const
{
    return ratio(dailyRatio, spentTodayCredits, dailyLimitCredits);
}

std::optional<double> PelkAppBudgetStatus::effectiveMonthlyRatio() const
{
    return ratio(monthlyRatio, spentMonthCredits, monthlyLimitCredits);
}

bool PelkAppBudgetStatus::hasAnyLimit() const
{
    // A cap of 0 or below counts as no cap, the same rule ratio() applies; a reported ratio alone
    // does not make a limit.
    return (dailyLimitCredits && *dailyLimitCredits > 0) || (monthlyLimitCredits && *monthlyLimitCredits > 0);
}

PelkAppBudgetStatus PelkAppBudgetStatus::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkAppBudgetStatus status;
    status.app = o.requireString("app");
    status.dailyLimitCredits = o.optionalNumber("daily_limit_credits");
    status.monthlyLimitCredits = o.optionalNumber("monthly_limit_credits");
    status.spentTodayCredits = o.number("spent_today_credits");
    status.spentMonthCredits = o.number("spent_month_credits");
    status.dailyRatio = o.optionalNumber("daily_ratio");
    status.monthlyRatio = o.optionalNumber("monthly_ratio");
    status.nearLimit = o.boolean("near_limit");
    status.exceeded = o.boolean("exceeded");
    status.lowBalanceThresholdCredits = o.optionalNumber("low_balance_threshold_credits");
    return status;
}

Json::Node PelkAppBudgetStatus::toJson() const
{
    Json::Node node = Json::Node::object(10);
    node.set("app", app);
    node.setOptional("daily_limit_credits", dailyLimitCredits);
    node.setOptional("monthly_limit_credits", monthlyLimitCredits);
    node.set("spent_today_credits", spentTodayCredits);
    node.set("spent_month_credits", spentMonthCredits);
    node.setOptional("daily_ratio", dailyRatio);
    node.setOptional("monthly_ratio", monthlyRatio);
    node.set("near_limit", nearLimit);
    node.set("exceeded", exceeded);
    node.setOptional("low_balance_threshold_credits", lowBalanceThresholdCredits);
    return node;
}
