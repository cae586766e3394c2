// The AI model catalogue: decoding a large downloaded catalogue (1,000
// models, about 1.5 MB), looking models up by id or alias, and decoding the
// built-in fallback, which the catalogue store does on the main thread when
// it is made. Targets: decode under 20 ms, a lookup under 50 µs, the
// fallback under 5 ms.
#include "cloud/PelkAIModelCatalogDocument.h"
#include "cloud/PelkAIModelRegistry.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a synthetic catalogue as a Json::Node tree from the bottom up: small helpers make the
// Turkish and English pairs, one function fills a model, and largeCatalogue joins 17 providers
// with 1,000 models and writes the tree out as bytes. Those bytes sit in function statics, so the
// decode and lookup benchmarks share them and building stays outside the timed loops. Values come
// from the index alone, without random input. The fallback benchmark uses none of this and goes
// through PelkAIModelRegistry.
Json::Node text(const QString &tr, const QString &en)
{
    Json::Node n = Json::Node::object(2);
    n.set("tr", tr);
    n.set("en", en);
    return n;
}

// Same two-language shape as text(), but each language holds an array; the two arrays are set
// independently, so nothing here checks that their lengths match.
Json::Node list(const QStringList &tr, const QStringList &en)
{
    Json::Node n = Json::Node::object(2);
    n.set("tr", tr);
    n.set("en", en);
    return n;
}

// Model i is a pure function of i, and the index inside its id and aliases keeps them unique.
// Model 20 becomes vendor3/model-20, because 20 % 17 = 3.
Json::Node model(int i)
{
    const QString api = QStringLiteral("model-%1").arg(i);
    // Every fifth model is local, 200 of the 1,000, and only those get localSpecs further down.
    const bool local = i % 5 == 0;
    // 31 counts localSpecs as well; a cloud model ends up with 30 members.
    Json::Node m = Json::Node::object(31);
    m.set("id", QString(QStringLiteral("vendor%1/").arg(i % 17) + api));
    // Must equal a provider id made in largeCatalogue, so the modulus here and the provider count
    // there have to change together.
    m.set("providerId", QStringLiteral("vendor%1").arg(i % 17));
    m.set("apiModelId", api);
    // BM_ModelLookup searches for the second alias of model 999, so a change to this pattern must
    // be made in its query too.
    m.set("aliases", QStringList{api + QStringLiteral("-latest"), QStringLiteral("Alias-%1").arg(i)});
    m.set("displayName", QStringLiteral("Model %1 Pro").arg(i));
    m.set("family", QStringLiteral("family-%1").arg(i % 40));
    m.set("vendor", QStringLiteral("Vendor %1").arg(i % 17));
    m.set("tier", "balanced");
    m.set("deployment", local ? "local" : "cloud");
    m.set("status", "active");
    m.set("releaseDate", "2025-06-01");
    m.set("knowledgeCutoff", "2025-01");
    m.set("license", "proprietary");
    m.set("contextWindow", 200000);
    m.set("maxOutputTokens", 64000);
    m.set("defaultMaxOutputTokens", 4096);
    m.set("defaultTemperature", 0.7);
    m.set("supportsTemperature", true);
    m.set("usesMaxCompletionTokens", false);
    Json::Node modalities = Json::Node::object(2);
    modalities.set("input", QStringList{"text", "image", "pdf"});
    modalities.set("output", QStringList{"text"});
    m.set("modalities", std::move(modalities));
    Json::Node caps = Json::Node::object(15);
    // Mixes true and false by index and name length: for model 0, vision (6 letters) gives 6 % 3 =
    // 0 and is false, while toolCalling (11) gives 2 and is true. Over three consecutive models
    // each flag is false exactly once.
    for (const char *flag : {"toolCalling", "parallelToolCalling", "vision", "reasoning", "structuredOutputs", "jsonMode",
                             "streaming", "systemPrompt", "promptCaching", "webSearch", "computerUse", "codeExecution",
                             "pdfInput", "audioInput", "audioOutput"})
        caps.set(flag, (i + int(strlen(flag))) % 3 != 0);
    m.set("capabilities", std::move(caps));
    m.set("reasoningEffortLevels", QStringList{"low", "medium", "high"});
    Json::Node pricing = Json::Node::object(8);
    pricing.set("currency", "USD");
    // Prices step with i % 9: model 4 costs 1.0 in and 8.0 out, and model 9 costs nothing. The
    // free tier flag follows i % 4 instead, so model 9 has zero prices without a free tier.
    pricing.set("inputPer1M", 0.25 * (i % 9));
    pricing.set("outputPer1M", 2.0 * (i % 9));
    pricing.set("cachedInputPer1M", 0.025 * (i % 9));
    pricing.set("batchInputPer1M", 0.125 * (i % 9));
    pricing.set("freeTierAvailable", i % 4 == 0);
    m.set("pricing", std::move(pricing));
    Json::Node performance = Json::Node::object(8);
    performance.set("speedTier", "fast");
    performance.set("tokensPerSecEstimate", 80 + i % 50);
    performance.set("ttftMsEstimate", 300 + i % 200);
    performance.set("qualityScore", 70 + i % 30);
    performance.set("codingScore", 60 + i % 40);
    m.set("performance", std::move(performance));
    // Leaving the member out for cloud models makes the decoder meet both its presence and its
    // absence.
    if (local) {
        Json::Node specs = Json::Node::object(10);
        specs.set("parameterSizeB", 8.0);
        specs.set("quantizationDefault", "Q4_K_M");
        specs.set("quantizations", QStringList{"Q4_K_M", "Q5_K_M", "Q8_0"});
        specs.set("minRamGb", 8.0);
        specs.set("recommendedRamGb", 16.0);
        specs.set("diskSizeGb", 5.2);
        specs.set("ollamaTag", QString(api + QStringLiteral(":latest")));
        m.set("localSpecs", std::move(specs));
    }
    m.set("recommendedFor", QStringList{"planning", "writing", "coding"});
    m.set("tags", QStringList{"general", "multilingual", QStringLiteral("gen-%1").arg(i % 7)});
    m.set("sortOrder", i);
    // The Turkish text keeps the decoded strings from being all ASCII.
    m.set("summary", text(QStringLiteral("Günlük planlama, yazım ve kod için dengeli, hızlı ve uygun fiyatlı bir model; uzun bağlamı rahatça işler."),
                          QStringLiteral("A balanced, fast and affordable model for daily planning, writing and code; handles long context with ease.")));
    m.set("strengths", list({QStringLiteral("Hızlı yanıtlar"), QStringLiteral("Araç çağırma"), QStringLiteral("Uzun bağlam")},
                            {QStringLiteral("Fast replies"), QStringLiteral("Tool calling"), QStringLiteral("Long context")}));
    m.set("limitations", list({QStringLiteral("Derin akıl yürütmede sınırlı")}, {QStringLiteral("Limited deep reasoning")}));
    return m;
}

