// The catalogue store as the AI views observe it: what it publishes, in
// which order, and that a refresh always ends.

#include "AIRegistryRig.h"
#include "PelkFakeHttpServer.h"
#include "cloud/PelkAIModelCatalogStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace PelkTest::AICatalog;
using Reply = PelkFakeHttpServer::Reply;

namespace {

const QString catalogPath = QStringLiteral("/api/v1/ai/models.json");

// Spins the event loop until a refresh has ended.
void awaitRefresh(QFuture<void> future)
{
    // `qWaitFor` runs the event loop until the predicate holds and gives false after 8000 ms.
    // `qFatal` ends the whole program at that point; a `QVERIFY` here would return from this
    // helper alone and let the calling test go on with a refresh still running.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 8000))
        qFatal("refresh did not end");
}

// Every change signal of a store, in the order they came.
struct SignalOrder {
    // The connections have no context object, so they last as long as the store. The lambdas write
    // through `this`, so a recorder must stay where it was built and must not be copied or moved
    // while the store can still emit.
    explicit SignalOrder(PelkAIModelCatalogStore &store)
    {
        QObject::connect(&store, &PelkAIModelCatalogStore::documentChanged, [this] { seen.append("document"); });
        QObject::connect(&store, &PelkAIModelCatalogStore::metaChanged, [this] { seen.append("meta"); });
        QObject::connect(&store, &PelkAIModelCatalogStore::discoveredLocalModelsChanged, [this] { seen.append("discovered"); });
        // The lambda runs directly inside the emission, so the flag is read at that moment: true
        // is logged as "syncing", false as "idle". That gives one signal two names in the list.
        QObject::connect(&store, &PelkAIModelCatalogStore::isSyncingChanged,
                         [this, &store] { seen.append(store.isSyncing() ? "syncing" : "idle"); });
    }
    QStringList seen;
};

} // namespace

class TestAICatalogStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsWithTheFallbackAndNoVersionInItsState();
    void eachStepPublishesTheDocumentBeforeItsState();
    void secondRefreshWhileOneRunsReturnsAtOnce();
    void refreshInsideTheTimeToLiveAsksNothing();
    void withoutDiscoveryTheEarlierListStays();
    void withNothingAtAllTheRefreshStillEnds();
    void propertiesAnnounceTheirChanges();

private:
    std::unique_ptr<PelkAIModelCatalogStore> store(bool withBuiltInFallback = false);

    // `cleanup()` releases these in the reverse of this order, and so would the destructor.
    std::unique_ptr<RegistryRig> m_rig;
    std::unique_ptr<PelkFakeHttpServer> m_server;
    std::unique_ptr<PelkAIModelRegistry> m_registry;
};

void TestAICatalogStore::init()
{
    m_rig = std::make_unique<RegistryRig>();
    m_server = std::make_unique<PelkFakeHttpServer>();
    QVERIFY(m_server->listen());
    Reply catalogue = Reply::json(200, bytes(documentWithModels(2, "v2")));
    // The quotes belong to the header value, and the store's state is later expected to hold them
    // unchanged.
    catalogue.headers.append(PelkFakeHttpServer::Header("ETag", "\"e2\""));
    m_server->setReply("GET", catalogPath, catalogue);
    // One model at each local address makes two discovered entries. The name "m-1" is also an id
    // in the generated catalogue, so this entry gets a catalogue match.
    m_server->setReply("GET", "/api/tags", Reply::json(200, R"({"models":[{"name":"m-1","size":5}]})"));
    m_server->setReply("GET", "/v1/models", Reply::json(200, R"({"data":[{"id":"solo"}]})"));
}

void TestAICatalogStore::cleanup()
{
    // The registry was made by the rig and asks the server's address, so it goes first. The stores
    // are locals of the tests and are already gone here, so none is left with a pointer to it.
    m_registry.reset();
    m_server.reset();
    m_rig.reset();
}

// Replaces `m_registry` and hands the new one to the store as a plain pointer. Call it once per
// test: a second call would destroy the registry that the first store still points to.
std::unique_ptr<PelkAIModelCatalogStore> TestAICatalogStore::store(bool withBuiltInFallback)
{
    m_registry = m_rig->registry(m_server->origin() + catalogPath, withBuiltInFallback);
    return std::make_unique<PelkAIModelCatalogStore>(m_registry.get(), m_server->origin(), m_server->origin() + "/v1");
}

void TestAICatalogStore::startsWithTheFallbackAndNoVersionInItsState()
{
    auto s = store(true);
    QVERIFY(!s->document().models.isEmpty());
    QVERIFY(!s->document().catalogVersion.isEmpty());
    const PelkAIModelSyncMeta expected(PelkAIModelRegistry::defaultCatalogURL(), PelkAICatalogOrigin::bundled);
    QCOMPARE(s->meta(), expected);
    QVERIFY(!s->isSyncing());
    QVERIFY(s->discoveredLocalModels().isEmpty());
    // No request and no cache entry yet: building a store reads the fallback without touching the
    // network or the disk.
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(m_rig->cacheEntries().isEmpty());

    // The first refresh publishes the registry's state, versioned.
    awaitRefresh(s->refresh(false, false));
    QCOMPARE(s->meta().catalogVersion, std::optional(QStringLiteral("v2")));
}

