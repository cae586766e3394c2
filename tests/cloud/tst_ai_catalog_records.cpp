// The catalogue's records: strict JSON decoding, encoding without absent
// keys, language variants, derived values and the document's lookups.

#include "AICatalogTestData.h"
#include "cloud/PelkAIModelCatalogDocument.h"
#include "cloud/PelkAIModelSyncMeta.h"
#include "cloud/PelkAIDiscoveredLocalModel.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace PelkTest::AICatalog;

namespace {

// Parses the bytes and passes the root value to the record's own fromJson. The result is empty
// when the record refuses the value, so callers can test for refusal without handling an error.
// The document and the sync meta have a decode() of their own and do not come through here.
template <typename T>
std::optional<T> decodeAs(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &v) { return T::fromJson(v); });
}

// Compact output has no optional white space, so tests can compare it with short literal bytes.
QByteArray encode(const Json::Node &node)
{
    return Json::writeBytes(node, Json::compact());
}

// Whether `json` decodes as the record named `kind`.
bool decodes(const QString &kind, const QByteArray &json)
{
    if (kind == u"text")
        return decodeAs<PelkAILocalizedText>(json).has_value();
    if (kind == u"list")
        return decodeAs<PelkAILocalizedList>(json).has_value();
    if (kind == u"capabilities")
        return decodeAs<PelkAIModelCapabilities>(json).has_value();
    if (kind == u"pricing")
        return decodeAs<PelkAIModelPricing>(json).has_value();
    if (kind == u"performance")
        return decodeAs<PelkAIModelPerformance>(json).has_value();
    if (kind == u"localSpecs")
        return decodeAs<PelkAILocalModelSpecs>(json).has_value();
    if (kind == u"provider")
        return decodeAs<PelkAIProviderSpec>(json).has_value();
    if (kind == u"model")
        return decodeAs<PelkAIModelSpec>(json).has_value();
    if (kind == u"document")
        return PelkAIModelCatalogDocument::decode(json).has_value();
    if (kind == u"syncMeta")
        return PelkAIModelSyncMeta::decode(json).has_value();
    // A mistyped kind stops the run; returning false would let a row that expects a refusal pass
    // by accident.
    qFatal("unknown record kind");
}

// For fixtures that have to decode: a failure aborts the program instead of returning an empty
// value, so callers can use the result directly. Rows that expect a refusal go through decodes()
// instead.
PelkAIModelSpec decodedModel(const QJsonObject &object)
{
    const std::optional<PelkAIModelSpec> m = decodeAs<PelkAIModelSpec>(bytes(object));
    if (!m)
        qFatal("fixture model does not decode");
    return *m;
}

PelkAIModelCatalogDocument decodedDocument(const QJsonObject &object)
{
    const std::optional<PelkAIModelCatalogDocument> d = PelkAIModelCatalogDocument::decode(bytes(object));
    if (!d)
        qFatal("fixture document does not decode");
    return *d;
}

// Starts from the two required keys and applies the extra pairs in order, so a pair can add a
// price, replace a default or, with Undefined, take a required key out again.
QJsonObject pricing(std::initializer_list<std::pair<QString, QJsonValue>> extra)
{
    QJsonObject p{{"currency", "USD"}, {"freeTierAvailable", false}};
    for (const auto &[key, value] : extra)
        p = with(p, key, value);
    return p;
}

} // namespace

// Qt Test runs the private slots in declared order. A slot with a partner ending in _data runs
// once for each row that the partner adds, and QFETCH reads columns by name and exact type.
class TestAICatalogRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void languageVariants_data();
    void languageVariants();
    void listVariants_data();
    void listVariants();
    void requiredOptionalAndNull_data();
    void requiredOptionalAndNull();
    void isFree_data();
    void isFree();
    void isLocal_data();
    void isLocal();
    void ramFit_data();
    void ramFit();
    void ramFitRawValues();
    void absentOptionalsAreLeftOut();
    void roundTripsGiveEqualRecords();
    void equalityAndHashCoverEveryField();
    void providerLookup_data();
    void providerLookup();
    void modelLookup_data();
    void modelLookup();
    void modelFilter_data();
    void modelFilter();
    void syncMetaRoundTrip_data();
    void syncMetaRoundTrip();
    void syncMetaTimeKeepsTheSecond();
    void discoveredModelsCompareSize();
    void encodedDocumentReadsWithPython();
};

