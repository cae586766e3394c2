/*
 * Converts the gateway's model listing between JSON and its struct, leaving the fields of each
 * provider entry to PelkGatewayAIProvider.
 */
#include "PelkGatewayAIModelsResponse.h"

PelkGatewayAIModelsResponse PelkGatewayAIModelsResponse::fromJson(const Json::Value &value)
{
    // A decoding error leaves through here as an exception, so the caller never sees a half-filled
    // response.
    const Json::Object o = value.toObject();
    PelkGatewayAIModelsResponse response;
    response.creditUnitMicros = o.requireInteger("credit_unit_micros");
    for (const Json::Value provider : o.require("providers").toArray())
        response.providers.append(PelkGatewayAIProvider::fromJson(provider));
    // Aliases keep the order they arrive in, and equality depends on that order.
    for (const Json::Value alias : o.require("aliases").toArray())
        response.aliases.append(alias.toString());
    return response;
}

Json::Node PelkGatewayAIModelsResponse::toJson() const
{
    Json::Node node = Json::Node::object(3);
    node.set("credit_unit_micros", creditUnitMicros);
    Json::Node providerNodes = Json::Node::array(size_t(providers.size()));
    for (const PelkGatewayAIProvider &provider : providers)
        providerNodes.push(provider.toJson());
    node.set("providers", std::move(providerNodes));
    node.set("aliases", aliases);
    return node;
}