void TestAICatalogStore::eachStepPublishesTheDocumentBeforeItsState()
{
    auto s = store();
    SignalOrder order(*s);
    awaitRefresh(s->refresh(false, true));
    // One refresh publishes two document and state pairs, then the local models. "idle" comes
    // last, so a view that waits for it finds the other fields already up to date.
    QCOMPARE(order.seen, (QStringList{"syncing", "document", "meta", "document", "meta", "discovered", "idle"}));
    QCOMPARE(s->document().catalogVersion, QStringLiteral("v2"));
    QCOMPARE(s->meta().origin, PelkAICatalogOrigin::remote);
    QCOMPARE(s->meta().etag, std::optional(QStringLiteral("\"e2\"")));
    QCOMPARE(s->discoveredLocalModels().size(), 2);
    QCOMPARE(s->discoveredLocalModels().first().catalogMatch->id, QStringLiteral("m-1"));
}

void TestAICatalogStore::secondRefreshWhileOneRunsReturnsAtOnce()
{
    Reply slow = Reply::json(200, bytes(documentWithModels(1)));
    // The delay keeps the first refresh running while the second is called. Without it the first
    // could end early and the second would be a real refresh.
    slow.delayMs = 300;
    m_server->setReply("GET", catalogPath, slow);
    auto s = store();
    QSignalSpy syncing(s.get(), &PelkAIModelCatalogStore::isSyncingChanged);
    QFuture<void> first = s->refresh(false, false);
    QVERIFY(s->isSyncing());
    QFuture<void> second = s->refresh(true, true);
    // No event loop has run since the call, so the future must have been finished when it was
    // returned.
    QVERIFY(second.isFinished());
    QCOMPARE(syncing.count(), 1);
    awaitRefresh(first);
    QVERIFY(!s->isSyncing());
    QCOMPARE(syncing.count(), 2);
    // The count of one shows that the second call's arguments are dropped, not queued for later.
    QCOMPARE(m_server->requestCount(), 1);   // no forced request, no discovery
}

void TestAICatalogStore::refreshInsideTheTimeToLiveAsksNothing()
{
    auto s = store();
    awaitRefresh(s->refresh(false, false));
    QCOMPARE(m_server->requestCount(), 1);
    const PelkAIModelCatalogDocument document = s->document();
    const PelkAIModelSyncMeta meta = s->meta();
    // The spy starts after the first refresh, so it counts the second one alone.
    QSignalSpy documents(s.get(), &PelkAIModelCatalogStore::documentChanged);
    // Moves the rig's clock, so no real time passes; 60 is still inside the time to live.
    m_rig->clock.advance(60);
    awaitRefresh(s->refresh(false, false));
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(documents.count(), 2);   // the same pair, published again
    QCOMPARE(s->document(), document);
    QCOMPARE(s->meta(), meta);
}

void TestAICatalogStore::withoutDiscoveryTheEarlierListStays()
{
    auto s = store();
    awaitRefresh(s->refresh(false, true));
    const QList<PelkAIDiscoveredLocalModel> found = s->discoveredLocalModels();
    QCOMPARE(found.size(), 2);
    // The server now lists no local models here, so a discovery would shorten the list. The
    // unchanged list and the silent spy show that none ran.
    m_server->setReply("GET", "/api/tags", Reply::json(200, R"({"models":[]})"));
    QSignalSpy discovered(s.get(), &PelkAIModelCatalogStore::discoveredLocalModelsChanged);
    awaitRefresh(s->refresh(true, false));
    QCOMPARE(discovered.count(), 0);
    QCOMPARE(s->discoveredLocalModels(), found);
}

void TestAICatalogStore::withNothingAtAllTheRefreshStillEnds()
{
    const QString nowhere = closedLoopbackOrigin();
    // Built without the built-in catalogue and with an address where nothing listens, so cache,
    // network and fallback have nothing to give. What remains is an empty document with the
    // version "fallback".
    m_registry = m_rig->registry(nowhere + catalogPath);
    PelkAIModelCatalogStore s(m_registry.get(), nowhere, nowhere + "/v1");
    QSignalSpy syncing(&s, &PelkAIModelCatalogStore::isSyncingChanged);
    awaitRefresh(s.refresh(true, true));
    QVERIFY(!s.isSyncing());
    QCOMPARE(syncing.count(), 2);
    QCOMPARE(s.document().catalogVersion, QStringLiteral("fallback"));
    QVERIFY(s.document().models.isEmpty());
    QCOMPARE(s.meta().origin, PelkAICatalogOrigin::bundled);
    QVERIFY(s.discoveredLocalModels().isEmpty());
}

void TestAICatalogStore::propertiesAnnounceTheirChanges()
{
    // Each published field is a property with its own change signal.
    auto s = store();
    for (const char *name : {"document", "meta", "discoveredLocalModels", "isSyncing"}) {
        // For an unknown name `indexOfProperty` gives -1, and `property(-1)` is an invalid
        // property, so a misspelt or removed one fails the next check with its name.
        const QMetaProperty property = s->metaObject()->property(s->metaObject()->indexOfProperty(name));
        QVERIFY2(property.isValid() && property.hasNotifySignal() && !property.isWritable(), name);
    }
    QCOMPARE(s->property("isSyncing").toBool(), false);
    QCOMPARE(s->property("document").value<PelkAIModelCatalogDocument>(), s->document());
}

QTEST_GUILESS_MAIN(TestAICatalogStore)
#include "tst_ai_catalog_store.moc"
