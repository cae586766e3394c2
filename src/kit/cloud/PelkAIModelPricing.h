#pragma once
// A catalogue model's prices per one million tokens.

#include "json/Json.h"

#include <QString>

#include <optional>

struct PelkAIModelPricing {
    QString currency;
    std::optional<double> inputPer1M;
    std::optional<double> outputPer1M;
    std::optional<double> cachedInputPer1M;
    std::optional<double> cacheWritePer1M;
    std::optional<double> batchInputPer1M;
    std::optional<double> batchOutputPer1M;
    bool freeTierAvailable = false;

    // Neither input nor output costs anything (absent counts as nothing).
    // A free tier alone does not make a model free.
    bool isFree() const;

    static PelkAIModelPricing fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAIModelPricing &) const = default;
};

size_t qHash(const PelkAIModelPricing &pricing, size_t seed = 0);
