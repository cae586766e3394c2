// The small records a catalogue model entry is built from.

#include "PelkAICatalogCoding.h"
#include "PelkAILocalModelSpecs.h"
#include "PelkAIModelCapabilities.h"
#include "PelkAIModelModalities.h"
#include "PelkAIModelPerformance.h"
#include "PelkAIModelPricing.h"
#include "PelkAIRamFit.h"

using PelkAICatalogCoding::Hasher;

// --- Modalities ------------------------------------------------------------

PelkAIModelModalities PelkAIModelModalities::fromJson(const Json::Value &value)
{
    // Both lists are required. An empty list is a value, while a missing key fails the decoding.
    const Json::Object o = value.toObject();
    return {PelkAICatalogCoding::requireStringList(o, "input"), PelkAICatalogCoding::requireStringList(o, "output")};
}

Json::Node PelkAIModelModalities::toJson() const
{
    Json::Node node = Json::Node::object(2);
    node.set("input", input);
    node.set("output", output);
    return node;
}

// Feeds in the same two lists that the defaulted equality compares, input before output.
size_t qHash(const PelkAIModelModalities &modalities, size_t seed)
{
    return (Hasher(seed) << modalities.input << modalities.output).result();
}

// --- Capabilities ----------------------------------------------------------

namespace {

// One table for decoding, encoding and hashing, in the catalogue's order.
struct CapabilityFlag {
    // The JSON key of the flag, used for reading as well as for writing.
    const char *key;
    // A pointer to the data member, which lets one loop reach a different flag in each row through
    // the .* and ->* operators.
    bool PelkAIModelCapabilities::*member;
};

// A new flag in the struct needs a row here. Without one it would stay false after decoding and be
// left out of the JSON and the hash, while the defaulted equality would still compare it.
constexpr CapabilityFlag capabilityFlags[] = {
    {"toolCalling", &PelkAIModelCapabilities::toolCalling},
    {"parallelToolCalling", &PelkAIModelCapabilities::parallelToolCalling},
    {"vision", &PelkAIModelCapabilities::vision},
    {"reasoning", &PelkAIModelCapabilities::reasoning},
    {"structuredOutputs", &PelkAIModelCapabilities::structuredOutputs},
    {"jsonMode", &PelkAIModelCapabilities::jsonMode},
    {"streaming", &PelkAIModelCapabilities::streaming},
    {"systemPrompt", &PelkAIModelCapabilities::systemPrompt},
    {"promptCaching", &PelkAIModelCapabilities::promptCaching},
    {"webSearch", &PelkAIModelCapabilities::webSearch},
    {"computerUse", &PelkAIModelCapabilities::computerUse},
    {"codeExecution", &PelkAIModelCapabilities::codeExecution},
    {"pdfInput", &PelkAIModelCapabilities::pdfInput},
    {"audioInput", &PelkAIModelCapabilities::audioInput},
    {"audioOutput", &PelkAIModelCapabilities::audioOutput},
};

} // namespace

// Walks the table and assigns each flag through its member pointer. The first key that is missing
// stops the loop by throwing, so the partly filled record is never returned.
PelkAIModelCapabilities PelkAIModelCapabilities::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkAIModelCapabilities capabilities;
    for (const CapabilityFlag &flag : capabilityFlags)
        capabilities.*flag.member = o.requireBoolean(flag.key);
    return capabilities;
}

Json::Node PelkAIModelCapabilities::toJson() const
{
    // The size follows the table, now fifteen rows, so it needs no change when a row is added.
    Json::Node node = Json::Node::object(std::size(capabilityFlags));
    for (const CapabilityFlag &flag : capabilityFlags)
        node.set(flag.key, this->*flag.member);
    return node;
}

// Takes the flags in table order; rows can be moved without touching this loop, though the
// resulting hash values may then differ.
size_t qHash(const PelkAIModelCapabilities &capabilities, size_t seed)
{
    Hasher hasher(seed);
    for (const CapabilityFlag &flag : capabilityFlags)
        hasher << capabilities.*flag.member;
    return hasher.result();
}

// --- Pricing ---------------------------------------------------------------