void TestAICatalogRecords::languageVariants_data()
{
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("turkish") << "Merhaba" << "Hello" << "tr" << "Merhaba";
    QTest::newRow("english") << "Merhaba" << "Hello" << "en" << "Hello";
    // Turkish is the one language here that selects the tr text; the others select en. The
    // fallback to the other text applies after that choice, and only when the chosen text is
    // empty.
    QTest::newRow("german takes english") << "Merhaba" << "Hello" << "de" << "Hello";
    QTest::newRow("azerbaijani takes english") << "Merhaba" << "Hello" << "az" << "Hello";
    QTest::newRow("empty turkish falls back") << "" << "Hello" << "tr" << "Hello";
    QTest::newRow("empty english falls back") << "Merhaba" << "" << "en" << "Merhaba";
    // Emptiness is judged by length without trimming, so a single blank is returned as it is.
    QTest::newRow("a blank is not empty") << " " << "Hello" << "tr" << " ";
    QTest::newRow("both empty") << "" << "" << "tr" << "";
}

void TestAICatalogRecords::languageVariants()
{
    QFETCH(QString, tr);
    QFETCH(QString, en);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    // fromRaw gives an optional that is dereferenced unchecked, so each row must name a language
    // it knows.
    QCOMPARE(PelkAILocalizedText(tr, en).resolved(*PelkLanguage::fromRaw(language)), expected);
}

void TestAICatalogRecords::listVariants_data()
{
    QTest::addColumn<QStringList>("tr");
    QTest::addColumn<QStringList>("en");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("turkish") << QStringList{"a"} << QStringList{"b"} << "tr" << QStringList{"a"};
    QTest::newRow("no turkish items") << QStringList{} << QStringList{"b"} << "tr" << QStringList{"b"};
    // The fallback looks at the number of items, not at their content: a list holding one empty
    // string counts as filled.
    QTest::newRow("one empty item is kept") << QStringList{""} << QStringList{"b"} << "tr" << QStringList{""};
    // French selects the English list; that one has no items, so the Turkish list is used.
    QTest::newRow("no english items") << QStringList{"a"} << QStringList{} << "fr" << QStringList{"a"};
}

void TestAICatalogRecords::listVariants()
{
    QFETCH(QStringList, tr);
    QFETCH(QStringList, en);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    QCOMPARE(PelkAILocalizedList(tr, en).resolved(*PelkLanguage::fromRaw(language)), expected);
}

