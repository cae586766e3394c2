// The model registry against its cache folder and a loopback server: which
// catalogue is in hand, when the remote file is asked for, what reaches the
// disk and what a failure leaves behind.

#include "AIRegistryRig.h"
#include "PelkFakeHttpServer.h"
#include "cloud/PelkGuardedReply.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

using namespace PelkTest::AICatalog;
using PelkTest::await;
using Reply = PelkFakeHttpServer::Reply;

namespace {

// With std::nullopt the reply has no ETag header at all, which is a different case from an empty
// tag.
Reply catalogReply(const QByteArray &body, const std::optional<QByteArray> &etag)
{
    Reply reply = Reply::json(200, body);
    if (etag)
        reply.headers.append({"ETag", *etag});
    return reply;
}

// The tests register their replies under this path and init() builds the asked address from it, so
// the two cannot drift apart.
const QString catalogPath = QStringLiteral("/api/v1/ai/models.json");

} // namespace

// Each test sets up the cache folder and the server's reply first and only then makes a registry,
// because a registry keeps its catalogue in memory after the first load. Times come from the rig's
// clock, so ages are exact and no test has to wait.
class TestAIModelRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void noFilesAndNoFallbackGiveTheEmptyCatalogue();
    void builtInFallbackListsTheQuickPicks();
    void cacheWithoutModelsIsIgnoredWithItsMeta();
    void cacheWithoutMetaIsALocalCache();
    void cacheWithMetaKeepsTheStoredState();
    void addressResolution_data();
    void addressResolution();
    void timeToLive_data();
    void timeToLive();
    void forceSendsNoEntityTag();
    void requestCarriesTheCatalogueHeaders();
    void okWithoutEntityTagKeepsTheOldOne();
    void unusableBodyChangesNothing_data();
    void unusableBodyChangesNothing();
    void failedCheckAsksAgain_data();
    void failedCheckAsksAgain();
    void downloadIsStoredAsReceived();
    void downloadKeepsToTheFirstAddressesRules_data();
    void downloadKeepsToTheFirstAddressesRules();
    void redirectRule_data();
    void redirectRule();
    void failedWriteKeepsTheOldFiles();
    void plainHttpElsewhereIsNotAsked();

private:
    // Writes a catalogue and a matching state as if the last check had been that many seconds
    // before the rig's clock. A negative number puts the check in the future. The state names
    // m_address, so init() must have run.
    void seedCache(const QByteArray &models, qint64 checkedSecondsAgo, const std::optional<QString> &etag);

    std::unique_ptr<RegistryRig> m_rig;
    std::unique_ptr<PelkFakeHttpServer> m_server;
    QString m_address;
};

void TestAIModelRegistry::init()
{
    m_rig = std::make_unique<RegistryRig>();
    m_server = std::make_unique<PelkFakeHttpServer>();
    QVERIFY(m_server->listen());
    // Built after listen(), from the origin of the running server. If listening fails, QVERIFY
    // leaves init() before this line and Qt Test skips the test.
    m_address = m_server->origin() + catalogPath;
}

void TestAIModelRegistry::cleanup()
{
    m_server.reset();
    m_rig.reset();
}

void TestAIModelRegistry::seedCache(const QByteArray &models, qint64 checkedSecondsAgo, const std::optional<QString> &etag)
{
    m_rig->writeCacheFile("models.json", models);
    // With the clock at 09:00:00, an age of 4000 s (1 h 6 min 40 s) gives a last check at
    // 07:53:20.
    m_rig->writeCacheFile("sync-meta.json",
                          RegistryRig::metaJson(m_address, etag, m_rig->clock.now.addSecs(-checkedSecondsAgo)));
}

