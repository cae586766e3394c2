// Discovery of the models installed on local Ollama and LM Studio servers,
// against fake servers on loopback ports.

#include "AIRegistryRig.h"
#include "PelkFakeHttpServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <limits>

using namespace PelkTest::AICatalog;
using PelkTest::await;
using Reply = PelkFakeHttpServer::Reply;

namespace {

// "id|displayName|size" per model; size "-" when absent; "+" marks a match.
QStringList summary(const QList<PelkAIDiscoveredLocalModel> &models)
{
    // A mismatch between id and providerId/apiModelId puts "!" at the front of the line, so every
    // comparison against these lines also checks that the three fields agree.
    QStringList lines;
    for (const PelkAIDiscoveredLocalModel &m : models) {
        const QString consistent = m.id == m.providerId + u'/' + m.apiModelId ? QString() : QStringLiteral("!");
        lines.append(consistent + m.id + u'|' + m.displayName + u'|' + (m.sizeBytes ? QString::number(*m.sizeBytes) : QStringLiteral("-"))
                     + (m.catalogMatch ? QStringLiteral("|+") : QString()));
    }
    return lines;
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so replies and request
// counts never carry over. discover() is not a slot and so is not run as a test.
class TestAILocalDiscovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void findsAndMatchesInServerOrder();
    void malformedOllamaListsGiveNothing_data();
    void malformedOllamaListsGiveNothing();
    void trailingSlashesChangeNothing();
    void bothServersDownGiveNothing();
    void silentServersEndTheCallInTime();

private:
    QList<PelkAIDiscoveredLocalModel> discover(const QString &ollamaBase, const QString &lmStudioBase);

    std::unique_ptr<RegistryRig> m_rig;
    std::unique_ptr<PelkFakeHttpServer> m_ollama;
    std::unique_ptr<PelkFakeHttpServer> m_lmStudio;
};

void TestAILocalDiscovery::init()
{
    m_rig = std::make_unique<RegistryRig>();
    // "llama3" by its bare name comes first; the prefixed entry must still win.
    QJsonArray models{with(model("llama3", "meta"), "displayName", "Bare Llama"),
                      with(model("ollama/llama3", "ollama"), "displayName", "Llama 3"),
                      with(model("lmstudio-community/qwen", "lmstudio", {"qwen3-8b"}), "displayName", "Qwen3 8B")};
    // The catalogue must be on disk before discover() makes its registry, as this cache file is
    // where the display names and matches come from.
    m_rig->writeCacheFile("models.json", bytes(document(models)));
    m_ollama = std::make_unique<PelkFakeHttpServer>();
    m_lmStudio = std::make_unique<PelkFakeHttpServer>();
    QVERIFY(m_ollama->listen());
    QVERIFY(m_lmStudio->listen());
}

void TestAILocalDiscovery::cleanup()
{
    m_ollama.reset();
    m_lmStudio.reset();
    m_rig.reset();
}

QList<PelkAIDiscoveredLocalModel> TestAILocalDiscovery::discover(const QString &ollamaBase, const QString &lmStudioBase)
{
    // The registry gets a catalogue address that plays no part here; the two base addresses decide
    // which servers are probed.
    return await(m_rig->registry(QStringLiteral("http://127.0.0.1:9/unused"))->discoverLocalModels(ollamaBase, lmStudioBase));
}

void TestAILocalDiscovery::findsAndMatchesInServerOrder()
{
    // An empty or missing name drops that entry alone. A size that is text leaves the size absent
    // but keeps the model. 12.9 is cut to 12, and both 1e30 and 18446744073709551615 (2^64 - 1)
    // are held at the qint64 maximum rather than wrapping round.
    m_ollama->setReply("GET", "/api/tags", Reply::json(200, R"({"models":[
        {"name":"llama3","size":4661224676},
        {"name":""},
        {"model":"nameless"},
        {"name":"mystery:7b","size":"4.1 GB"},
        {"name":"huge","size":1e30},
        {"name":"tiny","size":12.9},
        {"name":"hugeint","size":18446744073709551615}]})"));
    // The numeric id is skipped without losing its neighbours. "QWEN3-8B" finds the catalogue
    // entry through "qwen3-8b", so matching ignores case, yet the reported id keeps the server's
    // spelling.
    m_lmStudio->setReply("GET", "/v1/models", Reply::json(200, R"({"object":"list","data":[
        {"id":"QWEN3-8B"},{"id":7},{"id":"llama3"},{"id":"solo"}]})"));
    const QList<PelkAIDiscoveredLocalModel> found = discover(m_ollama->origin(), m_lmStudio->origin() + "/v1");
    const QString max = QString::number(std::numeric_limits<qint64>::max());
    // Ollama's models come first, then LM Studio's, each in the order its server sent. A match
    // takes the catalogue's display name; the others get the raw name with the server's name in
    // brackets.
    QCOMPARE(summary(found), (QStringList{"ollama/llama3|Llama 3|4661224676|+",
                                          "ollama/mystery:7b|mystery:7b (Ollama)|-",
                                          "ollama/huge|huge (Ollama)|" + max,
                                          "ollama/tiny|tiny (Ollama)|12",
                                          "ollama/hugeint|hugeint (Ollama)|" + max,
                                          "lmstudio/QWEN3-8B|Qwen3 8B|-|+",
                                          "lmstudio/llama3|Bare Llama|-|+",
                                          "lmstudio/solo|solo (LM Studio)|-"}));
    // Both "llama3" and "ollama/llama3" could match here. The same name from LM Studio has no
    // prefixed entry and falls back to "Bare Llama" above.
    QCOMPARE(found.first().catalogMatch->id, QStringLiteral("ollama/llama3"));
    // The probes carry nothing but the request itself.
    for (const PelkFakeHttpServer *server : {m_ollama.get(), m_lmStudio.get()}) {
        QCOMPARE(server->requestCount(), 1);
        QVERIFY(!server->lastRequest().hasHeader("Authorization"));
        QVERIFY(server->lastRequest().body.isEmpty());
    }
}