// Compact, as a server would send it (about 1.8 MB), or pretty-printed.
QByteArray largeCatalogue(bool pretty = false)
{
    // The lambda's own parameter hides the outer one, so each static below gets its fixed form
    // whatever the caller asked for.
    const auto build = [](bool pretty) {
        Json::Node doc = Json::Node::object(7);
        doc.set("schemaVersion", 1);
        doc.set("catalogVersion", "2026.03.01");
        doc.set("updatedAt", "2026-03-01T08:00:00Z");
        doc.set("ttlSeconds", 21600);
        doc.set("source", "bench");
        // 17 providers cover every remainder of i % 17 in model(), so no model names a provider
        // that is absent.
        Json::Node providers = Json::Node::array(17);
        for (int p = 0; p < 17; ++p) {
            Json::Node provider = Json::Node::object(19);
            // These fields only need to be present strings, so they share a placeholder; the
            // fields with a meaning or another type are set one by one below.
            for (const char *key : {"name", "shortName", "apiFormat", "defaultBaseUrl", "chatPath", "modelsPath", "authType",
                                    "authHeader", "apiKeyPrefix", "website", "apiKeyUrl", "docsUrl", "status", "accentColor"})
                provider.set(key, QStringLiteral("value-%1").arg(p));
            provider.set("id", QStringLiteral("vendor%1").arg(p));
            provider.set("deployment", "cloud");
            provider.set("requiresApiKey", true);
            provider.set("sortOrder", p);
            provider.set("description", text(QStringLiteral("Sağlayıcı"), QStringLiteral("Provider")));
            providers.push(std::move(provider));
        }
        doc.set("providers", std::move(providers));
        Json::Node models = Json::Node::array(1000);
        for (int i = 0; i < 1000; ++i)
            models.push(model(i));
        doc.set("models", std::move(models));
        return Json::writeBytes(doc, pretty ? Json::prettySorted() : Json::compact());
    };
    // Both forms are built on the first call, even if only one is wanted, and later calls return
    // an implicitly shared QByteArray without copying the bytes. This matters because the library
    // may call a benchmark function several times while it settles on an iteration count.
    static const QByteArray compact = build(false);
    static const QByteArray prettyPrinted = build(true);
    return pretty ? prettyPrinted : compact;
}

// Argument 0 decodes the compact bytes and 1 the pretty-printed ones, so the gap between the two
// figures is the cost of the extra whitespace and any difference in key order.
void BM_DecodeCatalogue1000Models(benchmark::State &state)
{
    const QByteArray bytes = largeCatalogue(state.range(0) == 1);
    for (auto _ : state) {
        std::optional<PelkAIModelCatalogDocument> document = PelkAIModelCatalogDocument::decode(bytes);
        // Counting the models also catches a decode that succeeds but drops entries, which would
        // otherwise pass for a fast run.
        if (!document || document->models.size() != 1000)
            state.SkipWithError("catalogue did not decode");
        benchmark::DoNotOptimize(document);
    }
    // Total bytes over all iterations give the throughput figure; the counter below reports the
    // size of a single document.
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_DecodeCatalogue1000Models)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// arg 0: the last model's alias (the whole list is scanned); 1: a miss.
void BM_ModelLookup(benchmark::State &state)
{
    const PelkAIModelCatalogDocument document = *PelkAIModelCatalogDocument::decode(largeCatalogue());
    // Models run from 0 to 999, so this alias belongs to the last one. The query differs from the
    // stored Alias-999 in case and surrounding spaces, so finding it depends on the lookup
    // ignoring both.
    const QString query = state.range(0) == 0 ? QStringLiteral("  ALIAS-999 ") : QStringLiteral("no-such-model");
    for (auto _ : state) {
        std::optional<PelkAIModelSpec> found = document.model(query);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ModelLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DecodeBuiltInFallback(benchmark::State &state)
{
    // Read once before the loop, so the clock call is not timed and each iteration gets the same
    // time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        PelkAIModelCatalogDocument document = PelkAIModelRegistry::loadBundledFallback(PelkBundle(), now);
        // An empty result would be quick to produce, so it is reported as an error instead of a
        // time.
        if (document.models.isEmpty())
            state.SkipWithError("no built-in catalogue");
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_DecodeBuiltInFallback)->Unit(benchmark::kMicrosecond);

} // namespace

// This main creates no Qt application object, so code measured here must not need one.
BENCHMARK_MAIN();