void TestAIModelRegistry::noFilesAndNoFallbackGiveTheEmptyCatalogue()
{
    auto registry = m_rig->registry(m_address);
    const PelkAIModelRegistry::Current current = await(registry->loadCurrent());
    QCOMPARE(current.document.catalogVersion, QStringLiteral("fallback"));
    // Six hours, the time to live of a catalogue that came from neither disk, network nor the
    // built-in list.
    QCOMPARE(current.document.ttlSeconds, 21600);
    QCOMPARE(current.document.schemaVersion, 1);
    QVERIFY(current.document.models.isEmpty());
    // The empty document names the built-in address as its source even though this registry was
    // given another one; the state below names the address the registry was given.
    QCOMPARE(current.document.source, PelkAIModelRegistry::defaultCatalogURL());
    QCOMPARE(current.document.updatedAt, QStringLiteral("2026-03-02T09:00:00Z"));
    // The entity tag and both times are absent, so the first request cannot be conditional and
    // nothing counts as checked yet.
    const PelkAIModelSyncMeta expected(std::nullopt, std::nullopt, std::nullopt, m_address, QStringLiteral("fallback"),
                                       PelkAICatalogOrigin::bundled);
    QCOMPARE(current.meta, expected);
    QVERIFY(m_rig->cacheEntries().isEmpty());   // loading writes nothing
}

void TestAIModelRegistry::builtInFallbackListsTheQuickPicks()
{
    // The second argument makes the built-in catalogue available; the other tests leave it out and
    // so start from the empty one.
    const PelkAIModelCatalogDocument fallback = m_rig->registry(m_address, true)->loadBundledFallback();
    QVERIFY(!fallback.models.isEmpty());
    for (const char *id : {"openai/gpt-5-mini", "google/gemini-2.5-flash", "anthropic/claude-sonnet-4-5", "openai/gpt-5",
                           "google/gemini-2.5-pro", "ollama/qwen3:8b", "ollama/llama3.2", "ollama/gemma3:12b"}) {
        // The id is compared as well as found, since a lookup can also succeed through another
        // name, as the ":latest" checks below show. The id doubles as the failure message, to tell
        // which model is missing.
        const std::optional<PelkAIModelSpec> m = fallback.model(QLatin1String(id));
        QVERIFY2(m && m->id == QLatin1String(id), id);
        // A model whose provider is not in the same document would fail here.
        QVERIFY2(fallback.provider(m->providerId), id);
    }
    // Ollama reports an untagged model as "<name>:latest".
    QCOMPARE(fallback.model("llama3.2:latest")->id, QStringLiteral("ollama/llama3.2"));
    QCOMPARE(fallback.model("ollama/llama3.2:latest")->id, QStringLiteral("ollama/llama3.2"));
    QVERIFY(fallback.model("ollama/qwen3:8b")->isLocal());
}

void TestAIModelRegistry::cacheWithoutModelsIsIgnoredWithItsMeta()
{
    // The file is well formed and was checked 10 s ago, yet a catalogue with no models counts as
    // no catalogue. Its state has to go with it: if tag "e1" were kept, a server could answer 304
    // and leave the registry with nothing to list.
    seedCache(bytes(documentWithModels(0)), 10, QStringLiteral("\"e1\""));
    const PelkAIModelRegistry::Current current = await(m_rig->registry(m_address)->loadCurrent());
    QCOMPARE(current.document.catalogVersion, QStringLiteral("fallback"));
    QCOMPARE(current.meta.origin, PelkAICatalogOrigin::bundled);
    QCOMPARE(current.meta.etag, std::nullopt);
    QCOMPARE(current.meta.lastCheckedAt, std::nullopt);
}

void TestAIModelRegistry::cacheWithoutMetaIsALocalCache()
{
    m_rig->writeCacheFile("models.json", bytes(documentWithModels(2, "v7")));
    // The blanks and the newline around the address are trimmed before it is stored in the state,
    // as the expected value shows.
    const PelkAIModelRegistry::Current current = await(m_rig->registry(QStringLiteral("  http://127.0.0.1:9/x.json \n"))->loadCurrent());
    QCOMPARE(current.document.models.size(), 2);
    // Without a state file the version is taken from the document itself, and the missing times
    // mean the catalogue does not count as checked.
    const PelkAIModelSyncMeta expected(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("http://127.0.0.1:9/x.json"),
                                       QStringLiteral("v7"), PelkAICatalogOrigin::localCache);
    QCOMPARE(current.meta, expected);
}

