#pragma once
// The chat configuration a host owns and hands to the client with every
// call: which back end, the complete chat address, and the model. Nothing is
// trimmed or checked here; the client parses the address when it sends.

#include "PelkAIProvider.h"
#include "json/Json.h"

#include <QString>

#include <optional>

struct PelkAIConfig {
    PelkAIProvider provider;
    QString endpointURL;
    QString model;

    // Only an absent endpoint or model takes the provider's default; an
    // empty or blank text is kept as given.
    explicit PelkAIConfig(PelkAIProvider provider, const std::optional<QString> &endpointURL = std::nullopt,
                          const std::optional<QString> &model = std::nullopt);

    // Strict: every key required, texts only, the provider's exact raw
    // value. Throws Json::DecodeError; never fills a default.
    static PelkAIConfig fromJson(const Json::Value &value);
    // "provider", "endpointURL", "model".
    Json::Node toJson() const;

    bool operator==(const PelkAIConfig &) const = default;
};
