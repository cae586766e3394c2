#pragma once
// One AI provider as the model catalogue describes it. Every key is required.

#include "PelkAILocalizedText.h"
#include "json/Json.h"

#include <QString>

struct PelkAIProviderSpec {
    QString id;
    QString name;
    QString shortName;
    QString deployment;
    QString apiFormat;
    QString defaultBaseUrl;
    QString chatPath;
    QString modelsPath;
    QString authType;
    QString authHeader;
    bool requiresApiKey = false;
    QString apiKeyPrefix;
    QString website;
    QString apiKeyUrl;
    QString docsUrl;
    QString status;
    QString accentColor;
    qint64 sortOrder = 0;
    PelkAILocalizedText description;

    // `deployment` is "local" in any letter case (not trimmed).
    bool isLocal() const;

    static PelkAIProviderSpec fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAIProviderSpec &) const = default;
};

size_t qHash(const PelkAIProviderSpec &provider, size_t seed = 0);