void TestAIModelRegistry::cacheWithMetaKeepsTheStoredState()
{
    // A stored state is taken as stored, its address included.
    m_rig->writeCacheFile("models.json", bytes(documentWithModels(1)));
    // The address differs from the registry's own and the origin is not the default one, so a
    // state rebuilt from the registry's settings would not pass the comparison.
    const QByteArray meta = RegistryRig::metaJson("https://elsewhere.example/m.json", QStringLiteral("\"e1\""),
                                                  m_rig->clock.now, "localCache");
    m_rig->writeCacheFile("sync-meta.json", meta);
    auto registry = m_rig->registry(m_address);
    const PelkAIModelRegistry::Current current = await(registry->loadCurrent());
    // Comparing with the decoded bytes covers all the fields of the state at once.
    QCOMPARE(current.meta, *PelkAIModelSyncMeta::decode(meta));
    // Later calls answer from memory.
    QVERIFY(QFile::remove(m_rig->cacheFile("models.json")));
    QCOMPARE(await(registry->loadCurrent()).document.models.size(), 1);
}

// The order is override, environment variable, stored default, built-in address. The first one
// that holds more than white space wins, and it is trimmed.
void TestAIModelRegistry::addressResolution_data()
{
    QTest::addColumn<std::optional<QString>>("override");
    QTest::addColumn<std::optional<QByteArray>>("environment");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    const std::optional<QString> noOverride;
    const std::optional<QByteArray> noEnvironment;
    QTest::newRow("override first") << std::optional<QString>("http://127.0.0.1:1/o") << std::optional<QByteArray>("http://127.0.0.1:2/e")
                                    << QVariant("http://127.0.0.1:3/d") << "http://127.0.0.1:1/o";
    // Spaces, a newline and a tab count as no override. The environment value is then used without
    // its own surrounding blanks.
    QTest::newRow("blank override passes on") << std::optional<QString>(" \n\t ") << std::optional<QByteArray>("  http://127.0.0.1:2/e \n")
                                              << QVariant() << "http://127.0.0.1:2/e";
    QTest::newRow("defaults after environment") << noOverride << std::optional<QByteArray>("  ") << QVariant(" http://127.0.0.1:3/d ")
                                                << "http://127.0.0.1:3/d";
    // A stored number is not turned into the text "42"; it is treated as if nothing were stored.
    QTest::newRow("defaults of another type are passed over") << noOverride << noEnvironment << QVariant(42)
                                                              << PelkAIModelRegistry::defaultCatalogURL();
    QTest::newRow("built-in address last") << noOverride << noEnvironment << QVariant() << PelkAIModelRegistry::defaultCatalogURL();
    // Resolving returns any non-blank text as it is. Whether it may be asked is decided later,
    // when syncing; see plainHttpElsewhereIsNotAsked().
    QTest::newRow("not validated") << std::optional<QString>("not a url") << noEnvironment << QVariant() << "not a url";
}

void TestAIModelRegistry::addressResolution()
{
    QFETCH(std::optional<QString>, override);
    QFETCH(std::optional<QByteArray>, environment);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    // Every row passes its value to the sandbox, std::nullopt included, so that the rows do not
    // depend on the environment the test was started from.
    m_rig->sandbox.setEnvironment(PelkAIModelRegistry::catalogURLEnvironmentVariable, environment);
    // An invalid QVariant means that no default is stored, which differs from storing an empty
    // one.
    if (stored.isValid())
        m_rig->sandbox.setDefault(QLatin1String(PelkAIModelRegistry::catalogURLDefaultsKey), stored);
    QCOMPARE(PelkAIModelRegistry::resolvedCatalogURL(override), expected);
    QVERIFY(PelkAIModelRegistry::defaultCatalogURL().startsWith(u"https://"));
    QVERIFY(PelkAIModelRegistry::defaultCatalogURL().endsWith(u".example/api/v1/ai/models.json"));
}

