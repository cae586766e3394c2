#pragma once
// One AI provider the credits gateway offers, as the gateway describes it.

#include "json/Json.h"

#include <QString>
#include <QStringList>

struct PelkGatewayAIProvider {
    QString id;
    QString name;
    QString description;
    QString status;
    double priceMultiplier = 0;
    double holdUSD = 0;
    QStringList models;

    // Every key is required; throws Json::DecodeError.
    static PelkGatewayAIProvider fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkGatewayAIProvider &) const = default;
};