void TestAICatalogRecords::requiredOptionalAndNull_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");

    const QJsonObject caps = capabilities();
    // These rows set the pattern for the other records: a required key must be present and not
    // null, while an unknown key is ignored so that a newer catalogue can still be read.
    QTest::newRow("capabilities complete") << "capabilities" << bytes(caps) << true;
    QTest::newRow("capabilities without audioOutput") << "capabilities" << bytes(with(caps, "audioOutput", QJsonValue::Undefined)) << false;
    QTest::newRow("capabilities with null vision") << "capabilities" << bytes(with(caps, "vision", QJsonValue::Null)) << false;
    QTest::newRow("capabilities with an extra key") << "capabilities" << bytes(with(caps, "telepathy", true)) << true;

    QTest::newRow("pricing minimal") << "pricing" << bytes(pricing({})) << true;
    // For an optional field null means the same as a missing key, but a value of the wrong type
    // refuses the whole record; text that looks like a number is not converted.
    QTest::newRow("pricing null input") << "pricing" << bytes(pricing({{"inputPer1M", QJsonValue::Null}})) << true;
    QTest::newRow("pricing input as text") << "pricing" << bytes(pricing({{"inputPer1M", "0.15"}})) << false;
    QTest::newRow("pricing without freeTierAvailable") << "pricing" << bytes(pricing({{"freeTierAvailable", QJsonValue::Undefined}})) << false;
    QTest::newRow("pricing without currency") << "pricing" << bytes(pricing({{"currency", QJsonValue::Undefined}})) << false;

    QTest::newRow("performance speed tier only") << "performance" << QByteArray(R"({"speedTier":"fast"})") << true;
    // The score must be a whole number: 8.5 is refused rather than rounded.
    QTest::newRow("performance fractional score") << "performance" << QByteArray(R"({"speedTier":"fast","qualityScore":8.5})") << false;
    // Every field of the local specs is optional, so an empty object is a complete record.
    QTest::newRow("local specs empty") << "localSpecs" << QByteArray("{}") << true;
    QTest::newRow("local specs quantizations not a list") << "localSpecs" << QByteArray(R"({"quantizations":"Q4"})") << false;
    QTest::newRow("text without en") << "text" << QByteArray(R"({"tr":"x"})") << false;
    // One wrong item refuses the list; it is not skipped.
    QTest::newRow("list with a number") << "list" << QByteArray(R"({"tr":["x",1],"en":[]})") << false;

    const QJsonObject p = provider();
    QTest::newRow("provider complete") << "provider" << bytes(p) << true;
    QTest::newRow("provider without description") << "provider" << bytes(with(p, "description", QJsonValue::Undefined)) << false;
    QTest::newRow("provider sortOrder as text") << "provider" << bytes(with(p, "sortOrder", "1")) << false;
    // The number 1 is not taken for true.
    QTest::newRow("provider requiresApiKey as number") << "provider" << bytes(with(p, "requiresApiKey", 1)) << false;
    QTest::newRow("provider null name") << "provider" << bytes(with(p, "name", QJsonValue::Null)) << false;
    QTest::newRow("provider with extra keys") << "provider" << bytes(with(p, "region", "eu")) << true;

    const QJsonObject m = model("openai/gpt");
    QTest::newRow("model without optionals") << "model" << bytes(m) << true;
    QTest::newRow("model without aliases") << "model" << bytes(with(m, "aliases", QJsonValue::Undefined)) << false;
    QTest::newRow("model with null aliases") << "model" << bytes(with(m, "aliases", QJsonValue::Null)) << false;
    QTest::newRow("model contextWindow as text") << "model" << bytes(with(m, "contextWindow", "128000")) << false;
    QTest::newRow("model null license") << "model" << bytes(with(m, "license", QJsonValue::Null)) << true;
    QTest::newRow("model license as number") << "model" << bytes(with(m, "license", 3)) << false;
    // The opposite case to the fractional score: a whole number is accepted where a fraction would
    // be allowed.
    QTest::newRow("model integral temperature") << "model" << bytes(with(m, "defaultTemperature", 1)) << true;
    // A nested optional record that is present but broken refuses the model. It is not treated as
    // absent, unlike the null pricing in the next row.
    QTest::newRow("model pricing without currency") << "model"
        << bytes(with(m, "pricing", pricing({{"currency", QJsonValue::Undefined}}))) << false;
    QTest::newRow("model null pricing") << "model" << bytes(with(m, "pricing", QJsonValue::Null)) << true;

    const QJsonObject d = document({QJsonArray{model("a"), model("b")}});
    QTest::newRow("document") << "document" << bytes(d) << true;
    QTest::newRow("document with empty lists") << "document" << bytes(document({}, {})) << true;
    QTest::newRow("document without source") << "document" << bytes(with(d, "source", QJsonValue::Undefined)) << false;
    QTest::newRow("document ttl as text") << "document" << bytes(with(d, "ttlSeconds", "3600")) << false;
    // One bad model refuses the whole document, even though the model before it is good; there is
    // no partial catalogue.
    QTest::newRow("document second model without capabilities") << "document"
        << bytes(document({QJsonArray{model("a"), with(model("b"), "capabilities", QJsonValue::Undefined)}})) << false;
    QTest::newRow("document not JSON") << "document" << QByteArray("{\"schemaVersion\":") << false;

    QTest::newRow("sync meta minimal") << "syncMeta" << QByteArray(R"({"sourceUrl":"u","origin":"remote"})") << true;
    QTest::newRow("sync meta nulls") << "syncMeta" << QByteArray(R"({"sourceUrl":"u","origin":"bundled","etag":null})") << true;
    QTest::newRow("sync meta without sourceUrl") << "syncMeta" << QByteArray(R"({"origin":"remote"})") << false;
    // Origin names are matched with their exact letter case, unlike deployment and provider names
    // further down.
    QTest::newRow("sync meta origin in capitals") << "syncMeta" << QByteArray(R"({"sourceUrl":"u","origin":"Remote"})") << false;
    QTest::newRow("sync meta unknown origin") << "syncMeta" << QByteArray(R"({"sourceUrl":"u","origin":"disk"})") << false;
    QTest::newRow("sync meta etag as number") << "syncMeta" << QByteArray(R"({"sourceUrl":"u","origin":"remote","etag":5})") << false;
}