void TestAIModelRegistry::timeToLive_data()
{
    QTest::addColumn<qint64>("ttlSeconds");
    QTest::addColumn<qint64>("checkedSecondsAgo");
    QTest::addColumn<bool>("asks");
    // A time to live under five minutes is raised to 300 s: with 60 s in the document, an age of
    // 299 s still counts as fresh.
    QTest::newRow("short ttl, 299 s") << qint64(60) << qint64(299) << false;
    // The limit itself already counts as stale, here at 300 s and below at 3600 s.
    QTest::newRow("short ttl, 300 s") << qint64(60) << qint64(300) << true;
    QTest::newRow("hour, 3599 s") << qint64(3600) << qint64(3599) << false;
    QTest::newRow("hour, 3600 s") << qint64(3600) << qint64(3600) << true;
    // A check dated a day ahead counts as stale. Otherwise a clock that was once wrong would hold
    // back all checks until that date had passed.
    QTest::newRow("checked in the future") << qint64(3600) << qint64(-86400) << true;
}

void TestAIModelRegistry::timeToLive()
{
    QFETCH(qint64, ttlSeconds);
    QFETCH(qint64, checkedSecondsAgo);
    QFETCH(bool, asks);
    seedCache(bytes(documentWithModels(1, "2026.03", ttlSeconds)), checkedSecondsAgo, QStringLiteral("\"e1\""));
    // A 304 is a successful check without a new catalogue: the check time moves to the clock's
    // present, while updated stays false.
    m_server->setReply("GET", catalogPath, Reply::json(304, {}));
    const PelkAIModelRegistry::SyncResult result = await(m_rig->registry(m_address)->syncIfNeeded(false));
    // In the rows that are still fresh the server must not be contacted at all, so the count is
    // what tells the two cases apart.
    QCOMPARE(m_server->requestCount(), asks ? 1 : 0);
    QVERIFY(!result.updated);
    if (asks) {
        QCOMPARE(m_server->lastRequest().header("If-None-Match"), QByteArray("\"e1\""));
        QCOMPARE(result.meta.lastCheckedAt, std::optional(QStringLiteral("2026-03-02T09:00:00Z")));
    }
}

void TestAIModelRegistry::forceSendsNoEntityTag()
{
    // One second old is fresh under any time to live, given the 300 s minimum, so only the force
    // flag can cause the request.
    seedCache(bytes(documentWithModels(1)), 1, QStringLiteral("\"e1\""));
    m_server->setReply("GET", catalogPath, catalogReply(bytes(documentWithModels(3, "v2")), "\"e2\""));
    const PelkAIModelRegistry::SyncResult result = await(m_rig->registry(m_address)->syncIfNeeded(true));
    QCOMPARE(m_server->requestCount(), 1);
    // Without If-None-Match the server has no tag to compare and cannot answer 304, so a forced
    // sync gets a full body even when the catalogue is unchanged.
    QVERIFY(!m_server->lastRequest().hasHeader("If-None-Match"));
    QVERIFY(result.updated);
    QCOMPARE(result.meta.etag, std::optional(QStringLiteral("\"e2\"")));
}

void TestAIModelRegistry::requestCarriesTheCatalogueHeaders()
{
    // The transfer timeout is a setting of the request object and never reaches the server, so it
    // has to be read from the recorded request.
    PelkTest::RecordingNetworkAccessManager recording;
    // Only the outgoing request matters here, so any status will do.
    m_server->setReply("GET", catalogPath, Reply::json(500, {}));
    await(m_rig->registry(m_address, false, &recording)->syncIfNeeded(false));
    QCOMPARE(recording.requests.size(), 1);
    QCOMPARE(recording.requests.first().transferTimeout(), PelkAIModelRegistry::catalogTimeoutMs);
    const PelkFakeHttpServer::Request sent = m_server->lastRequest();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
    QCOMPARE(sent.header("User-Agent"), QByteArray("PelkKit-AICatalog/1.0"));
    // The catalogue is fetched without credentials; nothing of the user's may travel with it.
    QVERIFY(!sent.hasHeader("Authorization"));
    QVERIFY(!sent.hasHeader("If-None-Match"));   // no tag known yet
    QVERIFY(sent.body.isEmpty());
}

