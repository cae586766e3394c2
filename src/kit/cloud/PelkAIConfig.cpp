/*
 * Fills in a provider's default address and model where none is given, and converts a
 * configuration to and from JSON with the same three keys.
 */
#include "PelkAIConfig.h"

PelkAIConfig::PelkAIConfig(PelkAIProvider provider, const std::optional<QString> &endpointURL,
                           const std::optional<QString> &model)
    : provider(provider),
      endpointURL(endpointURL ? *endpointURL : provider.defaultEndpoint()),
      model(model ? *model : provider.defaultModel())
{
}

PelkAIConfig PelkAIConfig::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    const PelkAIProvider provider = o.requireEnumeration<PelkAIProvider>("provider", "PelkAIProvider");
    // Both texts arrive as present optionals, so an empty "model" stays empty and does not become
    // the default.
    return PelkAIConfig(provider, o.requireString("endpointURL"), o.requireString("model"));
}

Json::Node PelkAIConfig::toJson() const
{
    Json::Node node = Json::Node::object(3);
    node.set("provider", provider.rawValue());
    node.set("endpointURL", endpointURL);
    node.set("model", model);
    return node;
}
