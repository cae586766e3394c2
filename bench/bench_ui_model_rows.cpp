// The model picker's rows on a large catalogue: 1,000 catalogue models (a
// fifth of them local, some installed) and 40 models found on local servers.
// Targets: building the rows under 3 ms; filtering them for one keystroke's
// query under 1 ms.
#include "ai/PelkUnifiedCatalogBuilder.h"

#include <benchmark/benchmark.h>

namespace {

PelkAIModelCatalogDocument catalogue()
{
    PelkAIModelCatalogDocument d;
    for (int i = 0; i < 1000; ++i) {
        PelkAIModelSpec m;
        const bool local = i % 5 == 0;
        m.providerId = local ? QStringLiteral("ollama") : QStringLiteral("vendor%1").arg(i % 17);
        m.apiModelId = QStringLiteral("model-%1").arg(i);
        m.id = m.providerId + u'/' + m.apiModelId;
        m.displayName = QStringLiteral("Model %1 %2").arg(i % 13 ? "Pro" : "mini").arg(i);
        m.family = QStringLiteral("family-%1").arg(i % 40);
        m.vendor = QStringLiteral("Vendor %1").arg(i % 17);
        m.deployment = local ? QStringLiteral("local") : QStringLiteral("cloud");
        m.contextWindow = 128000;
        m.capabilities.toolCalling = true;
        m.capabilities.vision = i % 3 == 0;
        m.capabilities.reasoning = i % 4 == 0;
        m.tags = {QStringLiteral("fast"), QStringLiteral("coding"), QStringLiteral("tag-%1").arg(i % 29)};
        m.sortOrder = i % 50;
        m.summary = PelkAILocalizedText{QStringLiteral("Genel amaçlı model %1").arg(i),
                                        QStringLiteral("General purpose model number %1 for everyday tasks").arg(i)};
        if (local) {
            PelkAILocalModelSpecs s;
            s.minRamGb = 8;
            s.recommendedRamGb = 16;
            s.ollamaTag = m.apiModelId + QStringLiteral(":latest");
            m.localSpecs = s;
        }
        d.models.append(m);
    }
    return d;
}

QList<PelkAIDiscoveredLocalModel> discovered(const PelkAIModelCatalogDocument &d)
{
    QList<PelkAIDiscoveredLocalModel> list;
    for (int i = 0; i < 40; ++i) {
        PelkAIDiscoveredLocalModel f;
        f.providerId = i % 2 ? QStringLiteral("ollama") : QStringLiteral("lmstudio");
        // Half match a catalogue model, the rest are unknown to it.
        f.apiModelId = i < 20 ? QStringLiteral("model-%1:latest").arg(i * 5) : QStringLiteral("custom-%1").arg(i);
        f.id = f.providerId + u'/' + f.apiModelId;
        f.displayName = f.apiModelId;
        f.sizeBytes = 4'000'000'000LL + i;
        if (i < 10)
            f.catalogMatch = d.models[i * 5];
        list.append(f);
    }
    return list;
}

void BM_BuildRows(benchmark::State &state)
{
    const auto doc = catalogue();
    const auto found = discovered(doc);
    const PelkLanguage language = state.range(0) ? PelkLanguage::tr : PelkLanguage::en;
    for (auto _ : state)
        benchmark::DoNotOptimize(PelkUnifiedCatalogBuilder::buildRows(doc, found, language, 32));
    state.SetLabel("1,000 models + 40 discovered; target < 3 ms");
}
BENCHMARK(BM_BuildRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FilterOneKeystroke(benchmark::State &state)
{
    const auto doc = catalogue();
    const auto rows = PelkUnifiedCatalogBuilder::buildRows(doc, discovered(doc), PelkLanguage::en, 32);
    // Lower-cased once per build, as the picker's kept rows do.
    QList<QStringList> fields;
    for (const auto &row : rows)
        fields.append(row.searchFields());
    // The query as typed so far; every row is tested, most fail late.
    const QString query = state.range(0) ? QStringLiteral("Model 99") : QStringLiteral("zq");
    for (auto _ : state) {
        const QString prepared = PelkUnifiedModelRowItem::preparedQuery(query);
        qsizetype hits = 0;
        for (qsizetype i = 0; i < rows.size(); ++i)
            hits += rows[i].admits(PelkAIModelFilterCategory::all)
                    && PelkUnifiedModelRowItem::fieldsContain(fields[i], prepared);
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel("1,043 rows; target < 1 ms");
}
BENCHMARK(BM_FilterOneKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