void TestAIModelRegistry::okWithoutEntityTagKeepsTheOldOne()
{
    // 4000 s is past the time to live of this document, so the unforced call sends a request.
    seedCache(bytes(documentWithModels(1)), 4000, QStringLiteral("\"e1\""));
    m_server->setReply("GET", catalogPath, catalogReply(bytes(documentWithModels(2, "v2")), std::nullopt));
    const PelkAIModelRegistry::SyncResult result = await(m_rig->registry(m_address)->syncIfNeeded(false));
    QVERIFY(result.updated);
    // A reply without an ETag header replaces the catalogue and its version but does not clear the
    // stored tag.
    QCOMPARE(result.meta.etag, std::optional(QStringLiteral("\"e1\"")));
    QCOMPARE(result.meta.catalogVersion, std::optional(QStringLiteral("v2")));
    QCOMPARE(result.meta.origin, PelkAICatalogOrigin::remote);
    // What the caller gets and what is on disk must be the same state, so that a restart continues
    // from the same point.
    QCOMPARE(PelkAIModelSyncMeta::decode(m_rig->readCacheFile("sync-meta.json")), std::optional(result.meta));
}

void TestAIModelRegistry::unusableBodyChangesNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>");
    // This is valid JSON with a newer version, yet it is refused for the same reason as a cache
    // file without models.
    QTest::newRow("no models") << bytes(documentWithModels(0, "v2"));
    // One bad entry, with null for its tags, rejects the whole download. The good model "a" is not
    // taken over alone.
    QTest::newRow("one bad model") << bytes(document({QJsonArray{model("a"), with(model("b"), "tags", QJsonValue::Null)}}));
}

void TestAIModelRegistry::unusableBodyChangesNothing()
{
    QFETCH(QByteArray, body);
    seedCache(bytes(documentWithModels(1)), 4000, QStringLiteral("\"e1\""));
    const QByteArray modelsBefore = m_rig->readCacheFile("models.json");
    const QByteArray metaBefore = m_rig->readCacheFile("sync-meta.json");
    auto registry = m_rig->registry(m_address);
    // Loading before the sync records what is in hand, and the same registry then does the sync,
    // so its copy in memory is tested along with the files.
    const PelkAIModelRegistry::Current before = await(registry->loadCurrent());
    m_server->setReply("GET", catalogPath, catalogReply(body, "\"e2\""));
    const PelkAIModelRegistry::SyncResult result = await(registry->syncIfNeeded(false));
    QVERIFY(!result.updated);
    QCOMPARE(result.document, before.document);
    // Equal states mean that neither tag "e2" nor a new check time was taken over. Storing "e2"
    // with the old catalogue would let later 304 replies confirm a catalogue that was never
    // accepted.
    QCOMPARE(result.meta, before.meta);
    QCOMPARE(m_rig->readCacheFile("models.json"), modelsBefore);
    QCOMPARE(m_rig->readCacheFile("sync-meta.json"), metaBefore);
    // The exact list also shows that no temporary file stays behind in the folder.
    QCOMPARE(m_rig->cacheEntries(), (QStringList{"models.json", "sync-meta.json"}));
}

void TestAIModelRegistry::failedCheckAsksAgain_data()
{
    QTest::addColumn<bool>("serverRuns");
    QTest::newRow("status 500") << true;
    QTest::newRow("no server") << false;
}

void TestAIModelRegistry::failedCheckAsksAgain()
{
    QFETCH(bool, serverRuns);
    seedCache(bytes(documentWithModels(1)), 4000, QStringLiteral("\"e1\""));
    const QByteArray metaBefore = m_rig->readCacheFile("sync-meta.json");
    m_server->setReply("GET", catalogPath, Reply::json(500, R"({"error":"down"})"));
    // The seeded address stays the same, but now nothing listens there, so the connection itself
    // fails and no HTTP status arrives.
    if (!serverRuns)
        m_server->close();
    auto registry = m_rig->registry(m_address);
    const PelkAIModelRegistry::SyncResult first = await(registry->syncIfNeeded(false));
    QVERIFY(!first.updated);
    // A failed check must not count as one. If the time moved on, the registry would wait out a
    // full time to live before trying again.
    QCOMPARE(first.meta.lastCheckedAt, PelkAIModelSyncMeta::decode(metaBefore)->lastCheckedAt);
    QCOMPARE(m_rig->readCacheFile("sync-meta.json"), metaBefore);
    // The same registry is used again, so a failure remembered only in memory would show up as a
    // missing second request.
    await(registry->syncIfNeeded(false));
    // Two requests reach the running server, one per call. A closed server can count none, so 0 is
    // the only possible value in that row.
    QCOMPARE(m_server->requestCount(), serverRuns ? 2 : 0);
}

