/*
 * Turns the gateway's account reply into a profile and back, converts its micros into credits or
 * dollars, and folds a newly reported balance into a copy. Decoding fills gaps with defaults and
 * hands budgets and warnings to their own decoders. The constructor stores what it is given, so
 * the conversions guard against a bad credit unit themselves. A profile is not changed by the
 * methods here; an updated balance comes back as a new value.
 */
#include "PelkCreditAccountProfile.h"

#include "PelkCreditsAccountManager.h"
#include "util/CoreFormat.h"
#include "util/SaturatingMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Treats NaN and the infinities as absent, so they never reach the rounding in updatingBalance().
std::optional<double> finite(std::optional<double> value)
{
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

// Keeps a missing list apart from an empty one: no key gives no value, while [] gives a list of
// length 0, and toJson() preserves the difference. An element that does not decode throws, which
// fails the whole profile instead of dropping that element.
template <typename T>
std::optional<QList<T>> optionalRecords(const Json::Object &o, std::string_view key)
{
    const std::optional<Json::Value> value = o.get(key);
    if (!value)
        return std::nullopt;
    QList<T> records;
    for (const Json::Value element : value->toArray())
        records.append(T::fromJson(element));
    return records;
}

template <typename T>
Json::Node recordsNode(const QList<T> &records)
{
    Json::Node array = Json::Node::array(size_t(records.size()));
    for (const T &record : records)
        array.push(record.toJson());
    return array;
}

} // namespace

PelkCreditAccountProfile::PelkCreditAccountProfile(
    std::optional<QString> userId, std::optional<QString> email, std::optional<QString> name, qint64 balanceMicros,
    qint64 heldMicros, qint64 availableMicros, qint64 creditUnitMicros, bool lowBalance, QString portalUrl,
    std::optional<double> lowBalanceThresholdCredits, std::optional<QList<PelkAppBudgetStatus>> appBudgets,
    std::optional<PelkAppBudgetStatus> currentAppBudget, std::optional<QList<PelkBudgetWarning>> budgetWarnings)
    : userId(std::move(userId))
    , email(std::move(email))
    , name(std::move(name))
    , balanceMicros(balanceMicros)
    , heldMicros(heldMicros)
    , availableMicros(availableMicros)
    , creditUnitMicros(creditUnitMicros)
    , lowBalance(lowBalance)
    , portalUrl(std::move(portalUrl))
    , lowBalanceThresholdCredits(lowBalanceThresholdCredits)
    , appBudgets(std::move(appBudgets))
    , currentAppBudget(std::move(currentAppBudget))
    , budgetWarnings(std::move(budgetWarnings))
{
}

double PelkCreditAccountProfile::creditsAvailable() const
{
    // The unit is raised to at least 1 because the constructor accepts 0 or a negative one, which
    // would spoil the division. With 2,500,000 micros available and a unit of 1000 this gives 2500
    // credits.
    return double(availableMicros) / double(std::max<qint64>(creditUnitMicros, 1));
}

double PelkCreditAccountProfile::creditsHeld() const
{
    return double(heldMicros) / double(std::max<qint64>(creditUnitMicros, 1));
}

double PelkCreditAccountProfile::availableUSD() const
{
    // Micros are a fixed fraction of a dollar, so the credit unit plays no part: 2,500,000 micros
    // are 2.5 dollars.
    return double(availableMicros) / 1'000'000.0;
}