void TestAICatalogRecords::requiredOptionalAndNull()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    // The fetched variable hides the helper of the same name, so the leading :: is needed to reach
    // the function.
    QCOMPARE(::decodes(kind, json), decodes);
}

void TestAICatalogRecords::isFree_data()
{
    QTest::addColumn<QJsonObject>("pricing");
    QTest::addColumn<bool>("isFree");
    // A model is free when neither the input nor the output price is above zero, and a missing
    // price counts as zero. The free-tier flag and the cached price have no say, as the last two
    // rows show.
    QTest::newRow("no prices") << pricing({}) << true;
    QTest::newRow("input price") << pricing({{"inputPer1M", 0.15}}) << false;
    QTest::newRow("output price") << pricing({{"outputPer1M", 0.6}}) << false;
    QTest::newRow("both zero") << pricing({{"inputPer1M", 0}, {"outputPer1M", 0}}) << true;
    // Negative zero compares equal to zero, so its sign must not turn it into a price.
    QTest::newRow("negative zero") << pricing({{"inputPer1M", -0.0}}) << true;
    QTest::newRow("free tier does not make it free") << pricing({{"freeTierAvailable", true}, {"inputPer1M", 1}}) << false;
    QTest::newRow("cached price does not count") << pricing({{"cachedInputPer1M", 2}}) << true;
}

void TestAICatalogRecords::isFree()
{
    QFETCH(QJsonObject, pricing);
    QFETCH(bool, isFree);
    const std::optional<PelkAIModelPricing> decoded = decodeAs<PelkAIModelPricing>(bytes(pricing));
    QVERIFY(decoded);
    QCOMPARE(decoded->isFree(), isFree);
}