void TestAIModelRegistry::downloadKeepsToTheFirstAddressesRules_data()
{
    QTest::addColumn<QString>("location");   // empty: no redirect
    QTest::addColumn<bool>("hugeBody");
    QTest::addColumn<int>("refusal");
    // The target lies in a range reserved for documentation, so the row does not depend on any
    // real machine.
    QTest::newRow("redirect to plain http on another machine")
        << "http://192.0.2.10:8080/models.json" << false << int(PelkGuardedReply::Refusal::redirect);
    // First address and target are both on loopback, so plain http is allowed for the second
    // request as it was for the first.
    QTest::newRow("redirect on this computer") << "/elsewhere/models.json" << false << int(PelkGuardedReply::Refusal::none);
    QTest::newRow("body past the cap") << "" << true << int(PelkGuardedReply::Refusal::tooLarge);
}

// The catalogue names the addresses users' keys are later sent to: every
// redirect is held to the rule the first address was, and a body past the
// cap is cut off as it arrives. Either keeps the catalogue in hand.
void TestAIModelRegistry::downloadKeepsToTheFirstAddressesRules()
{
    QFETCH(QString, location);
    QFETCH(bool, hugeBody);
    QFETCH(int, refusal);
    seedCache(bytes(documentWithModels(1)), 4000, QStringLiteral("\"e1\""));
    const QByteArray cacheBefore = m_rig->readCacheFile("models.json");
    const QByteArray fresh = bytes(documentWithModels(2, "v2"));
    // Twenty chunks of 1 << 20 bytes make 20 MiB of spaces, which is over the cap.
    if (hugeBody)
        m_server->setReply("GET", catalogPath,
                           Reply::streamed(200, QList<QByteArray>(20, QByteArray(1 << 20, ' ')), 0, "application/json"));
    else
        m_server->setReply("GET", catalogPath, Reply::redirect(302, location));
    // Only the redirect that stays on this computer ever gets here; its relative location is
    // resolved against the first address.
    m_server->setReply("GET", "/elsewhere/models.json", catalogReply(fresh, "\"e2\""));
    auto registry = m_rig->registry(m_address);
    // Forced, so the request does not depend on the age of the cache.
    const PelkAIModelRegistry::SyncResult result = await(registry->syncIfNeeded(true));
    QCOMPARE(int(result.refused.refusal), refusal);
    // Refusal and update exclude each other: the new catalogue is taken only when nothing was
    // refused.
    QCOMPARE(result.updated, refusal == int(PelkGuardedReply::Refusal::none));
    // The cached file is either the new body byte for byte or exactly what it was before, never a
    // part of a download that was cut off.
    QCOMPARE(m_rig->readCacheFile("models.json"), result.updated ? fresh : cacheBefore);
    // Only a refused redirect has a target to report. The row with the large body has an empty
    // location and is left out by the first condition.
    if (!location.isEmpty() && !result.updated)
        QCOMPARE(result.refused.redirectTarget, QUrl(location));
}