PelkCreditAccountProfile PelkCreditAccountProfile::updatingBalance(std::optional<double> availableUSD,
                                                                   std::optional<double> creditsAvailable) const
{
    const qint64 unit = std::max<qint64>(creditUnitMicros, 1);
    // Filtering comes before the choice below, so an infinite dollar amount still lets a finite
    // credit amount be used.
    availableUSD = finite(availableUSD);
    creditsAvailable = finite(creditsAvailable);
    std::optional<qint64> available;
    // roundHalfAway clamps to 64 bits, so an absurd reported amount pins at
    // the limit instead of overflowing.
    if (availableUSD)
        available = std::max<qint64>(CoreFormat::roundHalfAway(*availableUSD * 1'000'000.0), 0);
    else if (creditsAvailable)
        available = std::max<qint64>(CoreFormat::roundHalfAway(*creditsAvailable * double(unit)), 0);
    if (!available)
        return *this;

    PelkCreditAccountProfile copy = *this;
    copy.availableMicros = *available;
    // Held micros are kept as they were, and the total is rebuilt from them. With 250,000 held, a
    // report of 1.5 dollars gives 1,500,000 available and a total of 1,750,000.
    copy.balanceMicros = SaturatingMath::add(*available, heldMicros);
    copy.creditUnitMicros = unit;
    const double threshold = lowBalanceThresholdCredits.value_or(defaultLowBalanceThresholdCredits);
    // Zero is low whatever the threshold, even one of 0. Otherwise the comparison is strict: with
    // the default threshold and a unit of 1000, 1,500,000 micros are 1500 credits and low, while
    // exactly 2000 credits are not.
    copy.lowBalance = *available == 0 || double(*available) / double(unit) < threshold;
    return copy;
}

PelkCreditAccountProfile PelkCreditAccountProfile::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    std::optional<QString> userId = o.optionalString("user_id");
    std::optional<QString> email = o.optionalString("email");
    std::optional<QString> name = o.optionalString("name");
    // Available and held come first: a missing total is their sum.
    const qint64 available = o.integer("available_micros", 0);
    const qint64 held = o.integer("held_micros", 0);
    // A total that is present is taken as it stands, even if it is not the sum. Without one, 900
    // available and 100 held give 1000, and the addition saturates instead of overflowing.
    const qint64 balance = o.contains("balance_micros") ? o.integer("balance_micros")
                                                        : SaturatingMath::add(available, held);
    // A missing unit becomes 1000, while a reported 0 or negative one becomes 1.
    const qint64 unit = std::max<qint64>(o.integer("credit_unit_micros", 1000), 1);
    const bool low = o.boolean("low_balance", false);
    QString portal = o.string("portal_url", PelkCreditsAccountManager::defaultPortalURL());
    std::optional<double> threshold = o.optionalNumber("low_balance_threshold_credits");
    std::optional<QList<PelkAppBudgetStatus>> budgets = optionalRecords<PelkAppBudgetStatus>(o, "app_budgets");
    std::optional<PelkAppBudgetStatus> current;
    if (const std::optional<Json::Value> currentValue = o.get("current_app_budget"))
        current = PelkAppBudgetStatus::fromJson(*currentValue);
    std::optional<QList<PelkBudgetWarning>> warnings = optionalRecords<PelkBudgetWarning>(o, "budget_warnings");
    return PelkCreditAccountProfile(std::move(userId), std::move(email), std::move(name), balance, held, available,
                                    unit, low, std::move(portal), threshold, std::move(budgets), std::move(current),
                                    std::move(warnings));
}

Json::Node PelkCreditAccountProfile::toJson() const
{
    Json::Node node = Json::Node::object(13);
    node.setOptional("user_id", userId);
    node.setOptional("email", email);
    node.setOptional("name", name);
    node.set("balance_micros", balanceMicros);
    node.set("held_micros", heldMicros);
    node.set("available_micros", availableMicros);
    node.set("credit_unit_micros", creditUnitMicros);
    node.set("low_balance", lowBalance);
    node.set("portal_url", portalUrl);
    node.setOptional("low_balance_threshold_credits", lowBalanceThresholdCredits);
    // The list is written whenever it exists, even when empty, so decoding the result gives back
    // an empty list and not a missing one.
    if (appBudgets)
        node.set("app_budgets", recordsNode(*appBudgets));
    if (currentAppBudget)
        node.set("current_app_budget", currentAppBudget->toJson());
    if (budgetWarnings)
        node.set("budget_warnings", recordsNode(*budgetWarnings));
    return node;
}