void TestAILocalDiscovery::malformedOllamaListsGiveNothing_data()
{
    QTest::addColumn<Reply>("reply");
    // One element of the wrong type discards the whole list, the valid "a" included, whereas an
    // object without a usable name costs only itself.
    QTest::newRow("an element that is not an object") << Reply::json(200, R"({"models":[{"name":"a"},5]})");
    QTest::newRow("models not a list") << Reply::json(200, R"({"models":{"name":"a"}})");
    QTest::newRow("top level a list") << Reply::json(200, R"([{"name":"a"}])");
    QTest::newRow("not JSON") << Reply::text(200, "ollama is running");
    // The body would be a good list with status 200, so here the status alone rejects it.
    QTest::newRow("status 500") << Reply::json(500, R"({"models":[{"name":"a"}]})");
}

void TestAILocalDiscovery::malformedOllamaListsGiveNothing()
{
    QFETCH(Reply, reply);
    m_ollama->setReply("GET", "/api/tags", reply);
    m_lmStudio->setReply("GET", "/v1/models", Reply::json(200, R"({"data":[{"id":"solo"}]})"));
    // A failed Ollama probe does not stop the LM Studio one.
    QCOMPARE(summary(discover(m_ollama->origin(), m_lmStudio->origin() + "/v1")), QStringList{"lmstudio/solo|solo (LM Studio)|-"});
}

void TestAILocalDiscovery::trailingSlashesChangeNothing()
{
    m_ollama->setReply("GET", "/api/tags", Reply::json(200, R"({"models":[{"name":"a"}]})"));
    m_lmStudio->setReply("GET", "/v1/models", Reply::json(200, R"({"data":[{"id":"b"}]})"));
    // The Ollama base stops before "/api", while the LM Studio base already includes "/v1".
    // Slashes are trimmed before the path is added: "/v1//" must give "/v1/models", not
    // "/v1///models".
    const QList<PelkAIDiscoveredLocalModel> found = discover(m_ollama->origin() + "///", m_lmStudio->origin() + "/v1//");
    QCOMPARE(found.size(), 2);
    QCOMPARE(m_ollama->lastRequest().target, QByteArray("/api/tags"));
    QCOMPARE(m_lmStudio->lastRequest().target, QByteArray("/v1/models"));
}

void TestAILocalDiscovery::bothServersDownGiveNothing()
{
    QVERIFY(discover(closedLoopbackOrigin(), closedLoopbackOrigin() + "/v1").isEmpty());
    // An unparsable base and a null one must also end in an empty list, just like a refused
    // connection.
    QVERIFY(discover(QStringLiteral("not an address"), QString()).isEmpty());
}

void TestAILocalDiscovery::silentServersEndTheCallInTime()
{
    Reply silent;
    silent.hang = true;
    // The fallback reply covers whatever path is asked, so neither probe can get a quick 404 and
    // finish early.
    m_ollama->setFallbackReply(silent);
    m_lmStudio->setFallbackReply(silent);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(discover(m_ollama->origin(), m_lmStudio->origin() + "/v1").isEmpty());
    // The limit covers both probes together, and the measured time includes making the registry.
    // As neither server answers, only the call's own time limit can end it.
    QVERIFY2(timer.elapsed() < 3500, qPrintable(QString::number(timer.elapsed())));
    // One request at each server shows that the empty result came from waiting for an answer and
    // not from skipping a probe.
    QCOMPARE(m_ollama->requestCount(), 1);
    QCOMPARE(m_lmStudio->requestCount(), 1);
}

// A QCoreApplication is enough, as the tests need an event loop for the network but no windows.
// The .moc include must follow because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAILocalDiscovery)
#include "tst_ai_local_discovery.moc"