bool PelkAIModelPricing::isFree() const
{
    // == 0 also holds for -0.0.
    const auto nothing = [](const std::optional<double> &price) { return !price || *price == 0.0; };
    // Cached, cache write and batch prices play no part. An absent input price with an output
    // price of 0 is free; an input price of 0 with an output price of 0.5 is not.
    return nothing(inputPer1M) && nothing(outputPer1M);
}

// The currency and the free tier flag are required, the six prices are not. An absent price stays
// an empty optional, so "not stated" and "costs 0" remain distinct in the record even though
// isFree() treats them alike.
PelkAIModelPricing PelkAIModelPricing::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkAIModelPricing pricing;
    pricing.currency = o.requireString("currency");
    pricing.inputPer1M = o.optionalNumber("inputPer1M");
    pricing.outputPer1M = o.optionalNumber("outputPer1M");
    pricing.cachedInputPer1M = o.optionalNumber("cachedInputPer1M");
    pricing.cacheWritePer1M = o.optionalNumber("cacheWritePer1M");
    pricing.batchInputPer1M = o.optionalNumber("batchInputPer1M");
    pricing.batchOutputPer1M = o.optionalNumber("batchOutputPer1M");
    pricing.freeTierAvailable = o.requireBoolean("freeTierAvailable");
    return pricing;
}

Json::Node PelkAIModelPricing::toJson() const
{
    // Eight members: two that are plainly set and six optional prices. The same keys appear in
    // fromJson(), so a rename must be made in both.
    Json::Node node = Json::Node::object(8);
    node.set("currency", currency);
    node.setOptional("inputPer1M", inputPer1M);
    node.setOptional("outputPer1M", outputPer1M);
    node.setOptional("cachedInputPer1M", cachedInputPer1M);
    node.setOptional("cacheWritePer1M", cacheWritePer1M);
    node.setOptional("batchInputPer1M", batchInputPer1M);
    node.setOptional("batchOutputPer1M", batchOutputPer1M);
    node.set("freeTierAvailable", freeTierAvailable);
    return node;
}

// Covers all eight members, including the prices that isFree() ignores, because two entries that
// differ only in a batch price are not equal.
size_t qHash(const PelkAIModelPricing &p, size_t seed)
{
    return (Hasher(seed) << p.currency << p.inputPer1M << p.outputPer1M << p.cachedInputPer1M << p.cacheWritePer1M
                         << p.batchInputPer1M << p.batchOutputPer1M << p.freeTierAvailable)
        .result();
}

// --- Performance -----------------------------------------------------------

PelkAIModelPerformance PelkAIModelPerformance::fromJson(const Json::Value &value)
{
    // Only the speed tier is required. A model without measurements still decodes, with its
    // estimates and scores left empty instead of set to zero.
    const Json::Object o = value.toObject();
    PelkAIModelPerformance performance;
    performance.speedTier = o.requireString("speedTier");
    performance.tokensPerSecEstimate = o.optionalInteger("tokensPerSecEstimate");
    performance.ttftMsEstimate = o.optionalInteger("ttftMsEstimate");
    performance.qualityScore = o.optionalInteger("qualityScore");
    performance.codingScore = o.optionalInteger("codingScore");
    performance.agenticScore = o.optionalInteger("agenticScore");
    performance.visionScore = o.optionalInteger("visionScore");
    performance.reasoningScore = o.optionalInteger("reasoningScore");
    return performance;
}

Json::Node PelkAIModelPerformance::toJson() const
{
    // One required member and seven optional ones make up the eight.
    Json::Node node = Json::Node::object(8);
    node.set("speedTier", speedTier);
    node.setOptional("tokensPerSecEstimate", tokensPerSecEstimate);
    node.setOptional("ttftMsEstimate", ttftMsEstimate);
    node.setOptional("qualityScore", qualityScore);
    node.setOptional("codingScore", codingScore);
    node.setOptional("agenticScore", agenticScore);
    node.setOptional("visionScore", visionScore);
    node.setOptional("reasoningScore", reasoningScore);
    return node;
}

// An estimate or score counts here even when it is the only difference between two models,
// matching the defaulted equality.
size_t qHash(const PelkAIModelPerformance &p, size_t seed)
{
    return (Hasher(seed) << p.speedTier << p.tokensPerSecEstimate << p.ttftMsEstimate << p.qualityScore << p.codingScore
                         << p.agenticScore << p.visionScore << p.reasoningScore)
        .result();
}