void TestAICatalogRecords::isLocal_data()
{
    QTest::addColumn<QString>("deployment");
    QTest::addColumn<bool>("isLocal");
    QTest::newRow("local") << "local" << true;
    // Letter case is ignored but blanks are not trimmed, so " local" is not local.
    QTest::newRow("capitals") << "LOCAL" << true;
    QTest::newRow("mixed") << "LoCaL" << true;
    QTest::newRow("leading blank") << " local" << false;
    QTest::newRow("trailing blank") << "local " << false;
    QTest::newRow("cloud") << "cloud" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAICatalogRecords::isLocal()
{
    QFETCH(QString, deployment);
    QFETCH(bool, isLocal);
    const std::optional<PelkAIProviderSpec> p = decodeAs<PelkAIProviderSpec>(bytes(with(provider(), "deployment", deployment)));
    QVERIFY(p);
    QCOMPARE(p->isLocal(), isLocal);
    const PelkAIModelSpec m = decodedModel(with(localModel("x", {}), "deployment", deployment));
    QCOMPARE(m.isLocal(), isLocal);
    // A model that is not deployed locally answers cloud whatever the memory, even with 1024 GB.
    if (!isLocal)
        QCOMPARE(m.ramFit(1024), PelkAIRamFit::cloud);
}

void TestAICatalogRecords::ramFit_data()
{
    QTest::addColumn<QJsonValue>("localSpecs");
    QTest::addColumn<double>("hostRamGB");
    QTest::addColumn<QString>("fit");
    const QJsonObject none;
    const QJsonObject min6{{"minRamGb", 6}};
    const QJsonObject rec16{{"recommendedRamGb", 16}};
    const QJsonObject inverted{{"minRamGb", 16}, {"recommendedRamGb", 8}};
    // A local model without specs also answers cloud, since there is nothing to measure the memory
    // against. An empty specs object is different and gets the default limits in the next rows.
    QTest::newRow("no specs") << QJsonValue(QJsonValue::Undefined) << 64.0 << "cloud";
    // Without figures the limits are 8 GB minimum and 12 GB recommended, both inclusive: 12 is
    // comfortable, 11.9 and 8 are tight, 7.99 exceeds.
    QTest::newRow("defaults 12") << QJsonValue(none) << 12.0 << "comfortable";
    QTest::newRow("defaults 11.9") << QJsonValue(none) << 11.9 << "tight";
    QTest::newRow("defaults 8") << QJsonValue(none) << 8.0 << "tight";
    QTest::newRow("defaults 7.99") << QJsonValue(none) << 7.99 << "exceeds";
    // With only a minimum given, the recommended figure follows from it. The rows agree with one
    // and a half times the minimum: 8 gives 12, and 6 gives 9, so 9 is comfortable and 8.5 is
    // tight.
    QTest::newRow("min 6, 9") << QJsonValue(min6) << 9.0 << "comfortable";
    QTest::newRow("min 6, 8.5") << QJsonValue(min6) << 8.5 << "tight";
    QTest::newRow("min 6, 5") << QJsonValue(min6) << 5.0 << "exceeds";
    // With only a recommended figure given, the minimum is not scaled from it. The rows agree with
    // the default of 8: 10 GB is tight and 7 GB exceeds.
    QTest::newRow("rec 16, 16") << QJsonValue(rec16) << 16.0 << "comfortable";
    QTest::newRow("rec 16, 10") << QJsonValue(rec16) << 10.0 << "tight";
    QTest::newRow("rec 16, 7") << QJsonValue(rec16) << 7.0 << "exceeds";
    // With the two figures the wrong way round, the recommended one decides first: 10 GB reaches 8
    // and is comfortable although it is below the minimum of 16.
    QTest::newRow("inverted, 10") << QJsonValue(inverted) << 10.0 << "comfortable";
    QTest::newRow("inverted, 4") << QJsonValue(inverted) << 4.0 << "exceeds";
}

void TestAICatalogRecords::ramFit()
{
    QFETCH(QJsonValue, localSpecs);
    QFETCH(double, hostRamGB);
    QFETCH(QString, fit);
    // An Undefined value takes the localSpecs key out of the fixture, which is how the "no specs"
    // row gets a local model without specs.
    const PelkAIModelSpec m = decodedModel(with(localModel("ollama/x"), "localSpecs", localSpecs));
    QCOMPARE(m.ramFit(hostRamGB).rawValue(), fit);
}

void TestAICatalogRecords::ramFitRawValues()
{
    QCOMPARE(PelkAIRamFit::fromRaw(u"tight"), std::optional(PelkAIRamFit(PelkAIRamFit::tight)));
    // Raw names must match exactly: neither letter case nor a trailing blank is forgiven.
    QVERIFY(!PelkAIRamFit::fromRaw(u"Tight"));
    QVERIFY(!PelkAIRamFit::fromRaw(u"tight "));
    // Each of the four cases must come back from its own raw name; a new case has to be added to
    // this list by hand.
    for (const PelkAIRamFit::Case c : {PelkAIRamFit::comfortable, PelkAIRamFit::tight, PelkAIRamFit::exceeds, PelkAIRamFit::cloud})
        QCOMPARE(PelkAIRamFit::fromRaw(PelkAIRamFit(c).rawValue()), std::optional(PelkAIRamFit(c)));
}

void TestAICatalogRecords::absentOptionalsAreLeftOut()
{
    // A model without its six optional fields writes none of their keys,
    // not even as null.
    const QByteArray modelJson = encode(decodedModel(model("openai/gpt")).toJson());
    // The key is searched for with its quotation marks, so a longer word that merely contains it
    // does not count as a match.
    for (const char *key : {"pricing", "performance", "localSpecs", "releaseDate", "knowledgeCutoff", "license"})
        QVERIFY2(!modelJson.contains(QByteArray(QByteArray("\"") + key + "\"")), key);
    QVERIFY(!modelJson.contains("null"));
    // An empty list that is required is still written, since the decoder refuses a model without
    // aliases.
    QVERIFY(modelJson.contains("\"aliases\":[]"));

    QCOMPARE(encode(decodeAs<PelkAILocalModelSpecs>("{}")->toJson()), QByteArray("{}"));
    // A null that was read is written as no key at all, so encoding gives back an equal record but
    // not necessarily the same bytes.
    QCOMPARE(encode(decodeAs<PelkAIModelPerformance>(R"({"speedTier":"fast","qualityScore":null})")->toJson()),
             QByteArray(R"({"speedTier":"fast"})"));
    // False is a value, not an absence, so the required flag stays in the output.
    QCOMPARE(encode(decodeAs<PelkAIModelPricing>(bytes(pricing({})))->toJson()),
             QByteArray(R"({"currency":"USD","freeTierAvailable":false})"));
}

void TestAICatalogRecords::roundTripsGiveEqualRecords()
{
    // The fixture fills the optional records only in part and includes 0 and false, values that
    // careless encoding could drop as if they were absent. The second model, b, has no optional
    // fields, so both shapes pass through one document.
    QJsonObject full = model("ollama/qwen3:8b", "ollama", {"qwen3:8b"});
    full.insert("deployment", "local");
    full.insert("releaseDate", "2025-04-29");
    full.insert("license", "Apache-2.0");
    full.insert("pricing", pricing({{"inputPer1M", 0}, {"batchOutputPer1M", 0.5}}));
    full.insert("performance", QJsonObject{{"speedTier", "medium"}, {"tokensPerSecEstimate", 40}});
    full.insert("localSpecs", QJsonObject{{"minRamGb", 8}, {"quantizations", QJsonArray{"Q4_K_M"}},
                                          {"appleSiliconOptimized", false}, {"kvCacheMbPer4k", 512}});
    const PelkAIModelCatalogDocument original = decodedDocument(document({QJsonArray{full, model("b")}}));
    // The comparison is between records, not bytes: the encoded text is decoded again and must
    // equal the first result.
    const std::optional<PelkAIModelCatalogDocument> again = PelkAIModelCatalogDocument::decode(encode(original.toJson()));
    QVERIFY(again);
    QCOMPARE(*again, original);
    // Checked against a literal, because a field lost in both decodings would still leave the two
    // documents equal.
    QCOMPARE(again->models.first().localSpecs->quantizations, std::optional(QStringList{"Q4_K_M"}));
}

void TestAICatalogRecords::equalityAndHashCoverEveryField()
{
    const PelkAIModelSpec a = decodedModel(model("a"));
    PelkAIModelSpec b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    // Starting from an equal copy, a change to sortOrder alone must show in both the comparison
    // and the hash.
    b.sortOrder += 1;
    QVERIFY(a != b);
    // Unequal records may in principle share a hash, so this holds for these particular values and
    // is not a general guarantee.
    QVERIFY(qHash(a) != qHash(b));

    const PelkAIProviderSpec p = *decodeAs<PelkAIProviderSpec>(bytes(provider()));
    PelkAIProviderSpec q = p;
    QCOMPARE(qHash(p), qHash(q));
    q.sortOrder = 11;
    QVERIFY(p != q);
    QVERIFY(qHash(p) != qHash(q));
}

void TestAICatalogRecords::providerLookup_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expectedName");   // empty: nothing found
    QTest::newRow("exact") << "openai" << "first";
    QTest::newRow("capitals") << "OPENAI" << "first";
    // A provider query ignores letter case but is not trimmed, unlike the model query below.
    QTest::newRow("trailing blank") << "openai " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("unknown") << "mistral" << "";
}

