#pragma once
// One AI model as the model catalogue describes it, cloud or local.

#include "PelkAILocalModelSpecs.h"
#include "PelkAILocalizedList.h"
#include "PelkAILocalizedText.h"
#include "PelkAIModelCapabilities.h"
#include "PelkAIModelModalities.h"
#include "PelkAIModelPerformance.h"
#include "PelkAIModelPricing.h"
#include "PelkAIRamFit.h"
#include "json/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

struct PelkAIModelSpec {
    QString id;
    QString providerId;
    QString apiModelId;
    QStringList aliases;
    QString displayName;
    QString family;
    QString vendor;
    QString tier;
    QString deployment;
    QString status;
    std::optional<QString> releaseDate;
    std::optional<QString> knowledgeCutoff;
    std::optional<QString> license;
    qint64 contextWindow = 0;
    qint64 maxOutputTokens = 0;
    qint64 defaultMaxOutputTokens = 0;
    double defaultTemperature = 0;
    bool supportsTemperature = false;
    bool usesMaxCompletionTokens = false;
    PelkAIModelModalities modalities;
    PelkAIModelCapabilities capabilities;
    QStringList reasoningEffortLevels;
    std::optional<PelkAIModelPricing> pricing;
    std::optional<PelkAIModelPerformance> performance;
    std::optional<PelkAILocalModelSpecs> localSpecs;
    QStringList recommendedFor;
    QStringList tags;
    qint64 sortOrder = 0;
    PelkAILocalizedText summary;
    PelkAILocalizedList strengths;
    PelkAILocalizedList limitations;

    // Memory assumed when the catalogue gives no minimum; the recommendation
    // defaults to one and a half times the minimum.
    static constexpr double defaultMinRamGb = 8;
    static constexpr double defaultRecommendedFactor = 1.5;

    // `deployment` is "local" in any letter case (not trimmed).
    bool isLocal() const;
    // `cloud` for a model that does not run here or has no local facts.
    PelkAIRamFit ramFit(double hostRamGB) const;

    static PelkAIModelSpec fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAIModelSpec &) const = default;
};

size_t qHash(const PelkAIModelSpec &model, size_t seed = 0);
