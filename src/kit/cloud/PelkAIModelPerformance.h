/*
 * A value record that passes between JSON and memory; after decoding, the speed tier is always
 * set, while each estimate and score may be absent, which is not the same as zero.
 */
#pragma once
// How fast and how good the catalogue says a model is.

#include "json/Json.h"

#include <QString>

#include <optional>

struct PelkAIModelPerformance {
    QString speedTier;
    std::optional<qint64> tokensPerSecEstimate;
    std::optional<qint64> ttftMsEstimate;
    std::optional<qint64> qualityScore;
    std::optional<qint64> codingScore;
    std::optional<qint64> agenticScore;
    std::optional<qint64> visionScore;
    std::optional<qint64> reasoningScore;

    static PelkAIModelPerformance fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAIModelPerformance &) const = default;
};

size_t qHash(const PelkAIModelPerformance &performance, size_t seed = 0);
