/*
 * Reads one provider entry from JSON and writes it back under the same seven keys, so what toJson
 * writes has every key fromJson requires.
 */
#include "PelkGatewayAIProvider.h"

PelkGatewayAIProvider PelkGatewayAIProvider::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkGatewayAIProvider provider;
    provider.id = o.requireString("id");
    provider.name = o.requireString("name");
    provider.description = o.requireString("description");
    provider.status = o.requireString("status");
    provider.priceMultiplier = o.requireNumber("price_multiplier");
    provider.holdUSD = o.requireNumber("hold_usd");
    // Models are appended in the order received, and equality depends on that order. An error here
    // discards the fields already read.
    for (const Json::Value model : o.require("models").toArray())
        provider.models.append(model.toString());
    return provider;
}

Json::Node PelkGatewayAIProvider::toJson() const
{
    Json::Node node = Json::Node::object(7);
    node.set("id", id);
    node.set("name", name);
    node.set("description", description);
    node.set("status", status);
    node.set("price_multiplier", priceMultiplier);
    node.set("hold_usd", holdUSD);
    node.set("models", models);
    return node;
}
