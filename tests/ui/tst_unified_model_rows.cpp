// The model picker's rows: the managed rows, discovered-only local models and
// catalogue models with their keys, priorities, installed copies, memory fit
// and order; the filter; and rows kept until their inputs change. Then the AI
// settings card over them: which rows are selected, what a row, a quick pick,
// a provider tile or a typed field writes into the host's configuration, the
// rows' chips, the own key bound to its origin, and the appearance refresh.
#include "AIRegistryRig.h"
#include "AISettingsCardFixture.h"
#include "ai/PelkAIUnifiedSettings.h"
#include "CreditsTestSupport.h"
#include "cloud/PelkAIModelCatalogStore.h"
#include "ai/PelkUnifiedCatalogBuilder.h"
#include "ai/PelkUnifiedModelRows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using Rows = QList<PelkUnifiedModelRowItem>;

namespace {

// Builds a catalogue model for the tests. Each setter changes the spec held in m and returns the
// builder, so a case spells out just the values it tests and takes the rest from the constructor.
struct ModelBuilder {
    PelkAIModelSpec m;
    explicit ModelBuilder(const QString &api, const QString &provider = QStringLiteral("openai"))
    {
        // The id follows the provider/api pattern, so ModelBuilder("m", "ollama") can later be
        // looked up as "ollama/m". A test that needs to tell two models with the same provider and
        // api name apart has to set the id itself.
        m.id = provider + u'/' + api;
        m.providerId = provider;
        m.apiModelId = api;
        m.displayName = api;
        m.family = QStringLiteral("fam");
        m.vendor = QStringLiteral("Vendor");
        m.deployment = QStringLiteral("cloud");
        m.contextWindow = 64000;
        m.capabilities.toolCalling = true;
        // With order 1 a cloud model gets priority 101 and an uninstalled local one 201. Models
        // that leave the order alone therefore tie, and their names decide which comes first.
        m.sortOrder = 1;
        // The English summary contains none of the words the filter tests search for, so a hit on
        // "offline" can come from a discovered model's own summary but not from this one.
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
    // Turns the model into a local one with memory needs. Passing nullopt leaves the tag out while
    // keeping the specs, whereas deployment("LOCAL") alone gives a local model with no specs at
    // all; the tests use both forms.
    ModelBuilder &local(std::optional<QString> ollamaTag, double minRam = 8, double recommendedRam = 16)
    {
        m.deployment = QStringLiteral("local");
        PelkAILocalModelSpecs s;
        s.ollamaTag = std::move(ollamaTag); s.minRamGb = minRam; s.recommendedRamGb = recommendedRam;
        m.localSpecs = s;
        return *this;
    }
    ModelBuilder &tags(QStringList v) { m.tags = std::move(v); return *this; }
    // Converts implicitly, so builders can stand directly in a list of specs. The result is a
    // copy, which keeps the spec valid after the temporary builder has gone.
    operator PelkAIModelSpec() const { return m; }
};

// Describes a model as a local server would report it. The display name is the api name in
// capitals, for example "PHI4:LATEST" for "phi4:latest", which lets a test see that a row took its
// name from the discovery and not from the catalogue. A match names the catalogue model it belongs
// to.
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

// Runs the builder on plain lists. The default of 32 GB is ample for the models used here, so a
// test about anything but memory need not think about the fit.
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

// Returns a pointer into the given list, so the list must live as long as the pointer is used. A
// temporary list is fine within one expression. The result is null for an absent id, and a test
// that dereferences it unchecked relies on the row being there.
const PelkUnifiedModelRowItem *find(const Rows &rows, const QString &id)
{
    for (const auto &row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The ids stand in priority order 0, 1, 2. Tests use this list as the expected head of a whole
// result and also index into it, so its order matters as much as its content.
const QStringList managedIds = {"quespoon/quespoon-auto", "quespoon/quespoon-agent-pro", "quespoon/quespoon-doc-fast"};

namespace Card = PelkAIUnifiedSettings;

// Makes a row by hand, without the builder, for tests of functions that take a single row. All
// flags and optional values keep their defaults until the test sets them.
PelkUnifiedModelRowItem rowItem(const QString &id, const QString &api, const QString &provider)
{
    PelkUnifiedModelRowItem row;
    row.id = id;
    row.apiModelId = api;
    row.providerId = provider;
    row.displayName = api;
    return row;
}

// The endpoint defaults to a filler: the callers either look at the model alone or expect the
// endpoint to be replaced.
PelkAIConfig configWith(PelkAIProvider provider, const QString &model, const QString &endpoint = QStringLiteral("x"))
{
    return PelkAIConfig(provider, endpoint, model);
}

// Fills in just what a chat endpoint is made from: the format that decides whether the provider
// can be used, and the base and path that are joined.
PelkAIProviderSpec providerSpec(const QString &id, const QString &format, const QString &base, const QString &path)
{
    PelkAIProviderSpec p;
    p.id = id;
    p.apiFormat = format;
    p.defaultBaseUrl = base;
    p.chatPath = path;
    return p;
}

// The gateway address the tests set through QUESPOON_API_URL, with the chat path appended. The
// same text is expected whether the variable ends in a slash or not.
const QString gatewayChat = QStringLiteral("http://127.0.0.1:9/gw/v1/ai/chat/completions");

} // namespace

// Qt Test keeps the values of a data table as meta types, so each type of its own used in
// addColumn and QFETCH has to be declared here, outside any namespace.
Q_DECLARE_METATYPE(PelkUnifiedModelRowItem)
Q_DECLARE_METATYPE(PelkAIProviderSpec)
Q_DECLARE_METATYPE(std::optional<PelkAIUnifiedSettings::Chip>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

using CardChange = std::function<void(PelkAIUnifiedSettingsPresenter &, PelkAIUnifiedSettingsUIState &)>;
// Lets each row of a data table carry the step it performs, as a function on the card and its
// state.
Q_DECLARE_METATYPE(CardChange)


class UnifiedModelRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around every test function, and for data-driven ones around
    // every data row. Each case therefore starts in a fresh sandbox, and an environment variable
    // set through it in one case is not carried on by a shared object.
    void init() { m_sandbox = std::make_unique<PelkTest::CreditsSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    // With neither a catalogue nor local models the picker still offers three rows, and these come
    // from built-in values. The loop pins them by index, so both the values and the order are part
    // of the check: the third row has a 128000 context and no reasoning.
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
        // Just the first row is the router. Cost labels, pricing and quick picks treat that row
        // differently, so the flag must not spread to the other managed rows.
        QVERIFY(rows[0].isManagedAutoRouter);
        QVERIFY(!rows[1].isManagedAutoRouter);
        QCOMPARE(rows[0].displayName, QStringLiteral("QuespoOn Auto (Smart Cost Router)"));
        // The name and summary are chosen while the rows are built, so a change of language needs
        // a new build and cannot be applied to rows that exist.
        QCOMPARE(build({}, {}, PelkLanguage::tr)[0].displayName, QStringLiteral("QuespoOn Auto (Akıllı Maliyet Yönlendirici)"));
        QCOMPARE(build({}, {}, PelkLanguage::tr)[2].summaryText,
                 QStringLiteral("Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model."));
        QCOMPARE(rows[1].tags, (QStringList{"quespoon", "agent", "pro", "coding", "vision", "tools"}));
    }

    // The second spelling checks that a catalogue entry is recognised as a managed model whatever
    // the letter case of its provider.
    void catalogueEntriesOfManagedModels_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("quespoon") << "quespoon";
        QTest::newRow("QUESPOON") << "QUESPOON";
    }
    // A catalogue entry for a managed model updates that row and adds none. Context window,
    // capabilities and, except on the router, prices come from the entry; name and tags stay built
    // in. So the context becomes 99 while "Catalogue Name" and the tag "x" are dropped.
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
        // The same kind of entry does bring its prices to a managed row that is not the router: 3
        // per million input tokens here.
        QCOMPARE(rows[1].pricing->inputPer1M, std::optional(3.0));
    }

    // A model of the managed provider that is not one of the three built-in ones keeps its managed
    // flag but is ranked like a cloud model: 100 plus its order, so 7 gives 107, behind the fixed
    // rows.
    void otherManagedProviderModelIsAnOrdinaryRow()
    {
        const Rows rows = build({ModelBuilder("quespoon-vision", "quespoon").order(7)});
        const auto *row = find(rows, "quespoon/quespoon-vision");
        QVERIFY(row);
        QVERIFY(row->isQuespoOnManaged);
        QCOMPARE(row->sortPriority, qint64(107));
    }