void TestAICatalogRecords::providerLookup()
{
    QFETCH(QString, query);
    QFETCH(QString, expectedName);
    // Two providers share an id: the first wins.
    const PelkAIModelCatalogDocument d = decodedDocument(
        document({}, {with(provider("openai"), "name", "first"), with(provider("openai"), "name", "second")}));
    const std::optional<PelkAIProviderSpec> found = d.provider(query);
    // A lookup that finds nothing becomes a null string, which QCOMPARE treats as equal to the
    // empty text in the row.
    QCOMPARE(found ? found->name : QString(), expectedName);
}

void TestAICatalogRecords::modelLookup_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expectedId");   // empty: nothing found
    QTest::newRow("id") << "openai/gpt-5" << "openai/gpt-5";
    // Surrounding white space, line breaks included, and letter case are removed from the
    // difference before the query is compared.
    QTest::newRow("capitals, blanks and a line break") << "  OpenAI/GPT-5 \n" << "openai/gpt-5";
    QTest::newRow("api model id") << "gpt-5" << "openai/gpt-5";
    // A model can be found by its id, its API model id or one of its aliases, and aliases ignore
    // letter case as well.
    QTest::newRow("alias") << "LLAMA3.2:LATEST" << "ollama/llama3.2";
    // The search takes one model at a time and tries all its names before moving on. Here "shared"
    // is an alias of the second entry and the id of the last, so the second entry is returned;
    // searching all ids first would give the last.
    QTest::newRow("alias of an earlier model wins over a later id") << "shared" << "ollama/llama3.2";
    QTest::newRow("catalogue value with a trailing blank never matches") << "padded" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("unknown") << "gpt-4" << "";
}