void TestAIModelRegistry::redirectRule_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("from"); // empty: the first address answered
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("request"); // GET, GET+key, POST 302, POST 307, POST 308
    QTest::addColumn<bool>("follows");
    const QString remote = QStringLiteral("https://catalog.example.com/models.json");
    const QString remoteElsewhere = QStringLiteral("https://cdn.example.net/models.json");
    const QString localModels = QStringLiteral("http://127.0.0.1:11434/api/tags");
    const QString localAdmin = QStringLiteral("http://localhost:8080/admin");
    const QString localHttps = QStringLiteral("https://localhost:8443/models.json");
    // One redirect decision per row: where the chain began, which address sent the redirect, where
    // it points, and what kind of request would follow it.
    struct Row {
        const char *name;
        QString first, from, target, request;
        bool follows;
    };
    // Four rules meet here. Plain http is followed only on this computer, and only if the chain
    // began there in plain http and has not left it. A request with a key stays on its origin,
    // where another port is already another origin. A 307 or 308 repeats the body and is held to
    // the same origin, while a 302 is not. Schemes other than http and https are refused.
    const Row rows[] = {
        {"remote to another remote https", remote, {}, remoteElsewhere, "GET", true},
        {"remote to this computer's model server", remote, {}, localModels, "GET", false},
        {"remote to this computer's admin page", remote, {}, localAdmin, "GET", false},
        {"remote to plain http elsewhere", remote, {}, "http://192.0.2.10/models.json", "GET", false},
        {"remote to https on this computer", remote, {}, localHttps, "GET", true},
        {"local http to another local port", localModels, {}, localAdmin, "GET", true},
        {"local http up to remote https", localModels, {}, remote, "GET", true},
        {"local https down to local http", localHttps, {}, localModels, "GET", false},
        {"local start, remote hop, then down to local http", localModels, remote, localAdmin, "GET", false},
        {"key stays on its origin", remote, {}, QStringLiteral("https://catalog.example.com/v2/models.json"), "GET+key", true},
        {"key never leaves its origin", remote, {}, remoteElsewhere, "GET+key", false},
        {"key never leaves its origin, even for this computer", localModels, {}, localAdmin, "GET+key", false},
        {"302 of a POST sends no body again", remote, {}, remoteElsewhere, "POST 302", true},
        {"307 of a POST stays on its origin", remote, {}, QStringLiteral("https://catalog.example.com/other"), "POST 307", true},
        {"307 of a POST to another origin", remote, {}, remoteElsewhere, "POST 307", false},
        {"308 of a POST to another origin", localModels, {}, localAdmin, "POST 308", false},
        {"307 of a POST from this computer to a remote", localModels, {}, remote, "POST 307", false},
        {"not an address", remote, {}, QStringLiteral("file:///etc/passwd"), "GET", false},
    };
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.first << row.from << row.target << row.request << row.follows;
}

// A remote server answering a request that carries no key could otherwise
// steer it onto a service of this computer (which answers plain http without
// asking who calls) and have its reply stored; a 307 or 308 would also carry
// the body away from where it was meant to go.
void TestAIModelRegistry::redirectRule()
{
    QFETCH(QString, first);
    QFETCH(QString, from);
    QFETCH(QString, target);
    QFETCH(QString, request);
    QFETCH(bool, follows);
    // The rule is a pure function of the hop, so the rows need no server and may name hosts that
    // do not exist.
    PelkGuardedReply::Hop hop;
    hop.first = QUrl(first);
    // The two addresses differ only after an earlier redirect. In the row with a remote hop the
    // chain began on this computer, but the remote server is the one now pointing back to it, so a
    // rule that looked at the first address alone would let it through.
    hop.from = QUrl(from.isEmpty() ? first : from);
    hop.target = QUrl(target);
    hop.carriesCredential = request == u"GET+key";
    // A client follows a 302 of a POST with a GET that has no body, so "POST 302" sets neither
    // flag and is judged like a plain GET.
    hop.resendsBody = request == u"POST 307" || request == u"POST 308";
    QCOMPARE(PelkGuardedReply::mayFollow(hop), follows);
}