    // Both models have the key openai/gpt-x once letter case is ignored, and the earlier one in
    // the catalogue wins. The explicit ids show which of the two was kept, as the keys could not.
    void letterCaseDuplicatesGiveOneRow()
    {
        const Rows rows = build({ModelBuilder("GPT-X", "OpenAI").id("first").name("First"),
                                 ModelBuilder("gpt-x", "openai").id("second").name("Second")});
        QVERIFY(find(rows, "first"));
        QVERIFY(!find(rows, "second"));
    }

    // Follows models that a local server reports and the catalogue does not list. Their priority
    // is 10 plus their position in the discovered list, and a model that carries a match gives no
    // row here because the catalogue is expected to supply it.
    void discoveredOnlyModels()
    {
        const QList<PelkAIDiscoveredLocalModel> found = {
            discovered("ollama", "matched", PelkAIModelSpec(ModelBuilder("matched", "ollama"))),
            discovered("lmstudio", "qwen"), discovered("ollama", "dup"), discovered("ollama", "llama3:8b")};
        // The matched entry sits at position 0, so qwen at position 1 gets 11, dup gets 12 and
        // llama3:8b gets 13. Numbering just the rows that are produced would shift each of them by
        // one.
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
        // The local server's report has no context size, so the row says 0, meaning unknown and
        // not a real limit.
        QCOMPARE(ollama->contextWindow, qint64(0));
        QVERIFY(ollama->isLocal && ollama->isInstalledLocally && ollama->supportsTools);
        const auto *lm = find(rows, "lmstudio/qwen");
        QCOMPARE(lm->vendor, QStringLiteral("LM Studio"));
        // The tag is an Ollama notion: the api name doubles as the tag there, while a row from
        // another local server has none. Selecting a row depends on this when it picks the model
        // name.
        QVERIFY(!lm->ollamaTag);
        QCOMPARE(lm->sortPriority, qint64(11));
        QVERIFY(!find(rows, "ollama/matched")); // matched ones come through the catalogue
        // Index 5 follows from the order: three managed rows, then priorities 11, 12 and 13, so
        // the last discovered model is the sixth row.
        QCOMPARE(build({}, found, PelkLanguage::tr)[5].summaryText,
                 QStringLiteral("Bu bilgisayarda yerel olarak kurulu (ollama). %100 çevrimdışı."));
    }