void TestAICatalogRecords::modelLookup()
{
    QFETCH(QString, query);
    QFETCH(QString, expectedId);
    QJsonObject empty = model("");
    empty.insert("apiModelId", "");
    empty.insert("aliases", QJsonArray{"", "padded "});
    const PelkAIModelCatalogDocument d = decodedDocument(document({QJsonArray{
        empty, model("ollama/llama3.2", "ollama", {"llama3.2:latest", "shared"}), model("openai/gpt-5"), model("shared")}}));
    const std::optional<PelkAIModelSpec> found = d.model(query);
    QCOMPARE(found ? found->id : QString(), expectedId);
}

void TestAICatalogRecords::modelFilter_data()
{
    QTest::addColumn<std::optional<QString>>("providerId");
    QTest::addColumn<std::optional<QString>>("deployment");
    QTest::addColumn<std::optional<QString>>("recommendedFor");
    QTest::addColumn<bool>("toolCalling");
    QTest::addColumn<bool>("vision");
    QTest::addColumn<QStringList>("expected");
    const std::optional<QString> none;
    // An empty optional means that the filter is off. Results keep the order of the document,
    // which the comparison of id lists depends on.
    QTest::newRow("no filter") << none << none << none << false << false << QStringList{"a", "b", "c", "d"};
    QTest::newRow("provider in capitals") << std::optional<QString>("OLLAMA") << none << none << false << false << QStringList{"c", "d"};
    // An empty string switches the provider filter off just as an absent value does.
    QTest::newRow("empty provider filters nothing") << std::optional<QString>("") << none << none << false << false << QStringList{"a", "b", "c", "d"};
    QTest::newRow("deployment") << none << std::optional<QString>("Local") << none << false << false << QStringList{"d"};
    QTest::newRow("recommendedFor exact") << none << none << std::optional<QString>("coding") << false << false << QStringList{"b"};
    // Provider and deployment ignore letter case, but recommendedFor is compared exactly: "Coding"
    // does not find "coding".
    QTest::newRow("recommendedFor letter case counts") << none << none << std::optional<QString>("Coding") << false << false << QStringList{};
    // Filters add up: c has vision but no tool calling, so it drops out here and returns in the
    // next row. False there means no demand, not a demand for absence, since a and d stay in
    // although they can call tools.
    QTest::newRow("tools and vision") << none << none << none << true << true << QStringList{"a", "d"};
    QTest::newRow("vision") << none << none << none << false << true << QStringList{"a", "c", "d"};
}

void TestAICatalogRecords::modelFilter()
{
    QFETCH(std::optional<QString>, providerId);
    QFETCH(std::optional<QString>, deployment);
    QFETCH(std::optional<QString>, recommendedFor);
    QFETCH(bool, toolCalling);
    QFETCH(bool, vision);
    QFETCH(QStringList, expected);
    // The four models differ in provider, deployment, recommendation and capabilities, so each
    // filter picks out its own subset.
    const PelkAIModelCatalogDocument d = decodedDocument(document({QJsonArray{
        with(model("a"), "capabilities", capabilities(true, true)),
        with(model("b"), "recommendedFor", QJsonArray{"coding"}),
        with(model("c", "ollama"), "capabilities", capabilities(false, true)),
        with(with(model("d", "ollama"), "deployment", "local"), "capabilities", capabilities(true, true))}}));
    QStringList ids;
    for (const PelkAIModelSpec &m : d.modelsMatching(providerId, deployment, recommendedFor, toolCalling, vision))
        ids.append(m.id);
    QCOMPARE(ids, expected);
}

