#pragma once
// The signed-in account as the gateway reports it. Balances are micros
// (millionths of a US dollar); caps and thresholds are credits.

#include "PelkAppBudgetStatus.h"
#include "PelkBudgetWarning.h"
#include "json/Json.h"

#include <QList>
#include <QString>

#include <optional>

struct PelkCreditAccountProfile {
    std::optional<QString> userId;
    std::optional<QString> email;
    std::optional<QString> name;
    qint64 balanceMicros = 0;
    qint64 heldMicros = 0;
    qint64 availableMicros = 0;
    qint64 creditUnitMicros = 1000;
    bool lowBalance = false;
    QString portalUrl;
    std::optional<double> lowBalanceThresholdCredits;
    std::optional<QList<PelkAppBudgetStatus>> appBudgets;
    std::optional<PelkAppBudgetStatus> currentAppBudget;
    std::optional<QList<PelkBudgetWarning>> budgetWarnings;

    PelkCreditAccountProfile(std::optional<QString> userId, std::optional<QString> email, std::optional<QString> name,
                             qint64 balanceMicros, qint64 heldMicros, qint64 availableMicros, qint64 creditUnitMicros,
                             bool lowBalance, QString portalUrl, std::optional<double> lowBalanceThresholdCredits,
                             std::optional<QList<PelkAppBudgetStatus>> appBudgets,
                             std::optional<PelkAppBudgetStatus> currentAppBudget,
                             std::optional<QList<PelkBudgetWarning>> budgetWarnings);

    // Low-balance line used when the profile names no threshold of its own.
    static constexpr double defaultLowBalanceThresholdCredits = 2000;

    double creditsAvailable() const;
    double creditsHeld() const;
    double availableUSD() const;
    // A copy with the available balance reported live (dollars win over
    // credits; non-finite counts as absent); unchanged when neither is usable.
    PelkCreditAccountProfile updatingBalance(std::optional<double> availableUSD,
                                             std::optional<double> creditsAvailable) const;

    // Every key optional; a present value of the wrong type, or a malformed
    // budget or warning, throws Json::DecodeError.
    static PelkCreditAccountProfile fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkCreditAccountProfile &) const = default;
};
