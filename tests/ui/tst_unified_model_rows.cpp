// The model picker's rows: the managed rows, discovered-only local models and
// catalogue models with their keys, priorities, installed copies, memory fit
// and order; the filter; and rows kept until their inputs change.
#include "AIRegistryRig.h"
#include "CreditsTestSupport.h"
#include "cloud/PelkAIModelCatalogStore.h"
#include "ai/PelkUnifiedCatalogBuilder.h"
#include "ai/PelkUnifiedModelRows.h"

#include <QtTest>

#include <limits>

using Rows = QList<PelkUnifiedModelRowItem>;

namespace {

struct ModelBuilder {
    PelkAIModelSpec m;
    explicit ModelBuilder(const QString &api, const QString &provider = QStringLiteral("openai"))
    {
        m.id = provider + u'/' + api;
        m.providerId = provider;
        m.apiModelId = api;
        m.displayName = api;
        m.family = QStringLiteral("fam");
        m.vendor = QStringLiteral("Vendor");
        m.deployment = QStringLiteral("cloud");
        m.contextWindow = 64000;
        m.capabilities.toolCalling = true;
        m.sortOrder = 1;
        m.summary = PelkAILocalizedText{QStringLiteral("Türkçe özet"), QStringLiteral("English summary")};
    }
    ModelBuilder &id(const QString &v) { m.id = v; return *this; }
    ModelBuilder &name(const QString &v) { m.displayName = v; return *this; }
    ModelBuilder &order(qint64 v) { m.sortOrder = v; return *this; }
    ModelBuilder &deployment(const QString &v) { m.deployment = v; return *this; }
    ModelBuilder &context(qint64 v) { m.contextWindow = v; return *this; }
    ModelBuilder &caps(bool tools, bool vision, bool reasoning)
    {
        m.capabilities.toolCalling = tools; m.capabilities.vision = vision; m.capabilities.reasoning = reasoning; return *this;
    }
    ModelBuilder &pricing(double in, double out)
    {
        PelkAIModelPricing p;
        p.currency = QStringLiteral("USD"); p.inputPer1M = in; p.outputPer1M = out;
        m.pricing = p;
        return *this;
    }
    ModelBuilder &local(std::optional<QString> ollamaTag, double minRam = 8, double recommendedRam = 16)
    {
        m.deployment = QStringLiteral("local");
        PelkAILocalModelSpecs s;
        s.ollamaTag = std::move(ollamaTag); s.minRamGb = minRam; s.recommendedRamGb = recommendedRam;
        m.localSpecs = s;
        return *this;
    }
    ModelBuilder &tags(QStringList v) { m.tags = std::move(v); return *this; }
    operator PelkAIModelSpec() const { return m; }
};

PelkAIDiscoveredLocalModel discovered(const QString &provider, const QString &api, std::optional<PelkAIModelSpec> match = {},
                                      std::optional<qint64> size = 4'000'000'000)
{
    return {provider + u'/' + api, provider, api, api.toUpper(), size, std::move(match)};
}

PelkAIModelCatalogDocument doc(const QList<PelkAIModelSpec> &models)
{
    PelkAIModelCatalogDocument d;
    d.models = models;
    return d;
}

Rows build(const QList<PelkAIModelSpec> &models, const QList<PelkAIDiscoveredLocalModel> &found = {},
           PelkLanguage language = PelkLanguage::en, double ram = 32)
{
    return PelkUnifiedCatalogBuilder::buildRows(doc(models), found, language, ram);
}

QStringList ids(const Rows &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.id;
    return out;
}

const PelkUnifiedModelRowItem *find(const Rows &rows, const QString &id)
{
    for (const auto &row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

const QStringList managedIds = {"quespoon/quespoon-auto", "quespoon/quespoon-agent-pro", "quespoon/quespoon-doc-fast"};

} // namespace

class UnifiedModelRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<PelkTest::CreditsSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void emptyInputsGiveTheManagedRows()
    {
        const Rows rows = build({});
        QCOMPARE(ids(rows), managedIds);
        const qint64 contexts[] = {200000, 200000, 128000};
        const bool reasoning[] = {true, true, false};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].contextWindow, contexts[i]);
            QCOMPARE(rows[i].sortPriority, qint64(i));
            QVERIFY(rows[i].supportsVision);
            QCOMPARE(rows[i].supportsReasoning, reasoning[i]);
            QVERIFY(rows[i].supportsTools);
            QVERIFY(!rows[i].pricing);
            QVERIFY(rows[i].isQuespoOnManaged);
            QCOMPARE(rows[i].ramFit, PelkAIRamFit(PelkAIRamFit::cloud));
            QCOMPARE(rows[i].vendor, QStringLiteral("QuespoOn"));
            QCOMPARE(rows[i].providerId, QStringLiteral("quespoon"));
        }
        QVERIFY(rows[0].isManagedAutoRouter);
        QVERIFY(!rows[1].isManagedAutoRouter);
        QCOMPARE(rows[0].displayName, QStringLiteral("QuespoOn Auto (Smart Cost Router)"));
        QCOMPARE(build({}, {}, PelkLanguage::tr)[0].displayName, QStringLiteral("QuespoOn Auto (Akıllı Maliyet Yönlendirici)"));
        QCOMPARE(build({}, {}, PelkLanguage::tr)[2].summaryText,
                 QStringLiteral("Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model."));
        QCOMPARE(rows[1].tags, (QStringList{"quespoon", "agent", "pro", "coding", "vision", "tools"}));
    }

    void catalogueEntriesOfManagedModels_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("quespoon") << "quespoon";
        QTest::newRow("QUESPOON") << "QUESPOON";
    }
    void catalogueEntriesOfManagedModels()
    {
        QFETCH(QString, provider);
        const PelkAIModelSpec autoModel = ModelBuilder("quespoon-auto", provider).context(99).caps(false, false, false)
                                              .pricing(1, 2).name("Catalogue Name").tags({"x"});
        const PelkAIModelSpec pro = ModelBuilder("quespoon-agent-pro", provider).pricing(3, 4);
        const Rows rows = build({autoModel, pro});
        QCOMPARE(ids(rows), managedIds); // no rows of their own
        QCOMPARE(rows[0].contextWindow, qint64(99));
        QVERIFY(!rows[0].supportsTools);
        QVERIFY(!rows[0].supportsVision);
        QVERIFY(!rows[0].pricing); // never on the router
        QCOMPARE(rows[0].displayName, QStringLiteral("QuespoOn Auto (Smart Cost Router)"));
        QCOMPARE(rows[0].tags.first(), QStringLiteral("quespoon"));
        QCOMPARE(rows[1].pricing->inputPer1M, std::optional(3.0));
    }

    void otherManagedProviderModelIsAnOrdinaryRow()
    {
        const Rows rows = build({ModelBuilder("quespoon-vision", "quespoon").order(7)});
        const auto *row = find(rows, "quespoon/quespoon-vision");
        QVERIFY(row);
        QVERIFY(row->isQuespoOnManaged);
        QCOMPARE(row->sortPriority, qint64(107));
    }

    void letterCaseDuplicatesGiveOneRow()
    {
        const Rows rows = build({ModelBuilder("GPT-X", "OpenAI").id("first").name("First"),
                                 ModelBuilder("gpt-x", "openai").id("second").name("Second")});
        QVERIFY(find(rows, "first"));
        QVERIFY(!find(rows, "second"));
    }

    void discoveredOnlyModels()
    {
        const QList<PelkAIDiscoveredLocalModel> found = {
            discovered("ollama", "matched", PelkAIModelSpec(ModelBuilder("matched", "ollama"))),
            discovered("lmstudio", "qwen"), discovered("ollama", "dup"), discovered("ollama", "llama3:8b")};
        const Rows rows = build({}, found);
        const auto *ollama = find(rows, "ollama/llama3:8b");
        QVERIFY(ollama);
        QCOMPARE(ollama->sortPriority, qint64(13)); // position 3, skipped ones counted
        QCOMPARE(ollama->vendor, QStringLiteral("Ollama"));
        QCOMPARE(ollama->ollamaTag, std::optional(QStringLiteral("llama3:8b")));
        QCOMPARE(ollama->summaryText, QStringLiteral("Installed locally on this computer (ollama). 100% offline."));
        QCOMPARE(ollama->tags, (QStringList{"local", "installed", "ollama"}));
        QCOMPARE(ollama->localSizeBytes, std::optional<qint64>(4'000'000'000));
        QCOMPARE(ollama->ramFit, PelkAIRamFit(PelkAIRamFit::comfortable));
        QCOMPARE(ollama->contextWindow, qint64(0));
        QVERIFY(ollama->isLocal && ollama->isInstalledLocally && ollama->supportsTools);
        const auto *lm = find(rows, "lmstudio/qwen");
        QCOMPARE(lm->vendor, QStringLiteral("LM Studio"));
        QVERIFY(!lm->ollamaTag);
        QCOMPARE(lm->sortPriority, qint64(11));
        QVERIFY(!find(rows, "ollama/matched")); // matched ones come through the catalogue
        QCOMPARE(build({}, found, PelkLanguage::tr)[5].summaryText,
                 QStringLiteral("Bu bilgisayarda yerel olarak kurulu (ollama). %100 çevrimdışı."));
    }

    void installedCopies()
    {
        const PelkAIModelSpec viaMatch = ModelBuilder("mistral", "ollama").local(std::nullopt).order(5);
        const PelkAIModelSpec viaTag = ModelBuilder("phi-4", "ollama").local(QStringLiteral("PHI4:latest")).order(2);
        const PelkAIModelSpec notInstalled = ModelBuilder("gemma", "ollama").deployment("LOCAL").order(3);
        const QList<PelkAIDiscoveredLocalModel> found = {
            discovered("ollama", "mistral:7b", viaMatch, 7'000'000'000),
            discovered("lmstudio", "phi4:latest", {}, 2'000'000'000)};
        const Rows rows = build({viaMatch, viaTag, notInstalled}, found);
        const auto *m = find(rows, "ollama/mistral");
        QVERIFY(m->isInstalledLocally);
        QCOMPARE(m->sortPriority, qint64(25));
        QCOMPARE(m->localSizeBytes, std::optional<qint64>(7'000'000'000));
        const auto *p = find(rows, "ollama/phi-4");
        QVERIFY(p->isInstalledLocally);
        QCOMPARE(p->sortPriority, qint64(22));
        QCOMPARE(p->localSizeBytes, std::optional<qint64>(2'000'000'000));
        QCOMPARE(p->ollamaTag, std::optional(QStringLiteral("PHI4:latest")));
        QCOMPARE(p->minRamGb, std::optional(8.0));
        const auto *g = find(rows, "ollama/gemma");
        QVERIFY(g->isLocal);
        QVERIFY(!g->isInstalledLocally);
        QCOMPARE(g->sortPriority, qint64(203));
        QVERIFY(!g->minRamGb);
        QVERIFY(!g->ollamaTag);
    }

    void discoveredKeyTakesPrecedence()
    {
        const Rows rows = build({ModelBuilder("llama3", "ollama").id("catalogue-llama").local(std::nullopt)},
                                {discovered("OLLAMA", "Llama3")});
        QVERIFY(find(rows, "OLLAMA/Llama3"));
        QVERIFY(!find(rows, "catalogue-llama"));
        QCOMPARE(find(rows, "OLLAMA/Llama3")->vendor, QStringLiteral("LM Studio")); // "ollama" exactly, nothing else
    }

    void memoryFitUsesTheHostMemory_data()
    {
        QTest::addColumn<double>("ram");
        QTest::addColumn<int>("fit");
        QTest::newRow("plenty") << 32.0 << int(PelkAIRamFit::comfortable);
        QTest::newRow("between") << 12.0 << int(PelkAIRamFit::tight);
        QTest::newRow("too little") << 4.0 << int(PelkAIRamFit::exceeds);
    }
    void memoryFitUsesTheHostMemory()
    {
        QFETCH(double, ram);
        QFETCH(int, fit);
        const Rows rows = build({ModelBuilder("m", "ollama").local(std::nullopt, 8, 16)}, {}, PelkLanguage::en, ram);
        QCOMPARE(int(find(rows, "ollama/m")->ramFit.value), fit);
        QCOMPARE(find(build({ModelBuilder("c")}), "openai/c")->ramFit, PelkAIRamFit(PelkAIRamFit::cloud));
    }

    void hostMemoryRoundsUpToWholeGiB()
    {
        // 16 GiB installed, of which the kernel reports a little less.
        QCOMPARE(PelkUnifiedCatalogBuilder::hostRamGBFromBytes(16LL * 1073741824 - 300 * 1048576), 16.0);
        QCOMPARE(PelkUnifiedCatalogBuilder::hostRamGBFromBytes(16LL * 1073741824), 16.0);
        QCOMPARE(PelkUnifiedCatalogBuilder::hostRamGBFromBytes(0), 0.0);
        QVERIFY(PelkUnifiedCatalogBuilder::hostRamGB() >= 1);
    }

    void order()
    {
        const Rows rows = build({ModelBuilder("b-model").name("Beta").order(5), ModelBuilder("a-model").name("alpha").order(5),
                                 ModelBuilder("first").name("Zulu").order(0),
                                 ModelBuilder("loc", "ollama").name("Local").local(std::nullopt).order(0),
                                 ModelBuilder("same-1").name("Twin").order(9), ModelBuilder("same-2").name("twin").order(9)},
                                {discovered("ollama", "found")});
        QCOMPARE(ids(rows), (QStringList{managedIds[0], managedIds[1], managedIds[2], "ollama/found", "openai/first",
                                         "openai/a-model", "openai/b-model", "openai/same-1", "openai/same-2",
                                         "ollama/loc"}));
    }

    void turkishCollation()
    {
        // Turkish puts "ç" after "c" and "ş" after "s"; code point order would not.
        const Rows rows = build({ModelBuilder("1").name("Şahin"), ModelBuilder("2").name("Zeki"), ModelBuilder("3").name("Sarp"),
                                 ModelBuilder("4").name("çay"), ModelBuilder("5").name("Dal")}, {}, PelkLanguage::tr);
        QStringList names;
        for (qsizetype i = 3; i < rows.size(); ++i)
            names << rows[i].displayName;
        QCOMPARE(names, (QStringList{"çay", "Dal", "Sarp", "Şahin", "Zeki"}));
    }

    void hugeSortOrderSaturates()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        const Rows rows = build({ModelBuilder("big").order(max), ModelBuilder("small").order(-5)});
        QCOMPARE(find(rows, "openai/big")->sortPriority, max);
        QCOMPARE(rows.last().id, QStringLiteral("openai/big"));
        QCOMPARE(find(rows, "openai/small")->sortPriority, qint64(95));
        const Rows low = build({ModelBuilder("low").order(std::numeric_limits<qint64>::min())});
        QCOMPARE(low.first().id, QStringLiteral("openai/low"));
    }

    void filter_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {managedIds[0], managedIds[1], managedIds[2], "ollama/found", "openai/gpt", "ollama/loc"};
        QTest::newRow("all") << int(PelkAIModelFilterCategory::all) << "" << all;
        QTest::newRow("GPT in capitals, padded") << int(PelkAIModelFilterCategory::all) << "  GPT \n"
                                                 << QStringList{"openai/gpt"};
        QTest::newRow("id alone never matches") << int(PelkAIModelFilterCategory::all) << "openai/" << QStringList{};
        QTest::newRow("cloud admits managed rows") << int(PelkAIModelFilterCategory::cloud) << ""
                                                   << QStringList{managedIds[0], managedIds[1], managedIds[2], "openai/gpt"};
        QTest::newRow("quespoOn") << int(PelkAIModelFilterCategory::quespoOn) << "" << managedIds;
        QTest::newRow("local") << int(PelkAIModelFilterCategory::local) << "" << QStringList{"ollama/found", "ollama/loc"};
        QTest::newRow("installed") << int(PelkAIModelFilterCategory::installed) << "" << QStringList{"ollama/found"};
        QTest::newRow("reasoning") << int(PelkAIModelFilterCategory::reasoning) << ""
                                   << QStringList{managedIds[0], managedIds[1], "openai/gpt"};
        QTest::newRow("vision and a tag") << int(PelkAIModelFilterCategory::vision) << "CHEAP" << QStringList{managedIds[2]};
        QTest::newRow("vendor") << int(PelkAIModelFilterCategory::all) << "lm studio" << QStringList{};
        QTest::newRow("summary") << int(PelkAIModelFilterCategory::local) << "offline" << QStringList{"ollama/found"};
        QTest::newRow("family is a tag") << int(PelkAIModelFilterCategory::all) << "FAM" << QStringList{"openai/gpt", "ollama/loc"};
    }
    void filter()
    {
        QFETCH(int, category);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const Rows rows = build({ModelBuilder("gpt").name("gpt-4o-mini").caps(true, false, true),
                                 ModelBuilder("loc", "ollama").name("Local").local(std::nullopt)},
                                {discovered("ollama", "found")});
        QStringList matched;
        for (const auto &row : rows)
            if (row.matches(PelkAIModelFilterCategory(PelkAIModelFilterCategory::Case(category)), query))
                matched << row.id;
        QCOMPARE(matched, expected);
    }

    void categories()
    {
        QStringList raw;
        for (PelkAIModelFilterCategory c : PelkAIModelFilterCategory::allCases())
            raw << c.rawValue();
        QCOMPARE(raw, (QStringList{"all", "quespoOn", "cloud", "local", "installed", "reasoning", "vision"}));
        QCOMPARE(PelkAIModelFilterCategory::fromRaw(u"quespoOn"), std::optional(PelkAIModelFilterCategory(PelkAIModelFilterCategory::quespoOn)));
        QVERIFY(!PelkAIModelFilterCategory::fromRaw(u"Cloud"));
        QCOMPARE(PelkAIModelFilterCategory(PelkAIModelFilterCategory::reasoning).title(PelkLanguage::tr), QStringLiteral("Akıl Yürütme"));
        QCOMPARE(PelkAIModelFilterCategory(PelkAIModelFilterCategory::quespoOn).title(PelkLanguage::de), QStringLiteral("QuespoOn"));
        QCOMPARE(PelkAIModelFilterCategory(PelkAIModelFilterCategory::cloud).title(PelkLanguage::en), QStringLiteral("Cloud"));
    }

    void rowsAreKeptUntilTheirInputsChange()
    {
        PelkTest::AICatalog::RegistryRig rig;
        const QString closed = PelkTest::AICatalog::closedLoopbackOrigin();
        auto registry = rig.registry(closed, true);
        PelkAIModelCatalogStore store(registry.get(), closed, closed);
        int memoryReads = 0;
        PelkUnifiedModelRows rows(store, PelkLanguage::en, [&] { ++memoryReads; return 16.0; });
        QCOMPARE(rows.buildCount(), 1);
        QVERIFY(rows.rows().size() >= 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rows.filtered(PelkAIModelFilterCategory::all, QString()).size(), rows.rows().size());
        rows.setLanguage(PelkLanguage::en);
        QCOMPARE(rows.buildCount(), 1);
        rows.setLanguage(PelkLanguage::tr);
        QCOMPARE(rows.buildCount(), 2);
        QCOMPARE(rows.rows().first().displayName, QStringLiteral("QuespoOn Auto (Akıllı Maliyet Yönlendirici)"));
        Q_EMIT store.documentChanged();
        Q_EMIT store.discoveredLocalModelsChanged();
        QCOMPARE(rows.buildCount(), 4);
        QCOMPARE(memoryReads, 4);
        QCOMPARE(rows.filtered(PelkAIModelFilterCategory::quespoOn, QStringLiteral("  DOC ")).size(), 1);
    }

private:
    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
};

QTEST_MAIN(UnifiedModelRowsTest)
#include "tst_unified_model_rows.moc"
