#pragma once
// A warning the gateway attaches to the account; its message is shown as is.

#include "json/Json.h"

#include <QString>

#include <optional>

struct PelkBudgetWarning {
    QString kind;
    QString severity;
    std::optional<QString> app;
    QString message;

    PelkBudgetWarning() = default;
    PelkBudgetWarning(QString kind, QString severity, std::optional<QString> app, QString message);

    // kind|severity|app (empty when absent)|message
    QString id() const;
    bool isCritical() const;

    // "kind", "severity" and "message" are required; throws Json::DecodeError.
    static PelkBudgetWarning fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkBudgetWarning &) const = default;
};
