#pragma once
// One application's spending caps and use, in credits.

#include "json/Json.h"

#include <QString>

#include <optional>

struct PelkAppBudgetStatus {
    QString app;
    std::optional<double> dailyLimitCredits;
    std::optional<double> monthlyLimitCredits;
    double spentTodayCredits = 0;
    double spentMonthCredits = 0;
    std::optional<double> dailyRatio;
    std::optional<double> monthlyRatio;
    bool nearLimit = false;
    bool exceeded = false;
    std::optional<double> lowBalanceThresholdCredits;

    PelkAppBudgetStatus() = default;
    PelkAppBudgetStatus(QString app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
                        double spentTodayCredits, double spentMonthCredits, std::optional<double> dailyRatio,
                        std::optional<double> monthlyRatio, bool nearLimit, bool exceeded,
                        std::optional<double> lowBalanceThresholdCredits);

    QString id() const { return app; }
    // The gateway's ratio, else spent over a cap above 0, else none.
    std::optional<double> effectiveDailyRatio() const;
    std::optional<double> effectiveMonthlyRatio() const;
    bool hasAnyLimit() const;

    // "app" is required, every other key lenient; throws Json::DecodeError.
    static PelkAppBudgetStatus fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAppBudgetStatus &) const = default;
};
