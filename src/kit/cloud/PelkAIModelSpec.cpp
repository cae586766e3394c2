/*
 * Converts one catalogue model between JSON and a value, rates a local model against a machine's
 * memory, and hashes the value. Reading and writing use the same member names, so a record that is
 * written can be read back. The field list is spelled out by hand in fromJson, toJson and qHash,
 * and a new field has to be added to all three; the defaulted equality picks it up by itself. No
 * state is kept between calls.
 */
#include "PelkAIModelSpec.h"

#include "PelkAICatalogCoding.h"

using PelkAICatalogCoding::optionalRecord;
using PelkAICatalogCoding::requireStringList;

// An empty deployment, as in a default-made spec, counts as not local, so ramFit answers `cloud`
// for it.
bool PelkAIModelSpec::isLocal() const
{
    return deployment.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0;
}

// Both limits are inclusive. With no figures in the record they are 8 and 8 * 1.5 = 12: a host
// with 12 is comfortable, one with 8 or 11.9 is tight, and one with 7.9 exceeds.
PelkAIRamFit PelkAIModelSpec::ramFit(double hostRamGB) const
{
    // The second half of the test also guards the dereferences of localSpecs below.
    if (!isLocal() || !localSpecs)
        return PelkAIRamFit::cloud;
    const double minimum = localSpecs->minRamGb.value_or(defaultMinRamGb);
    // The factor applies to the minimum just chosen, so a record giving only a minimum of 16 gets
    // 24. One giving only a recommendation of 6 keeps the minimum of 8, and a host with 7 is then
    // comfortable.
    const double recommended = localSpecs->recommendedRamGb.value_or(minimum * defaultRecommendedFactor);
    // The recommendation is tested first, even when a catalogue puts it
    // below the minimum.
    if (hostRamGB >= recommended)
        return PelkAIRamFit::comfortable;
    if (hostRamGB >= minimum)
        return PelkAIRamFit::tight;
    // A NaN host figure fails both comparisons and ends here as well.
    return PelkAIRamFit::exceeds;
}

// Fills a default-made spec member by member. The choice between a require and an optional reader
// mirrors toJson: what may be left out there has to be read as optional here.
PelkAIModelSpec PelkAIModelSpec::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkAIModelSpec m;
    m.id = o.requireString("id");
    m.providerId = o.requireString("providerId");
    m.apiModelId = o.requireString("apiModelId");
    m.aliases = requireStringList(o, "aliases");
    m.displayName = o.requireString("displayName");
    m.family = o.requireString("family");
    m.vendor = o.requireString("vendor");
    m.tier = o.requireString("tier");
    m.deployment = o.requireString("deployment");
    m.status = o.requireString("status");
    m.releaseDate = o.optionalString("releaseDate");
    m.knowledgeCutoff = o.optionalString("knowledgeCutoff");
    m.license = o.optionalString("license");
    m.contextWindow = o.requireInteger("contextWindow");
    m.maxOutputTokens = o.requireInteger("maxOutputTokens");
    m.defaultMaxOutputTokens = o.requireInteger("defaultMaxOutputTokens");
    m.defaultTemperature = o.requireNumber("defaultTemperature");
    m.supportsTemperature = o.requireBoolean("supportsTemperature");
    m.usesMaxCompletionTokens = o.requireBoolean("usesMaxCompletionTokens");
    m.modalities = PelkAIModelModalities::fromJson(o.require("modalities"));
    m.capabilities = PelkAIModelCapabilities::fromJson(o.require("capabilities"));
    m.reasoningEffortLevels = requireStringList(o, "reasoningEffortLevels");
    // These three records are left out by toJson when empty, hence the optional reader, unlike
    // modalities and capabilities.
    m.pricing = optionalRecord<PelkAIModelPricing>(o, "pricing");
    m.performance = optionalRecord<PelkAIModelPerformance>(o, "performance");
    m.localSpecs = optionalRecord<PelkAILocalModelSpecs>(o, "localSpecs");
    m.recommendedFor = requireStringList(o, "recommendedFor");
    m.tags = requireStringList(o, "tags");
    m.sortOrder = o.requireInteger("sortOrder");
    m.summary = PelkAILocalizedText::fromJson(o.require("summary"));
    m.strengths = PelkAILocalizedList::fromJson(o.require("strengths"));
    m.limitations = PelkAILocalizedList::fromJson(o.require("limitations"));
    return m;
}

Json::Node PelkAIModelSpec::toJson() const
{
    // 31 is the member count with every optional filled: 25 set unconditionally, 3 through
    // setOptional and 3 behind the tests below. Keep it in step when adding a member.
    Json::Node node = Json::Node::object(31);
    node.set("id", id);
    node.set("providerId", providerId);
    node.set("apiModelId", apiModelId);
    node.set("aliases", aliases);
    node.set("displayName", displayName);
    node.set("family", family);
    node.set("vendor", vendor);
    node.set("tier", tier);
    node.set("deployment", deployment);
    node.set("status", status);
    node.setOptional("releaseDate", releaseDate);
    node.setOptional("knowledgeCutoff", knowledgeCutoff);
    node.setOptional("license", license);
    node.set("contextWindow", contextWindow);
    node.set("maxOutputTokens", maxOutputTokens);
    node.set("defaultMaxOutputTokens", defaultMaxOutputTokens);
    node.set("defaultTemperature", defaultTemperature);
    node.set("supportsTemperature", supportsTemperature);
    node.set("usesMaxCompletionTokens", usesMaxCompletionTokens);
    node.set("modalities", modalities.toJson());
    node.set("capabilities", capabilities.toJson());
    node.set("reasoningEffortLevels", reasoningEffortLevels);
    // The nested records need their own test because toJson is called on the contained value,
    // which an empty optional does not have.
    if (pricing)
        node.set("pricing", pricing->toJson());
    if (performance)
        node.set("performance", performance->toJson());
    if (localSpecs)
        node.set("localSpecs", localSpecs->toJson());
    node.set("recommendedFor", recommendedFor);
    node.set("tags", tags);
    node.set("sortOrder", sortOrder);
    node.set("summary", summary.toJson());
    node.set("strengths", strengths.toJson());
    node.set("limitations", limitations.toJson());
    return node;
}

// Covers the same fields as the defaulted equality. Equal specs must hash alike, so nothing that
// equality ignores may be fed in here.
size_t qHash(const PelkAIModelSpec &m, size_t seed)
{
    // The outer parentheses make result() apply to the whole chain; without them it would bind to
    // m.limitations alone.
    return (PelkAICatalogCoding::Hasher(seed)
            << m.id << m.providerId << m.apiModelId << m.aliases << m.displayName << m.family << m.vendor << m.tier
            << m.deployment << m.status << m.releaseDate << m.knowledgeCutoff << m.license << m.contextWindow
            << m.maxOutputTokens << m.defaultMaxOutputTokens << m.defaultTemperature << m.supportsTemperature
            << m.usesMaxCompletionTokens << m.modalities << m.capabilities << m.reasoningEffortLevels << m.pricing
            << m.performance << m.localSpecs << m.recommendedFor << m.tags << m.sortOrder << m.summary
            << m.strengths << m.limitations)
        .result();
}
