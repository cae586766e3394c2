#pragma once
// The gateway's list of AI providers and the model aliases it accepts.

#include "PelkGatewayAIProvider.h"
#include "json/Json.h"

#include <QList>
#include <QStringList>

struct PelkGatewayAIModelsResponse {
    qint64 creditUnitMicros = 0;   // as reported, not clamped
    QList<PelkGatewayAIProvider> providers;
    QStringList aliases;

    // Every key is required; throws Json::DecodeError.
    static PelkGatewayAIModelsResponse fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkGatewayAIModelsResponse &) const = default;
};