// The body is made by hand: mid(1) drops the opening brace of the encoded document, so that the
// extra key "zz" can be put in front of its members. That key must not stop the document from
// being read, and it must still be there in the stored file.
void TestAIModelRegistry::downloadIsStoredAsReceived()
{
    // Spacing and key order a re-encoding would not keep.
    const QByteArray body = "{ \"zz\": 1,\n" + bytes(documentWithModels(2, "v2")).mid(1) + "\n";
    // The weak tag is kept whole, with its W/ prefix and quotes, as it has to be sent back in
    // exactly that form.
    m_server->setReply("GET", catalogPath, catalogReply(body, "W/\"abc\""));
    auto registry = m_rig->registry(m_address);
    const PelkAIModelRegistry::SyncResult result = await(registry->syncIfNeeded(false));
    QVERIFY(result.updated);
    QCOMPARE(m_rig->readCacheFile("models.json"), body);
    QCOMPARE(m_rig->cacheEntries(), (QStringList{"models.json", "sync-meta.json"}));
    // Both times equal the clock's present, because this one request was a check and an update at
    // once. A 304 would move only the check time.
    const PelkAIModelSyncMeta expected(QStringLiteral("W/\"abc\""), QStringLiteral("2026-03-02T09:00:00Z"),
                                       QStringLiteral("2026-03-02T09:00:00Z"), m_address, QStringLiteral("v2"),
                                       PelkAICatalogOrigin::remote);
    QCOMPARE(result.meta, expected);
    // The state file is compared as bytes with a fresh encoding, which works only as long as
    // encoding the same state gives the same text.
    QCOMPARE(m_rig->readCacheFile("sync-meta.json"), expected.encoded());
    // The registry that synced answers with the new state right away, without being made again.
    QCOMPARE(await(registry->loadCurrent()).meta, expected);
}

void TestAIModelRegistry::failedWriteKeepsTheOldFiles()
{
    // A non-empty directory where the catalogue goes cannot be replaced.
    QVERIFY(QDir(m_rig->cacheDirectory()).mkpath("models.json/keep"));
    const QByteArray oldMeta = RegistryRig::metaJson(m_address, QStringLiteral("\"e1\""), m_rig->clock.now.addSecs(-4000));
    m_rig->writeCacheFile("sync-meta.json", oldMeta);
    m_server->setReply("GET", catalogPath, catalogReply(bytes(documentWithModels(2, "v2")), "\"e2\""));
    // The directory cannot be read as a catalogue either, so the registry starts without a cached
    // one and asks the server although the call is not forced.
    auto registry = m_rig->registry(m_address);
    const PelkAIModelRegistry::SyncResult result = await(registry->syncIfNeeded(false));
    // The download still serves this process.
    QVERIFY(result.updated);
    // The disk holds no readable catalogue at this point, so version "v2" can only come from
    // memory.
    QCOMPARE(await(registry->loadCurrent()).document.catalogVersion, QStringLiteral("v2"));
    // The state is not written beside a catalogue it does not describe.
    QCOMPARE(m_rig->readCacheFile("sync-meta.json"), oldMeta);
    QVERIFY(QFileInfo::exists(m_rig->cacheFile("models.json/keep")));
    // The failed write must not leave a temporary file next to the two old entries.
    QCOMPARE(m_rig->cacheEntries(), (QStringList{"models.json", "sync-meta.json"}));
}

void TestAIModelRegistry::plainHttpElsewhereIsNotAsked()
{
    // One recorder is shared by the three registries, so the count at the end covers all the
    // addresses.
    PelkTest::RecordingNetworkAccessManager recording;
    // Plain http is refused for another host, ftp is refused even on this computer, and the last
    // text is no address at all.
    for (const QString &address : {QStringLiteral("http://catalog.example/api/v1/ai/models.json"), QStringLiteral("ftp://127.0.0.1/m.json"),
                                   QStringLiteral("not a url")}) {
        // The sync is forced, so a fresh cache cannot be the reason why nothing is sent.
        const PelkAIModelRegistry::SyncResult result = await(m_rig->registry(address, false, &recording)->syncIfNeeded(true));
        QVERIFY(!result.updated);
    }
    // An unreachable host would also leave updated false. Counting at the network manager shows
    // that the request was never started.
    QCOMPARE(recording.requests.size(), 0);
}

// As in the discovery test, an event loop without a GUI is enough, and the .moc include below
// belongs to the Q_OBJECT class in this .cpp.
QTEST_GUILESS_MAIN(TestAIModelRegistry)
#include "tst_ai_model_registry.moc"