    // Checks the two ways a catalogue model is seen to be installed, through the match a discovery
    // carries or through its tag, and what follows. Installed models rank from 20 plus their
    // order, and local ones that are not installed from 200 plus their order.
    void installedCopies()
    {
        const PelkAIModelSpec viaMatch = ModelBuilder("mistral", "ollama").local(std::nullopt).order(5);
        const PelkAIModelSpec viaTag = ModelBuilder("phi-4", "ollama").local(QStringLiteral("PHI4:latest")).order(2);
        const PelkAIModelSpec notInstalled = ModelBuilder("gemma", "ollama").deployment("LOCAL").order(3);
        // The first discovery carries its catalogue model, though its api name "mistral:7b"
        // differs from "mistral". The second has no match and even another provider, so just the
        // tag links it: "PHI4:latest" equals "phi4:latest" with case ignored.
        const QList<PelkAIDiscoveredLocalModel> found = {
            discovered("ollama", "mistral:7b", viaMatch, 7'000'000'000),
            discovered("lmstudio", "phi4:latest", {}, 2'000'000'000)};
        const Rows rows = build({viaMatch, viaTag, notInstalled}, found);
        const auto *m = find(rows, "ollama/mistral");
        QVERIFY(m->isInstalledLocally);
        // 20 plus order 5 gives 25. The size of 7 GB comes from the discovery, since the catalogue
        // model has no installed size to offer.
        QCOMPARE(m->sortPriority, qint64(25));
        QCOMPARE(m->localSizeBytes, std::optional<qint64>(7'000'000'000));
        const auto *p = find(rows, "ollama/phi-4");
        QVERIFY(p->isInstalledLocally);
        QCOMPARE(p->sortPriority, qint64(22));
        QCOMPARE(p->localSizeBytes, std::optional<qint64>(2'000'000'000));
        // The tag keeps the catalogue's spelling. Ignoring case serves the comparison and does not
        // rewrite the value.
        QCOMPARE(p->ollamaTag, std::optional(QStringLiteral("PHI4:latest")));
        QCOMPARE(p->minRamGb, std::optional(8.0));
        const auto *g = find(rows, "ollama/gemma");
        // The deployment "LOCAL" in capitals still counts as local. Without specs the row has
        // neither a memory need nor a tag, and without a discovery it ranks at 200 plus 3.
        QVERIFY(g->isLocal);
        QVERIFY(!g->isInstalledLocally);
        QCOMPARE(g->sortPriority, qint64(203));
        QVERIFY(!g->minRamGb);
        QVERIFY(!g->ollamaTag);
    }

    // An unmatched discovery claims its key before the catalogue is read. "OLLAMA/Llama3" and the
    // catalogue's ollama/llama3 are the same key without letter case, so the catalogue row is left
    // out although it has an id of its own.
    void discoveredKeyTakesPrecedence()
    {
        const Rows rows = build({ModelBuilder("llama3", "ollama").id("catalogue-llama").local(std::nullopt)},
                                {discovered("OLLAMA", "Llama3")});
        QVERIFY(find(rows, "OLLAMA/Llama3"));
        QVERIFY(!find(rows, "catalogue-llama"));
        QCOMPARE(find(rows, "OLLAMA/Llama3")->vendor, QStringLiteral("LM Studio")); // "ollama" exactly, nothing else
    }

    // The model under test needs at least 8 GB and recommends 16. So 32 is comfortable, 12 lies
    // between the two and is tight, and 4 is below the minimum and exceeds.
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
        // A cloud model does not run on the host, so its fit stays cloud whatever memory is given.
        // The temporary list lives until the whole comparison has been evaluated, which keeps the
        // pointer from find valid.
        QCOMPARE(find(build({ModelBuilder("c")}), "openai/c")->ramFit, PelkAIRamFit(PelkAIRamFit::cloud));
    }

    // Rounding down would turn a 16 GB machine into 15 and make a model that recommends 16 look
    // tight. Here 16 GiB less 300 MiB is about 15.7 GiB and becomes 16.
    void hostMemoryRoundsUpToWholeGiB()
    {
        // 16 GiB installed, of which the kernel reports a little less.
        QCOMPARE(PelkUnifiedCatalogBuilder::hostRamGBFromBytes(16LL * 1073741824 - 300 * 1048576), 16.0);
        // An exact number of GiB must not be pushed up to the next one, and 0 bytes stays 0 and
        // does not become 1.
        QCOMPARE(PelkUnifiedCatalogBuilder::hostRamGBFromBytes(16LL * 1073741824), 16.0);
        QCOMPARE(PelkUnifiedCatalogBuilder::hostRamGBFromBytes(0), 0.0);
        QVERIFY(PelkUnifiedCatalogBuilder::hostRamGB() >= 1);
    }

    // Rows sort by priority first and by name within a priority. "Zulu" with order 0 leads the
    // cloud rows at 100, ahead of "alpha" and "Beta" at 105, because the name is looked at after
    // the priority.
    void order()
    {
        const Rows rows = build({ModelBuilder("b-model").name("Beta").order(5), ModelBuilder("a-model").name("alpha").order(5),
                                 ModelBuilder("first").name("Zulu").order(0),
                                 ModelBuilder("loc", "ollama").name("Local").local(std::nullopt).order(0),
                                 ModelBuilder("same-1").name("Twin").order(9), ModelBuilder("same-2").name("twin").order(9)},
                                {discovered("ollama", "found")});
        // The priorities behind this list are 0 to 2 for the managed rows, 10 for the discovered
        // one, 100, 105, 105, 109 and 109 for the cloud ones, and 200 for the local one. "alpha"
        // comes before "Beta" although a lower-case letter has the higher code point, and the
        // twins, equal but for case, still need a fixed order.
        QCOMPARE(ids(rows), (QStringList{managedIds[0], managedIds[1], managedIds[2], "ollama/found", "openai/first",
                                         "openai/a-model", "openai/b-model", "openai/same-1", "openai/same-2",
                                         "ollama/loc"}));
    }

    // All five models keep the default order and so share priority 101, which leaves the
    // comparison of names as the one thing that decides.
    void turkishCollation()
    {
        // Turkish puts "ç" after "c" and "ş" after "s"; code point order would not.
        const Rows rows = build({ModelBuilder("1").name("Şahin"), ModelBuilder("2").name("Zeki"), ModelBuilder("3").name("Sarp"),
                                 ModelBuilder("4").name("çay"), ModelBuilder("5").name("Dal")}, {}, PelkLanguage::tr);
        QStringList names;
        // Starts at 3 to skip the managed rows, which have lower priorities and would otherwise
        // head the list.
        for (qsizetype i = 3; i < rows.size(); ++i)
            names << rows[i].displayName;
        QCOMPARE(names, (QStringList{"çay", "Dal", "Sarp", "Şahin", "Zeki"}));
    }

    // Adding 100 to the largest 64-bit order would overflow, which is undefined for signed
    // integers in C++. The priority stops at the maximum instead, so the model stays last. A
    // negative order is allowed: -5 gives 95.
    void hugeSortOrderSaturates()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        const Rows rows = build({ModelBuilder("big").order(max), ModelBuilder("small").order(-5)});
        QCOMPARE(find(rows, "openai/big")->sortPriority, max);
        QCOMPARE(rows.last().id, QStringLiteral("openai/big"));
        QCOMPARE(find(rows, "openai/small")->sortPriority, qint64(95));
        // At the other end the sum stays in range, since adding 100 to the minimum cannot
        // underflow. Such a model sorts even before the managed rows, which begin at 0.
        const Rows low = build({ModelBuilder("low").order(std::numeric_limits<qint64>::min())});
        QCOMPARE(low.first().id, QStringLiteral("openai/low"));
    }

    // All cases run against the same six rows, so each expected list also shows which rows must
    // stay out. The lists keep the order of the rows, because filtering does not sort again.
    void filter_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {managedIds[0], managedIds[1], managedIds[2], "ollama/found", "openai/gpt", "ollama/loc"};
        QTest::newRow("all") << int(PelkAIModelFilterCategory::all) << "" << all;
        QTest::newRow("GPT in capitals, padded") << int(PelkAIModelFilterCategory::all) << "  GPT \n"
                                                 << QStringList{"openai/gpt"};
        // "openai/" occurs in the id openai/gpt but in no text that is searched, so nothing is
        // found. If ids were searched, a provider's name would bring up all its models.
        QTest::newRow("id alone never matches") << int(PelkAIModelFilterCategory::all) << "openai/" << QStringList{};
        QTest::newRow("cloud admits managed rows") << int(PelkAIModelFilterCategory::cloud) << ""
                                                   << QStringList{managedIds[0], managedIds[1], managedIds[2], "openai/gpt"};
        QTest::newRow("quespoOn") << int(PelkAIModelFilterCategory::quespoOn) << "" << managedIds;
        // The local category takes installed and uninstalled models alike, while installed keeps
        // just the one a local server reported.
        QTest::newRow("local") << int(PelkAIModelFilterCategory::local) << "" << QStringList{"ollama/found", "ollama/loc"};
        QTest::newRow("installed") << int(PelkAIModelFilterCategory::installed) << "" << QStringList{"ollama/found"};
        QTest::newRow("reasoning") << int(PelkAIModelFilterCategory::reasoning) << ""
                                   << QStringList{managedIds[0], managedIds[1], "openai/gpt"};
        // Category and query must both hold. The query is in capitals, so it also shows that tags
        // are compared without letter case.
        QTest::newRow("vision and a tag") << int(PelkAIModelFilterCategory::vision) << "CHEAP" << QStringList{managedIds[2]};
        QTest::newRow("vendor") << int(PelkAIModelFilterCategory::all) << "lm studio" << QStringList{};
        QTest::newRow("summary") << int(PelkAIModelFilterCategory::local) << "offline" << QStringList{"ollama/found"};
        // The family is not shown as a field of its own here but can be searched like a tag. The
        // discovered row has no family and so does not match.
        QTest::newRow("family is a tag") << int(PelkAIModelFilterCategory::all) << "FAM" << QStringList{"openai/gpt", "ollama/loc"};
    }
    // The category travels through the table as an int and is turned back into its case here. Each
    // row is asked on its own through matches, without the list object that keeps the rows.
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

    // Pins the raw values and their order. Raw values are compared exactly, so "Cloud" is not
    // accepted for "cloud", and a renamed case would break whatever refers to it by its raw value.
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

    // Counts builds to show when the rows are made anew: once on construction, then on a real
    // change of language and on each of the two store signals. Filtering and setting the same
    // language again must cost no build.
    void rowsAreKeptUntilTheirInputsChange()
    {
        PelkTest::AICatalog::RegistryRig rig;
        const QString closed = PelkTest::AICatalog::closedLoopbackOrigin();
        auto registry = rig.registry(closed, true);
        PelkAIModelCatalogStore store(registry.get(), closed, closed);
        int memoryReads = 0;
        // Supplying the memory through a function keeps the test independent of the machine it
        // runs on and lets it count the reads.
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
        // The signals are emitted by hand and nothing in the store has changed. The rows rebuild
        // on the signal itself, once for each, which takes the count from 2 to 4.
        Q_EMIT store.documentChanged();
        Q_EMIT store.discoveredLocalModelsChanged();
        QCOMPARE(rows.buildCount(), 4);
        // One read for each build: the memory is asked for again every time and not remembered
        // from the first build.
        QCOMPARE(memoryReads, 4);
        QCOMPARE(rows.filtered(PelkAIModelFilterCategory::quespoOn, QStringLiteral("  DOC ")).size(), 1);
    }

    // --- The AI settings card ---

    void rowSelection_data()
    {
        // A model text selects a row when it equals the row's id, api id or tag after trimming and
        // without letter case. The table pairs a hit for each of these with near misses such as
        // "gpt-5", which is just the beginning of an id.
        QTest::addColumn<QString>("model");
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<bool>("selected");
        QTest::newRow("catalogue id in capitals, blanks around") << " OPENAI/GPT-5-MINI \n" << std::optional<QString>() << true;
        QTest::newRow("api id") << "gpt-5-mini" << std::optional<QString>() << true;
        QTest::newRow("ollama tag") << "Llama3.2:Latest" << std::optional<QString>("llama3.2:latest") << true;
        QTest::newRow("tag without a tag") << "llama3.2:latest" << std::optional<QString>() << false;
        QTest::newRow("empty model") << "" << std::optional<QString>() << false;
        // The empty tag makes this case matter. Trimmed, the blank model would equal it, so an
        // empty model has to be turned down before any comparison is made.
        QTest::newRow("blank model") << "  " << std::optional<QString>("") << false;
        QTest::newRow("part of the id") << "gpt-5" << std::optional<QString>() << false;
    }
    // One row is checked against every provider, so a row stays selected when the same model is
    // reached by another route, for instance through credits instead of an own key.
    void rowSelection()
    {
        QFETCH(QString, model);
        QFETCH(std::optional<QString>, tag);
        QFETCH(bool, selected);
        PelkUnifiedModelRowItem row = rowItem("openai/gpt-5-mini", "gpt-5-mini", "openai");
        row.ollamaTag = tag;
        // The provider plays no part.
        for (PelkAIProvider provider : PelkAIProvider::allCases())
            QCOMPARE(Card::isRowSelected(row, configWith(provider, model)), selected);
    }

    // Each case gives a row, the provider in use and the catalogue's providers, then the
    // configuration expected. The rules run from the most specific to the most general: managed
    // rows, then local ones, then cloud ones, where the current provider decides between the
    // gateway and a direct endpoint.
    void modelSelection_data()
    {
        QTest::addColumn<PelkUnifiedModelRowItem>("row");
        QTest::addColumn<int>("currentProvider");
        QTest::addColumn<QList<PelkAIProviderSpec>>("providers");
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("model");
        using P = PelkAIProvider;
        PelkUnifiedModelRowItem managed = rowItem("quespoon/quespoon-agent-pro", "quespoon-agent-pro", "quespoon");
        managed.isQuespoOnManaged = true;
        managed.isLocal = true; // rule 1 comes first
        // The provider is written "Ollama" here, so these cases also need the provider compared
        // without letter case. With a tag, the tag becomes the model name; without one, the api
        // name does.
        PelkUnifiedModelRowItem tagged = rowItem("ollama/llama3.2", "llama3.2", "Ollama");
        tagged.isLocal = true;
        tagged.ollamaTag = QStringLiteral("llama3.2:3b");
        PelkUnifiedModelRowItem untagged = tagged;
        untagged.ollamaTag.reset();
        PelkUnifiedModelRowItem lmStudio = rowItem("lmstudio/qwen", "qwen2.5-7b", "lmstudio");
        lmStudio.isLocal = true;
        const PelkUnifiedModelRowItem cloud = rowItem("openai/gpt-5-mini", "gpt-5-mini", "openai");
        // The base ends in two slashes and the path begins with one. They must be joined with a
        // single slash, so all trailing slashes of the base are removed first.
        const PelkAIProviderSpec compatible = providerSpec("openai", "openai-compatible", "https://api.example/v1//", "/chat/completions");
        QTest::newRow("managed") << managed << int(P::openAI) << QList<PelkAIProviderSpec>() << int(P::quespoOnCredits)
                                 << gatewayChat << "quespoon-agent-pro";
        QTest::newRow("ollama with a tag") << tagged << int(P::quespoOnCredits) << QList<PelkAIProviderSpec>()
                                           << int(P::ollamaLocal) << "http://127.0.0.1:11434/api/chat" << "llama3.2:3b";
        QTest::newRow("ollama without a tag") << untagged << int(P::openAI) << QList<PelkAIProviderSpec>()
                                              << int(P::ollamaLocal) << "http://127.0.0.1:11434/api/chat" << "llama3.2";
        // The catalogue knows no provider here, so a default base for local servers applies. The
        // configuration uses the openAI provider because such servers speak its format, though the
        // model runs locally.
        QTest::newRow("lm studio, provider unknown")
            << lmStudio << int(P::quespoOnCredits) << QList<PelkAIProviderSpec>() << int(P::openAI)
            << "http://127.0.0.1:1234/v1/chat/completions" << "qwen2.5-7b";
        QTest::newRow("local base with a trailing slash")
            << lmStudio << int(P::ollamaLocal)
            << QList<PelkAIProviderSpec>{providerSpec("lmstudio", "openai-compatible", "http://127.0.0.1:4321/v1/", "/chat")}
            << int(P::openAI) << "http://127.0.0.1:4321/v1/chat" << "qwen2.5-7b";
        // Under credits the full id is sent, so "openai/gpt-5-mini" and not "gpt-5-mini": the
        // gateway serves several providers and the provider part is kept. The provider's own
        // address is ignored in this case.
        QTest::newRow("cloud under credits") << cloud << int(P::quespoOnCredits) << QList<PelkAIProviderSpec>{compatible}
                                             << int(P::quespoOnCredits) << gatewayChat << "openai/gpt-5-mini";
        QTest::newRow("cloud, compatible provider")
            << cloud << int(P::ollamaLocal) << QList<PelkAIProviderSpec>{compatible} << int(P::openAI)
            << "https://api.example/v1/chat/completions" << "gpt-5-mini";
        // The provider is listed but its format is not openai-compatible, so its base and path are
        // not used. The result is the same default endpoint as with no provider at all.
        QTest::newRow("cloud, provider of another format")
            << cloud << int(P::openAI)
            << QList<PelkAIProviderSpec>{providerSpec("openai", "anthropic", "https://api.example/v1", "/messages")}
            << int(P::openAI) << "https://api.openai.com/v1/chat/completions" << "gpt-5-mini";
        QTest::newRow("cloud, no provider") << cloud << int(P::ollamaLocal) << QList<PelkAIProviderSpec>() << int(P::openAI)
                                            << "https://api.openai.com/v1/chat/completions" << "gpt-5-mini";
    }
    // Runs one selection and compares the whole configuration, so a provider, endpoint or model
    // left over from before would show.
    void modelSelection()
    {
        QFETCH(PelkUnifiedModelRowItem, row);
        QFETCH(int, currentProvider);
        QFETCH(QList<PelkAIProviderSpec>, providers);
        QFETCH(int, provider);
        QFETCH(QString, endpoint);
        QFETCH(QString, model);
        // Set with a trailing slash, which must not give a double slash in the expected gateway
        // address. It has to be in place before the selection is made.
        m_sandbox->setEnvironment("QUESPOON_API_URL", QByteArray("http://127.0.0.1:9/gw/"));
        PelkAIModelCatalogDocument document;
        document.providers = providers;
        // The current endpoint and model are recognisable fillers. A row replaces both, whatever
        // the user had typed.
        const PelkAIConfig current(PelkAIProvider::Case(currentProvider), QStringLiteral("typed endpoint"), QStringLiteral("typed"));
        QCOMPARE(Card::applyModelSelection(row, current, document),
                 PelkAIConfig(PelkAIProvider::Case(provider), endpoint, model));
    }

    // A provider tile sets endpoint and model back to that provider's defaults, clears the message
    // about the key and moves the model list to a fitting category. The state is declared before
    // the card here and in the later tests, so it outlives the card that holds a pointer to it.
    void providerTileResetsToDefaults()
    {
        PelkTest::AISettingsCardRig rig;
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setUiState(&state);
        rig.host(card);
        card.setModelText(QStringLiteral("my-model"));
        card.setEndpointText(QStringLiteral("http://10.0.0.2/v1/chat"));
        state.setApiKeyFeedback(QStringLiteral("API key saved."));
        QSignalSpy configs(&card, &PelkAIUnifiedSettingsPresenter::configChanged);
        // Clicking the chosen provider again is not ignored: it is the way back to the defaults
        // after typing over them.
        card.selectProvider(rig.config.provider); // the one already chosen
        QCOMPARE(rig.config, PelkAIConfig(PelkAIProvider::quespoOnCredits, gatewayChat, QStringLiteral("quespoon-auto")));
        // The provider, endpoint and model change together in one signal, so a listener does not
        // see the new provider with the old endpoint.
        QCOMPARE(configs.count(), 1);
        QCOMPARE(state.apiKeyFeedback(), std::nullopt);
        QCOMPARE(state.selectedCategory(), PelkAIModelFilterCategory(PelkAIModelFilterCategory::quespoOn));

        card.selectProvider(QStringLiteral("openAI"));
        QCOMPARE(rig.config, PelkAIConfig(PelkAIProvider::openAI, QStringLiteral("https://api.openai.com/v1/chat/completions"),
                                          QStringLiteral("gpt-4o-mini")));
        QCOMPARE(state.selectedCategory(), PelkAIModelFilterCategory(PelkAIModelFilterCategory::cloud));
        QVERIFY(card.ownKeySection()->showsKeyBlock());
        QCOMPARE(card.advancedSection()->modelPlaceholder(), QStringLiteral("gpt-4o-mini"));
        card.selectProvider(QStringLiteral("ollamaLocal"));
        QCOMPARE(rig.config.model, QStringLiteral("llama3.2"));
        QCOMPARE(card.advancedSection()->endpointPlaceholder(), QStringLiteral("http://127.0.0.1:11434/api/chat"));
        QCOMPARE(state.selectedCategory(), PelkAIModelFilterCategory(PelkAIModelFilterCategory::local));

        // With a model found on the local server, Ollama opens the installed ones.
        rig.serveLocalModels({QStringLiteral("phi4:latest")});
        // Loading after the local server has a model to report changes what the tile does.
        // Clicking the provider already in use works out the category again, and it is now
        // installed instead of local.
        rig.load();
        card.selectProvider(PelkAIProvider::ollamaLocal);
        QCOMPARE(state.selectedCategory(), PelkAIModelFilterCategory(PelkAIModelFilterCategory::installed));
    }

    // The input price alone picks the level, and the cases sit on its limits: 0.35 is still the
    // lowest level and 0.36 the next, 4 is still standard and 4.01 premium. The output price
    // matters just for deciding whether the model is free.
    void costLabels_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<std::optional<double>>("input");
        QTest::addColumn<std::optional<double>>("output");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        using D = std::optional<double>;
        QTest::newRow("0.35") << false << D(0.35) << D(1.0) << "Very Economical" << "Çok Ekonomik";
        QTest::newRow("0.36") << false << D(0.36) << D(1.0) << "Economical" << "Ekonomik";
        QTest::newRow("1.25") << false << D(1.25) << D(10.0) << "Economical" << "Ekonomik";
        QTest::newRow("4") << false << D(4.0) << D(10.0) << "Standard" << "Standart";
        QTest::newRow("4.01") << false << D(4.01) << D(10.0) << "Premium" << "Üst Düzey";
        // An input price of 0, or none, does not make a model free while output costs something.
        // Free requires that neither price is above zero.
        QTest::newRow("input 0, output 2") << false << D(0.0) << D(2.0) << "Very Economical" << "Çok Ekonomik";
        QTest::newRow("no input, output 2") << false << D() << D(2.0) << "Very Economical" << "Çok Ekonomik";
        QTest::newRow("both free") << false << D(0.0) << D() << "Free" << "Ücretsiz";
        // A local model is free whatever prices the catalogue lists, so this check comes before
        // the prices are looked at.
        QTest::newRow("local, priced") << true << D(10.0) << D(30.0) << "Free · Local" << "Ücretsiz · Yerel";
    }
    void costLabels()
    {
        QFETCH(bool, local);
        QFETCH(std::optional<double>, input);
        QFETCH(std::optional<double>, output);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        PelkUnifiedModelRowItem row = rowItem("p/m", "m", "p");
        row.isLocal = local;
        PelkAIModelPricing pricing;
        pricing.inputPer1M = input;
        pricing.outputPer1M = output;
        row.pricing = pricing;
        // The chip's colour follows from local or not, and not from the price level: even a model
        // that is free in the cloud keeps the secondary text colour.
        QCOMPARE(Card::costLabel(row, PelkLanguage::en), (Card::Chip{en, local ? "success" : "textSecondary"}));
        QCOMPARE(Card::costLabel(row, PelkLanguage::tr).text, tr);
    }

    // No pricing at all is different from prices of zero: it says how the model is paid for and
    // does not claim that it is free. On the router a text of its own replaces this one.
    void costLabelsWithoutPrices()
    {
        PelkUnifiedModelRowItem row = rowItem("p/m", "m", "p");
        QCOMPARE(Card::costLabel(row, PelkLanguage::en).text, QStringLiteral("Credits / API"));
        row.isManagedAutoRouter = true;
        QCOMPARE(Card::costLabel(row, PelkLanguage::tr).text, QStringLiteral("Akıllı · Ekonomik"));
    }

    // The chip shows the memory need if there is a positive one and otherwise the installed size,
    // and with neither there is no chip. The fit decides the colour alone: comfortable is success,
    // tight is warning and exceeds is danger.
    void memoryChips_data()
    {
        QTest::addColumn<std::optional<double>>("minRam");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<int>("fit");
        QTest::addColumn<std::optional<Card::Chip>>("chip");
        using D = std::optional<double>;
        using B = std::optional<qint64>;
        using C = std::optional<Card::Chip>;
        // The row also has a size, which must not be used while a memory need is known. The need
        // is rounded to the nearest whole number, so 7.5 shows as 8 and 7.49 as 7.
        QTest::newRow("7.5 rounds up") << D(7.5) << B(5'000'000'000) << int(PelkAIRamFit::tight)
                                       << C(Card::Chip{"8+ GB RAM", "warning"});
        QTest::newRow("7.49 rounds down") << D(7.49) << B() << int(PelkAIRamFit::comfortable)
                                          << C(Card::Chip{"7+ GB RAM", "success"});
        QTest::newRow("exceeds") << D(64.0) << B() << int(PelkAIRamFit::exceeds) << C(Card::Chip{"64+ GB RAM", "danger"});
        // Sizes are divided by 1073741824, so 2 GiB shows as "2.0 GB". The need of 0 is treated as
        // unknown and not shown as "0+ GB RAM".
        QTest::newRow("zero falls back to the size") << D(0.0) << B(2LL * 1073741824) << int(PelkAIRamFit::comfortable)
                                                    << C(Card::Chip{"2.0 GB", "success"});
        QTest::newRow("zero without a size") << D(0.0) << B() << int(PelkAIRamFit::comfortable) << C();
        QTest::newRow("size 0") << D() << B(0) << int(PelkAIRamFit::cloud) << C();
        // Converting 1e30 to any integer type would overflow, which C++ leaves undefined, so the
        // number has to be formatted as a floating-point value. The digits are the exact value of
        // the double nearest to 1e30.
        QTest::newRow("past any integer") << D(1e30) << B() << int(PelkAIRamFit::exceeds)
                                          << C(Card::Chip{"1000000000000000019884624838656+ GB RAM", "danger"});
    }
    void memoryChips()
    {
        QFETCH(std::optional<double>, minRam);
        QFETCH(std::optional<qint64>, size);
        QFETCH(int, fit);
        QFETCH(std::optional<Card::Chip>, chip);
        PelkUnifiedModelRowItem row = rowItem("ollama/m", "m", "ollama");
        row.minRamGb = minRam;
        row.localSizeBytes = size;
        row.ramFit = PelkAIRamFit(PelkAIRamFit::Case(fit));
        QCOMPARE(Card::memoryChip(row), chip);
    }

    // A pick without a suitable row is left out, so just the router remains. Its row goes through
    // the same selection as a click in the list and replaces a local configuration completely.
    void quickPicksOfAnEmptyCatalogue()
    {
        m_sandbox->setEnvironment("QUESPOON_API_URL", QByteArray("http://127.0.0.1:9/gw"));
        const Rows rows = build({});
        const auto picks = Card::quickPicks(rows, PelkLanguage::en);
        QCOMPARE(picks.size(), 1);
        QCOMPARE(picks[0].title, QStringLiteral("Auto"));
        QCOMPARE(picks[0].row.id, QStringLiteral("quespoon/quespoon-auto"));
        QCOMPARE(Card::applyModelSelection(picks[0].row, configWith(PelkAIProvider::ollamaLocal, "llama3.2"), doc({})),
                 PelkAIConfig(PelkAIProvider::quespoOnCredits, gatewayChat, QStringLiteral("quespoon-auto")));
    }

    // Both the installed and the catalogue-only wording are checked in two languages. The
    // installed cases expect "PHI4:LATEST", the name the discovery helper makes in capitals.
    void quickPickFreeLocal_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<PelkLanguage>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("description");
        QTest::newRow("installed") << true << PelkLanguage(PelkLanguage::en) << "PHI4:LATEST" << "Ready on this computer"
                                   << "Runs right on your computer with zero credits.";
        QTest::newRow("installed, tr") << true << PelkLanguage(PelkLanguage::tr) << "PHI4:LATEST" << "Bu Bilgisayarda Hazır"
                                       << "Kredi harcamadan doğrudan bilgisayarınızda çalışır.";
        QTest::newRow("catalogue only") << false << PelkLanguage(PelkLanguage::en) << "Llama 3.2" << "Offline"
                                        << "Runs free on your computer when Ollama is open.";
        QTest::newRow("catalogue only, tr") << false << PelkLanguage(PelkLanguage::tr) << "Llama 3.2" << "Çevrimdışı"
                                            << "Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır.";
    }
    // The catalogue offers Llama 3.2 in each case. When another model is installed, that one is
    // picked instead, because it can run at once and needs no download. The pick stands second,
    // after Auto.
    void quickPickFreeLocal()
    {
        QFETCH(bool, installed);
        QFETCH(PelkLanguage, language);
        QFETCH(QString, name);
        QFETCH(QString, badge);
        QFETCH(QString, description);
        const PelkAIModelSpec llama = ModelBuilder("llama3.2", "ollama").name("Llama 3.2").local(QStringLiteral("llama3.2"));
        const Rows rows = build({llama}, installed ? QList{discovered("ollama", "phi4:latest")} : QList<PelkAIDiscoveredLocalModel>(),
                                language);
        const auto picks = Card::quickPicks(rows, language);
        QCOMPARE(picks.size(), 2);
        QCOMPARE(picks[1].kind, Card::QuickPickKind::freeLocal);
        QCOMPARE(picks[1].row.displayName, name);
        QCOMPARE(picks[1].badge, badge);
        QCOMPARE(picks[1].badgeTint, QStringLiteral("success"));
        QCOMPARE(picks[1].description, description);
    }

    // The last column is the index of the selected tile, or -1 for none. A model without a row is
    // shown exactly as typed, blanks included, and an empty one shows a default name but selects
    // no tile.
    void quickPickTilesAndActiveLabel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("selectedTile");
        QTest::newRow("fast pick, capitals and blanks") << " OPENAI/GPT-5-MINI " << "Active: GPT-5 mini" << 1;
        QTest::newRow("auto by api id") << "quespoon-auto" << "Active: QuespoOn Auto (Smart Cost Router)" << 0;
        QTest::newRow("no row") << " my-own-model " << "Active:  my-own-model " << -1;
        QTest::newRow("empty") << "" << "Active: QuespoOn Auto" << -1;
    }
    void quickPickTilesAndActiveLabel()
    {
        QFETCH(QString, model);
        QFETCH(QString, active);
        QFETCH(int, selectedTile);
        PelkTest::AISettingsCardRig rig;
        rig.serveCatalogue(PelkTest::AICatalog::document(
            {PelkTest::AICatalog::with(PelkTest::AICatalog::model("openai/gpt-5-mini"), "displayName", "GPT-5 mini"),
             PelkTest::AICatalog::model("anthropic/claude-sonnet-4-5", "anthropic")}));
        rig.load(false);
        // Set before the card is hosted, so the card starts from this model and nothing has to be
        // clicked or typed first.
        rig.config.model = model;
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setLanguageCode(QStringLiteral("en"));
        card.setUiState(&state);
        rig.host(card);
        // Qt's model tester watches every change to the list model and fails the test if a signal
        // or an index breaks the rules of item models.
        QAbstractItemModelTester tester(card.quickPickSection()->quickPicks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(card.quickPickSection()->activeBadgeText(), active);
        const auto &tiles = card.quickPickSection()->quickPicks()->tiles();
        QCOMPARE(tiles.size(), 3);
        QCOMPARE(tiles[0].title, QStringLiteral("Auto"));
        QCOMPARE(tiles[1].title, QStringLiteral("Fast & Economical"));
        QCOMPARE(tiles[2].title, QStringLiteral("Most Capable"));
        for (int i = 0; i < tiles.size(); ++i) {
            // Compares every tile, so besides the right one being selected, no second one may be.
            // The badge has to agree with the selection.
            QCOMPARE(tiles[i].selected, i == selectedTile);
            QCOMPARE(tiles[i].badge.startsWith(QStringLiteral("✓ Selected")), i == selectedTile);
        }
        QCOMPARE(tiles[1].badgeTint, card.tint(selectedTile == 1 ? "success" : "accentCyan"));

        // A click on a tile selects it, and only its badge changes.
        QSignalSpy changes(card.quickPickSection()->quickPicks(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(card.quickPickSection()->quickPicks(), &QAbstractItemModel::modelReset);
        card.selectQuickPick(2);
        // The configuration was on credits, so the tile keeps the gateway and sends the full id
        // with its provider part.
        QCOMPARE(rig.config, PelkAIConfig(PelkAIProvider::quespoOnCredits, gatewayChat, QStringLiteral("anthropic/claude-sonnet-4-5")));
        QVERIFY(tiles[2].selected);
        QCOMPARE(resets.count(), 0);
        // Two tiles change when one was selected before, the old one and the new one. With no
        // earlier selection just the clicked tile changes. A reset would make the view build all
        // tiles again.
        QCOMPARE(changes.count(), selectedTile < 0 ? 1 : 2);
    }

    // Watches the card's filter counter to show that the list is filtered once for each change of
    // category or query, and not for a change of selection. Titles and the status line count all
    // rows, so they do not follow the filter.
    void modelListFiltersOncePerChange()
    {
        PelkTest::AISettingsCardRig rig;
        rig.serveCatalogue(PelkTest::AICatalog::document(
            {PelkTest::AICatalog::model("openai/gpt-5-mini"), PelkTest::AICatalog::localModel("ollama/llama3.2")}));
        rig.serveLocalModels({QStringLiteral("llama3.2")}, {QStringLiteral("qwen-local")});
        rig.load();
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setLanguageCode(QStringLiteral("en"));
        card.setUiState(&state);
        rig.host(card);
        QAbstractItemModelTester tester(card.modelSection()->models(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Taken from the card and not written as a number, so the texts below stay right when the
        // number of managed rows changes.
        const int rows = int(card.allRows().size());
        QCOMPARE(card.modelSection()->models()->count(), rows);
        QCOMPARE(card.modelSection()->allModelsTitle(), QStringLiteral("Browse & search all models (%1 models)").arg(rows));
        QCOMPARE(card.advancedSection()->statusLine(), QStringLiteral("2026.03 · %1 models · 2 local installed").arg(rows));

        const int filtered = card.filterCount();
        state.setSelectedCategory(PelkAIModelFilterCategory::installed);
        QCOMPARE(card.filterCount(), filtered + 1);
        QStringList installed;
        for (const auto &row : card.modelSection()->models()->rows())
            installed << row.id;
        // One is the catalogue model that a local server also reports, the other a model known
        // from discovery alone.
        QCOMPARE(installed.size(), 2);
        state.setSearchQuery(QStringLiteral("  "));
        // Blanks filter nothing out but are still text in the field, so the clear button has to
        // show. They also cost one filter run, which the count of 3 below includes.
        QVERIFY(card.modelSection()->showsSearchClear());
        state.setSearchQuery(QStringLiteral("nothing like it"));
        QCOMPARE(card.filterCount(), filtered + 3);
        QCOMPARE(card.modelSection()->models()->count(), 0);
        QCOMPARE(card.modelSection()->allModelsTitle(), QStringLiteral("Browse & search all models (%1 models)").arg(rows)); // all rows

        // A click or a typed field changes the selection, never the filter.
        card.clearSearch();
        // Taken after clearSearch, because clearing the query filters again. From here on the
        // count must not move.
        const int before = card.filterCount();
        card.selectRow(QStringLiteral("ollama/llama3.2"));
        QCOMPARE(rig.config, PelkAIConfig(PelkAIProvider::ollamaLocal, QStringLiteral("http://127.0.0.1:11434/api/chat"),
                                          QStringLiteral("llama3.2")));
        // Typing the same model in capitals keeps the row selected, since the comparison ignores
        // letter case. The category is still installed, so the row is among those shown.
        card.setModelText(QStringLiteral("LLAMA3.2"));
        QCOMPARE(card.filterCount(), before);
        const auto &shown = card.modelSection()->models()->rows();
        const auto selected = std::find_if(shown.begin(), shown.end(), [](const auto &row) { return row.selected; });
        QVERIFY(selected != shown.end());
        QCOMPARE(selected->costText, QStringLiteral("Free · Local"));
        QVERIFY(selected->ready);
    }

    // The host may destroy the catalogue store while the card still shows
    // its rows: a click on a row or a tile then still selects it.
    void clickAfterTheStoreIsGone()
    {
        PelkTest::AISettingsCardRig rig;
        rig.serveCatalogue(PelkTest::AICatalog::document(
            {PelkTest::AICatalog::model("openai/gpt-5-mini"), PelkTest::AICatalog::localModel("ollama/llama3.2")}));
        rig.serveLocalModels({QStringLiteral("llama3.2")});
        rig.load();
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setLanguageCode(QStringLiteral("en"));
        card.setUiState(&state);
        rig.host(card);
        QVERIFY(!card.allRows().isEmpty());
        // After this the card must report no store and not hold on to a dead pointer. The rows it
        // has are its own, which the two clicks below depend on.
        rig.store.reset();
        QVERIFY(!card.catalogStore());
        card.selectRow(QStringLiteral("ollama/llama3.2"));
        QCOMPARE(rig.config.provider, PelkAIProvider(PelkAIProvider::ollamaLocal));
        QCOMPARE(rig.config.model, QStringLiteral("llama3.2"));
        // Tries a tile as well as a row, since they reach the selection by different calls. It
        // also leads from a local configuration back to the managed one.
        card.selectQuickPick(0);
        QCOMPARE(rig.config.provider, PelkAIProvider(PelkAIProvider::quespoOnCredits));
        QCOMPARE(rig.config.model, QStringLiteral("quespoon-auto"));
    }

    // A change announces the sections whose texts it changes, and only
    // those: typing a key re-reads neither the model list nor the quick picks.
    void changesAnnounceTheirOwnSections_data()
    {
        using Change = CardChange;
        QTest::addColumn<Change>("change");
        QTest::addColumn<QList<bool>>("announced"); // quick picks, models, own key, advanced
        QTest::newRow("search query") << Change([](auto &, auto &state) { state.setSearchQuery(QStringLiteral("gpt")); })
                                      << QList<bool>{false, true, false, false};
        QTest::newRow("key typed") << Change([](auto &, auto &state) { state.setApiKeyInput(QStringLiteral("sk-1")); })
                                   << QList<bool>{false, false, true, false};
        // Flips the current value, so the setter sees a real change whatever the value was at the
        // start.
        QTest::newRow("saved key") << Change([](auto &card, auto &) { card.setHasSavedAPIKey(!card.hasSavedAPIKey()); })
                                   << QList<bool>{false, false, true, false};
        // A typed model changes the selected tile and the texts of two sections. The model section
        // itself is not announced, although the selected row in its list may change.
        QTest::newRow("manual model") << Change([](auto &card, auto &) { card.setModelText(QStringLiteral("typed")); })
                                      << QList<bool>{true, false, true, true};
        QTest::newRow("language") << Change([](auto &card, auto &) { card.setLanguageCode(QStringLiteral("tr")); })
                                  << QList<bool>{true, true, true, true};
    }
    void changesAnnounceTheirOwnSections()
    {
        QFETCH(CardChange, change);
        QFETCH(QList<bool>, announced);
        PelkTest::AISettingsCardRig rig;
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setLanguageCode(QStringLiteral("en"));
        card.setUiState(&state);
        rig.host(card);
        // The spies are attached after the card has its language, state and host, so the signals
        // of the setup are not counted. Because the language was set to "en" before, switching to
        // "tr" is a real change.
        QSignalSpy quickPicks(card.quickPickSection(), &PelkAIQuickPickSection::changed);
        QSignalSpy models(card.modelSection(), &PelkAIModelSection::changed);
        QSignalSpy ownKey(card.ownKeySection(), &PelkAIOwnKeySection::changed);
        QSignalSpy advanced(card.advancedSection(), &PelkAIAdvancedSection::changed);
        change(card, state);
        QCOMPARE((QList<bool>{!quickPicks.isEmpty(), !models.isEmpty(), !ownKey.isEmpty(), !advanced.isEmpty()}),
                 announced);
    }

    // Each edit writes a complete configuration with the other fields kept, and sends one signal.
    // Text is stored as typed: an emptied endpoint is not filled with the default again, and the
    // blanks around " typed " stay.
    void advancedFieldsWriteTheConfigurationWhole()
    {
        PelkTest::AISettingsCardRig rig;
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setUiState(&state);
        rig.host(card);
        card.selectProvider(PelkAIProvider::openAI);
        QSignalSpy configs(&card, &PelkAIUnifiedSettingsPresenter::configChanged);
        card.setEndpointText(QString());
        QCOMPARE(rig.config, PelkAIConfig(PelkAIProvider::openAI, QString(), QStringLiteral("gpt-4o-mini")));
        card.setModelText(QStringLiteral(" typed "));
        QCOMPARE(rig.config, PelkAIConfig(PelkAIProvider::openAI, QString(), QStringLiteral(" typed ")));
        QCOMPARE(configs.count(), 2);
        // The default shows only as the placeholder; the emptied field stays empty.
        QCOMPARE(card.endpointText(), QString());
        QCOMPARE(card.advancedSection()->endpointPlaceholder(), QStringLiteral("https://api.openai.com/v1/chat/completions"));
        card.setModelText(QString());
        QCOMPARE(rig.config.model, QString());
        // No catalogue has been loaded in this test, so the line reports the fallback and counts
        // the three managed rows. The emptied model does not affect it.
        QCOMPARE(card.advancedSection()->statusLine(), QStringLiteral("fallback · 3 models · 0 local installed"));
    }

    // The English text and a Turkish one with the count 1: the number of models picks the
    // singular, and the installed count is written even when it is 0.
    void statusLineTexts()
    {
        QCOMPARE(Card::statusLine("2026.03", 42, 2, PelkLanguage::en), QStringLiteral("2026.03 · 42 models · 2 local installed"));
        QCOMPARE(Card::statusLine("2026.03", 1, 0, PelkLanguage::tr), QStringLiteral("2026.03 · 1 model · 0 yerel yüklü"));
    }

    // The key belongs to scheme, host and port together. Letter case in scheme and host does not
    // matter, a port that is the scheme's default equals no port, and the path is free. A change
    // in any of the three withholds the key.
    void ownKeyIsBoundToItsOrigin_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("handedOut");
        QTest::newRow("same address") << "https://api.example.com/v1/chat/completions" << true;
        QTest::newRow("same origin, other path, default port") << "HTTPS://API.example.com:443/other" << true;
        QTest::newRow("other host") << "https://evil.example.net/v1/chat/completions" << false;
        QTest::newRow("other scheme") << "http://api.example.com/v1/chat/completions" << false;
        QTest::newRow("other port") << "https://api.example.com:8443/v1/chat/completions" << false;
        // The text before the @ is user info and the host comes after it. Comparing the beginning
        // of the address as text would take this for the saved origin.
        QTest::newRow("host as user info") << "https://api.example.com@evil.example.net/v1" << false;
        QTest::newRow("no address") << "" << false;
    }
    // Saves under one address and asks with another. Nothing is returned for another origin, but
    // the key stays saved, so going back to its origin gives it out again.
    void ownKeyIsBoundToItsOrigin()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, handedOut);
        PelkTest::MemorySecrets secrets;
        PelkAIOwnKeyStore keys(QStringLiteral("svc"), secrets.backend());
        QVERIFY(keys.save(QStringLiteral("sk-test-1"),
                          PelkAIConfig(PelkAIProvider::openAI, QStringLiteral("https://api.example.com/v1/chat/completions"))));
        QVERIFY(keys.hasSavedKey());
        const PelkAIConfig config(PelkAIProvider::openAI, endpoint, QStringLiteral("m"));
        QCOMPARE(keys.key(config), handedOut ? std::optional<QString>(QStringLiteral("sk-test-1")) : std::nullopt);
    }

    // A file address has no host and free text is no address at all, so neither has an origin to
    // bind a key to. Saving has to fail before anything is written, which the empty store of
    // secrets confirms.
    void ownKeyCannotBeSavedWithoutAnOrigin()
    {
        PelkTest::MemorySecrets secrets;
        PelkAIOwnKeyStore keys(QStringLiteral("svc"), secrets.backend());
        QVERIFY(!keys.save(QStringLiteral("sk"), PelkAIConfig(PelkAIProvider::openAI, QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!keys.save(QStringLiteral("sk"), PelkAIConfig(PelkAIProvider::openAI, QStringLiteral("not an address"))));
        QVERIFY(secrets.items.isEmpty());
        // An item written without its origin is never handed out.
        secrets.items.insert(QStringLiteral("svc|ai-own-api-key"), QStringLiteral("sk-bare"));
        // A second store object is needed because the item was put in behind the first one's back.
        // The new one meets it when it opens and must report no saved key.
        PelkAIOwnKeyStore reopened(QStringLiteral("svc"), secrets.backend());
        QVERIFY(!reopened.hasSavedKey());
        QCOMPARE(reopened.key(PelkAIConfig(PelkAIProvider::openAI)), std::nullopt);
    }

    // After a refused write or removal, the answer to whether a key is saved must stay yes and no
    // change may be signalled. Once the keyring is unlocked, the earlier key is still the one
    // returned.
    void ownKeyRefusedReplacementKeepsTheEarlierKey()
    {
        PelkTest::MemorySecrets secrets;
        PelkAIOwnKeyStore keys(QStringLiteral("svc"), secrets.backend());
        const PelkAIConfig config(PelkAIProvider::openAI, QStringLiteral("https://api.example.com/v1/chat/completions"));
        QVERIFY(keys.save(QStringLiteral("sk-earlier"), config));
        // A locked keyring refuses the write and cannot be read meanwhile: the
        // key it still holds must not be reported gone.
        QSignalSpy changed(&keys, &PelkAIOwnKeyStore::hasSavedKeyChanged);
        secrets.locked = true;
        QVERIFY(!keys.save(QStringLiteral("sk-replacement"), config));
        QVERIFY(keys.hasSavedKey());
        // Nor is a removal it refuses reported as done.
        QVERIFY(!keys.clear());
        QVERIFY(keys.hasSavedKey());
        QCOMPARE(changed.count(), 0);
        secrets.locked = false;
        QCOMPARE(keys.key(config), std::optional<QString>(QStringLiteral("sk-earlier")));
    }

    // Goes through saving and clearing in one run, first with a keyring that refuses and then with
    // one that works. The typed text is dropped just when the save succeeds, so the user can try
    // again without typing the key a second time.
    void keyFieldSaveAndClear()
    {
        PelkTest::AISettingsCardRig rig;
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setLanguageCode(QStringLiteral("en"));
        card.setUiState(&state);
        rig.host(card);
        card.selectProvider(PelkAIProvider::openAI);
        QVERIFY(!card.ownKeySection()->canSaveKey());
        QVERIFY(!card.ownKeySection()->showsClearKey());

        // The keyring refuses: the typed key stays and the failure shows in danger.
        rig.secrets.refuse = true;
        state.setApiKeyInput(QStringLiteral("  sk-live-1\n"));
        QVERIFY(card.ownKeySection()->canSaveKey());
        QVERIFY(!card.saveAPIKey());
        QCOMPARE(state.apiKeyFeedback(), std::optional<QString>(QStringLiteral("The API key could not be saved.")));
        QCOMPARE(card.ownKeySection()->keyFeedbackColor(), card.tint("danger"));
        QCOMPARE(state.apiKeyInput(), QStringLiteral("  sk-live-1\n"));
        QVERIFY(!card.hasSavedAPIKey());

        rig.secrets.refuse = false;
        QVERIFY(card.saveAPIKey());
        QCOMPARE(state.apiKeyFeedback(), std::optional<QString>(QStringLiteral("API key saved.")));
        QCOMPARE(card.ownKeySection()->keyFeedbackColor(), card.tint("success"));
        QCOMPARE(state.apiKeyInput(), QString());
        QVERIFY(card.hasSavedAPIKey());
        QVERIFY(card.ownKeySection()->showsClearKey());
        QCOMPARE(card.ownKeySection()->keyPlaceholder(), QStringLiteral("Saved in keyring — enter a new key to replace…"));
        // The field held blanks and a line break around the key. What is saved is trimmed, while
        // after the failed attempt above the field still showed the text as typed.
        QCOMPARE(rig.ownKeys->key(rig.config), std::optional<QString>(QStringLiteral("sk-live-1")));
        // A catalogue row that points elsewhere does not receive it.
        PelkAIConfig elsewhere = rig.config;
        elsewhere.endpointURL = QStringLiteral("https://api.other.example/v1/chat/completions");
        QCOMPARE(rig.ownKeys->key(elsewhere), std::nullopt);

        // A blank key is not handed over.
        state.setApiKeyInput(QStringLiteral(" \t "));
        QVERIFY(!card.ownKeySection()->canSaveKey());
        QVERIFY(!card.saveAPIKey());
        // The attempt with a blank key leaves the last message standing, which is why the text
        // about the earlier save is still expected.
        QCOMPARE(state.apiKeyFeedback(), std::optional<QString>(QStringLiteral("API key saved.")));

        // Makes the keyring keep its items so that removal fails. The card has to say so and leave
        // the field alone, and must not act as if the key were gone.
        rig.secrets.stickyItems = true;
        QVERIFY(!card.clearAPIKey());
        QCOMPARE(state.apiKeyFeedback(), std::optional<QString>(QStringLiteral("The API key could not be removed.")));
        QCOMPARE(state.apiKeyInput(), QStringLiteral(" \t "));
        rig.secrets.stickyItems = false;
        // The language changes between the two attempts, and the message of the second one has to
        // come in the new language.
        card.setLanguageCode(QStringLiteral("tr"));
        QVERIFY(card.clearAPIKey());
        QCOMPARE(state.apiKeyFeedback(), std::optional<QString>(QStringLiteral("API anahtarı silindi.")));
        QVERIFY(!card.hasSavedAPIKey());
        QVERIFY(!card.ownKeySection()->showsClearKey());
    }

    // Toggling one section must not close another, and neither the query nor the category may be
    // lost on the way. The flags are read through a lambda so that each check sees the current
    // state.
    void sectionsOpenIndependently()
    {
        PelkTest::AISettingsCardRig rig;
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setUiState(&state);
        rig.host(card);
        state.setSearchQuery(QStringLiteral("auto"));
        state.setSelectedCategory(PelkAIModelFilterCategory::quespoOn);
        const auto flags = [&] {
            return QList<bool>{state.showAllModels(), state.showOwnKeySection(), state.showAdvancedSettings(),
                               state.showBudgetEditor()};
        };
        QCOMPARE(flags(), (QList<bool>{false, false, false, false}));
        state.toggleAllModels();
        QCOMPARE(flags(), (QList<bool>{true, false, false, false}));
        state.toggleAdvancedSettings();
        QCOMPARE(flags(), (QList<bool>{true, false, true, false}));
        state.toggleOwnKeySection();
        state.toggleAllModels();
        QCOMPARE(flags(), (QList<bool>{false, true, true, false}));
        QCOMPARE(card.chevron(state.showAllModels()), QStringLiteral("chevron.right"));
        QCOMPARE(card.chevron(state.showOwnKeySection()), QStringLiteral("chevron.down"));
        QCOMPARE(state.searchQuery(), QStringLiteral("auto"));
        QCOMPARE(state.selectedCategory(), PelkAIModelFilterCategory(PelkAIModelFilterCategory::quespoOn));
        // The query "auto" within the managed category leaves one row. This shows that the filter
        // still applies after the sections were opened and closed.
        QCOMPARE(card.modelSection()->models()->count(), 1);
    }

    // Showing the card refreshes the account first and starts the catalogue when that has
    // finished. The steps are written down by listeners on both stores, since counting signals
    // alone would not show how the two interleave.
    void appearanceRefreshesTheAccountThenTheCatalogue()
    {
        PelkTest::AISettingsCardRig rig;
        rig.credits.signIn(PelkTest::ProfileBuilder().build());
        rig.credits.now = rig.credits.now.addSecs(301); // stale
        PelkAIUnifiedSettingsUIState state;
        PelkAIUnifiedSettingsPresenter card;
        card.setUiState(&state);
        rig.host(card);

        QStringList order;
        QSignalSpy refreshing(rig.credits.store.get(), &PelkCreditsAccountStore::isRefreshingChanged);
        QSignalSpy syncing(rig.store.get(), &PelkAIModelCatalogStore::isSyncingChanged);
        connect(rig.credits.store.get(), &PelkCreditsAccountStore::isRefreshingChanged, this,
                [&] { order << QStringLiteral("credits %1").arg(rig.credits.store->isRefreshing()); });
        connect(rig.store.get(), &PelkAIModelCatalogStore::isSyncingChanged, this,
                [&] { order << QStringLiteral("catalogue %1").arg(rig.store->isSyncing()); });

        card.setShown(true);
        // The refresh is asynchronous, so the test runs the event loop until the catalogue has
        // signalled start and end. The limit keeps a refresh that never ends from blocking the
        // run.
        QVERIFY(QTest::qWaitFor([&] { return syncing.count() == 2; }, 8000));
        QCOMPARE(order, (QStringList{"credits 1", "credits 0", "catalogue 1", "catalogue 0"}));
        QCOMPARE(refreshing.count(), 2);

        // Hidden while the account refreshes: the catalogue is left alone.
        card.setShown(false);
        // The clock moves on again, because an account refreshed a moment ago would not be
        // refreshed a second time and the case would test nothing.
        rig.credits.now = rig.credits.now.addSecs(301);
        order.clear();
        card.setShown(true);
        // The refresh starts within the call that shows the card. This makes sure that the card is
        // hidden while it is still running and not before.
        QVERIFY(rig.credits.store->isRefreshing());
        card.setShown(false);
        QVERIFY(QTest::qWaitFor([&] { return refreshing.count() == 4; }, 8000));
        // Gives a catalogue sync queued behind the account refresh the chance to start. Without
        // these rounds the check below could pass just because it came too early.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(order, (QStringList{"credits 1", "credits 0"}));
        QCOMPARE(syncing.count(), 2);
    }

private:
    // Created and released around each case by init and cleanup, so between two cases there is no
    // sandbox.
    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
};

QTEST_MAIN(UnifiedModelRowsTest)
#include "tst_unified_model_rows.moc"