// --- Local specs -----------------------------------------------------------

PelkAILocalModelSpecs PelkAILocalModelSpecs::fromJson(const Json::Value &value)
{
    // No key is required here, unlike in the other records of this group: an object without any of
    // them decodes to a record whose fields are all unset. Code that reads a field must therefore
    // test it first.
    const Json::Object o = value.toObject();
    PelkAILocalModelSpecs specs;
    specs.parameterSizeB = o.optionalNumber("parameterSizeB");
    specs.activeParametersB = o.optionalNumber("activeParametersB");
    specs.architecture = o.optionalString("architecture");
    specs.quantizationDefault = o.optionalString("quantizationDefault");
    specs.quantizations = PelkAICatalogCoding::optionalStringList(o, "quantizations");
    specs.minRamGb = o.optionalNumber("minRamGb");
    specs.recommendedRamGb = o.optionalNumber("recommendedRamGb");
    specs.diskSizeGb = o.optionalNumber("diskSizeGb");
    // Read as an integer, whereas the memory and disk sizes around it are read as numbers that may
    // have a fraction.
    specs.kvCacheMbPer4k = o.optionalInteger("kvCacheMbPer4k");
    specs.appleSiliconOptimized = o.optionalBoolean("appleSiliconOptimized");
    specs.ollamaTag = o.optionalString("ollamaTag");
    specs.lmStudioId = o.optionalString("lmStudioId");
    specs.mlxRepo = o.optionalString("mlxRepo");
    specs.huggingFaceRepo = o.optionalString("huggingFaceRepo");
    return specs;
}

Json::Node PelkAILocalModelSpecs::toJson() const
{
    // Fourteen members, all written through setOptional() because each of them may be absent.
    Json::Node node = Json::Node::object(14);
    node.setOptional("parameterSizeB", parameterSizeB);
    node.setOptional("activeParametersB", activeParametersB);
    node.setOptional("architecture", architecture);
    node.setOptional("quantizationDefault", quantizationDefault);
    node.setOptional("quantizations", quantizations);
    node.setOptional("minRamGb", minRamGb);
    node.setOptional("recommendedRamGb", recommendedRamGb);
    node.setOptional("diskSizeGb", diskSizeGb);
    node.setOptional("kvCacheMbPer4k", kvCacheMbPer4k);
    node.setOptional("appleSiliconOptimized", appleSiliconOptimized);
    node.setOptional("ollamaTag", ollamaTag);
    node.setOptional("lmStudioId", lmStudioId);
    node.setOptional("mlxRepo", mlxRepo);
    node.setOptional("huggingFaceRepo", huggingFaceRepo);
    return node;
}

// Lists the same fourteen members as the decoder and the encoder. A new field has to be added in
// all three places by hand, as no table ties them together.
size_t qHash(const PelkAILocalModelSpecs &s, size_t seed)
{
    return (Hasher(seed) << s.parameterSizeB << s.activeParametersB << s.architecture << s.quantizationDefault
                         << s.quantizations << s.minRamGb << s.recommendedRamGb << s.diskSizeGb << s.kvCacheMbPer4k
                         << s.appleSiliconOptimized << s.ollamaTag << s.lmStudioId << s.mlxRepo << s.huggingFaceRepo)
        .result();
}

// --- Memory verdict --------------------------------------------------------

QString PelkAIRamFit::rawValue() const
{
    // The switch has no default, so a compiler can warn when a new case is not handled. The return
    // after it serves a value outside the four cases.
    switch (value) {
    case comfortable: return QStringLiteral("comfortable");
    case tight: return QStringLiteral("tight");
    case exceeds: return QStringLiteral("exceeds");
    case cloud: return QStringLiteral("cloud");
    }
    return {};
}

// Searches by comparing with rawValue(), so each word is spelled in one place only. The comparison
// is exact: "tight" is found, "Tight" and unknown words give nothing.
std::optional<PelkAIRamFit> PelkAIRamFit::fromRaw(QStringView text)
{
    // A new case must be added to this list as well as to the switch in rawValue(); otherwise it
    // could be written but not read back.
    for (const Case c : {comfortable, tight, exceeds, cloud}) {
        if (PelkAIRamFit(c).rawValue() == text)
            return PelkAIRamFit(c);
    }
    return std::nullopt;
}
