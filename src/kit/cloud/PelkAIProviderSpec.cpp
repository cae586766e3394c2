/*
 * Moves a provider record between its JSON form in the model catalogue and a plain value, and
 * hashes it. Decoding fills a fresh record key by key, and encoding and hashing go through the
 * same fields in the same order, so the three lists have to change together. Nothing is shared
 * between calls.
 */
#include "PelkAIProviderSpec.h"

#include "PelkAICatalogCoding.h"

bool PelkAIProviderSpec::isLocal() const
{
    return deployment.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0;
}

PelkAIProviderSpec PelkAIProviderSpec::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkAIProviderSpec p;
    p.id = o.requireString("id");
    p.name = o.requireString("name");
    p.shortName = o.requireString("shortName");
    p.deployment = o.requireString("deployment");
    p.apiFormat = o.requireString("apiFormat");
    p.defaultBaseUrl = o.requireString("defaultBaseUrl");
    p.chatPath = o.requireString("chatPath");
    p.modelsPath = o.requireString("modelsPath");
    p.authType = o.requireString("authType");
    p.authHeader = o.requireString("authHeader");
    p.requiresApiKey = o.requireBoolean("requiresApiKey");
    p.apiKeyPrefix = o.requireString("apiKeyPrefix");
    p.website = o.requireString("website");
    p.apiKeyUrl = o.requireString("apiKeyUrl");
    p.docsUrl = o.requireString("docsUrl");
    p.status = o.requireString("status");
    p.accentColor = o.requireString("accentColor");
    p.sortOrder = o.requireInteger("sortOrder");
    // The one nested record: its raw value is handed on to the localized text's own decoder.
    p.description = PelkAILocalizedText::fromJson(o.require("description"));
    return p;
}

Json::Node PelkAIProviderSpec::toJson() const
{
    // The count given here equals the number of keys set below, so a new field changes both.
    Json::Node node = Json::Node::object(19);
    node.set("id", id);
    node.set("name", name);
    node.set("shortName", shortName);
    node.set("deployment", deployment);
    node.set("apiFormat", apiFormat);
    node.set("defaultBaseUrl", defaultBaseUrl);
    node.set("chatPath", chatPath);
    node.set("modelsPath", modelsPath);
    node.set("authType", authType);
    node.set("authHeader", authHeader);
    node.set("requiresApiKey", requiresApiKey);
    node.set("apiKeyPrefix", apiKeyPrefix);
    node.set("website", website);
    node.set("apiKeyUrl", apiKeyUrl);
    node.set("docsUrl", docsUrl);
    node.set("status", status);
    node.set("accentColor", accentColor);
    node.set("sortOrder", sortOrder);
    node.set("description", description.toJson());
    return node;
}

// Feeds the same 19 fields that the defaulted operator== compares, so equal specs get equal
// hashes. Leaving a new field out would keep that true but make specs that differ only there
// collide.
size_t qHash(const PelkAIProviderSpec &p, size_t seed)
{
    return (PelkAICatalogCoding::Hasher(seed)
            << p.id << p.name << p.shortName << p.deployment << p.apiFormat << p.defaultBaseUrl << p.chatPath
            << p.modelsPath << p.authType << p.authHeader << p.requiresApiKey << p.apiKeyPrefix << p.website
            << p.apiKeyUrl << p.docsUrl << p.status << p.accentColor << p.sortOrder << p.description)
        .result();
}