void TestAICatalogRecords::syncMetaRoundTrip_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("encoded");
    // The stored form is exact: keys in alphabetical order, two blanks of indentation, a blank on
    // both sides of the colon and slashes written as \/. The input has sourceUrl first, the output
    // origin.
    QTest::newRow("two keys") << QByteArray(R"({"sourceUrl":"https://x.example/m.json","origin":"remote"})")
                              << QByteArray("{\n  \"origin\" : \"remote\",\n  \"sourceUrl\" : \"https:\\/\\/x.example\\/m.json\"\n}");
    // The unknown key "extra" is accepted on reading and gone after writing. The quotation marks
    // that belong to the tag survive as escaped characters.
    QTest::newRow("complete, sorted") << QByteArray(R"({"sourceUrl":"u","origin":"localCache","etag":"\"e1\"","lastSyncedAt":"2026-03-01T08:15:00Z","lastCheckedAt":"2026-03-02T09:00:00Z","catalogVersion":"v1","extra":1})")
                                      << QByteArray("{\n  \"catalogVersion\" : \"v1\",\n  \"etag\" : \"\\\"e1\\\"\",\n  \"lastCheckedAt\" : \"2026-03-02T09:00:00Z\",\n"
                                                    "  \"lastSyncedAt\" : \"2026-03-01T08:15:00Z\",\n  \"origin\" : \"localCache\",\n  \"sourceUrl\" : \"u\"\n}");
}

void TestAICatalogRecords::syncMetaRoundTrip()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, encoded);
    const std::optional<PelkAIModelSyncMeta> meta = PelkAIModelSyncMeta::decode(json);
    QVERIFY(meta);
    // Trimming keeps white space around the text, such as a final line break, out of the
    // comparison. The next check decodes the untrimmed bytes, so that form must be readable too.
    QCOMPARE(meta->encoded().trimmed(), encoded);
    QCOMPARE(PelkAIModelSyncMeta::decode(meta->encoded()), meta);
}

void TestAICatalogRecords::syncMetaTimeKeepsTheSecond()
{
    // The 750 ms tell cutting from rounding: the text must say 08:15:00, where rounding would give
    // 08:15:01. Parsing it back therefore gives an instant 750 ms earlier than the one put in.
    const QDateTime instant(QDate(2025, 3, 1), QTime(8, 15, 0, 750), Qt::UTC);
    const QString text = PelkAIModelSyncMeta::timeText(instant);
    QCOMPARE(text, QStringLiteral("2025-03-01T08:15:00Z"));
    QCOMPARE(PelkAIModelSyncMeta::parseTime(text), std::optional(instant.addMSecs(-750)));
}

void TestAICatalogRecords::discoveredModelsCompareSize()
{
    PelkAIDiscoveredLocalModel a{"ollama/x", "ollama", "x", "x (Ollama)", std::nullopt, std::nullopt};
    PelkAIDiscoveredLocalModel b = a;
    QCOMPARE(a, b);
    // A size of zero is not the same as an unknown size, so the two records must differ.
    b.sizeBytes = 0;
    QVERIFY(a != b);
}

void TestAICatalogRecords::encodedDocumentReadsWithPython()
{
    // One model has no optional fields and the other has specs and a price of 0, so the script can
    // check both left-out keys and a zero that must be kept.
    QJsonObject local = localModel("ollama/x", {{"minRamGb", 4}});
    local.insert("pricing", pricing({{"inputPer1M", 0}}));
    const PelkAIModelCatalogDocument d = decodedDocument(document({QJsonArray{model("openai/a"), local}}));
    QTemporaryDir dir;
    QFile file(dir.filePath("catalog.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Json::writeBytes(d.toJson(), Json::prettySorted()));
    // The file has to be closed before Python opens it, or buffered bytes could be missing.
    file.close();
    QProcess python;
    // Python's json module reads the file independently of the project's own decoder, so an error
    // shared by encoder and decoder would still show. The file name arrives as sys.argv[1], and
    // "ok" is printed only after all the asserts have held.
    python.start(PelkTest::systemPython(), {"-c", R"(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
a, b = d["models"]
assert d["providers"][0]["description"] == {"tr": "Türkçe", "en": "English"}
assert "pricing" not in a and "license" not in a and a["aliases"] == []
assert b["localSpecs"] == {"minRamGb": 4} and b["pricing"]["inputPer1M"] == 0
assert "outputPer1M" not in b["pricing"] and d["ttlSeconds"] == 3600
print("ok")
)", file.fileName()});
    // This also fails when Python cannot be started or needs more than 10 seconds.
    QVERIFY(python.waitForFinished(10000));
    // Compared before standard output, so that a failed assert shows its traceback in the test
    // message instead of just a missing "ok".
    QCOMPARE(python.readAllStandardError(), QByteArray());
    QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

QTEST_GUILESS_MAIN(TestAICatalogRecords)
#include "tst_ai_catalog_records.moc"
