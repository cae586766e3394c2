/*
 * Mirrors the registry's state for observers and drives a refresh through it. A refresh loads the
 * current catalogue, synchronises it and then optionally asks the local servers, each step
 * starting from the continuation of the one before. The syncing flag spans the whole chain and
 * keeps a second refresh out.
 */
#include "PelkAIModelCatalogStore.h"

#include "PelkAIModelRegistry.h"

#include <QCoreApplication>
#include <QPromise>

#include <memory>

// The registry is called while the members are initialised, so it must not be null.
PelkAIModelCatalogStore::PelkAIModelCatalogStore(PelkAIModelRegistry *registry, QString ollamaBaseURL,
                                                 QString lmStudioBaseURL, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_ollamaBaseURL(std::move(ollamaBaseURL)),
      m_lmStudioBaseURL(std::move(lmStudioBaseURL)),
      m_document(registry->loadBundledFallback()),
      m_meta(PelkAIModelRegistry::defaultCatalogURL(), PelkAICatalogOrigin::bundled)
{
}

PelkAIModelCatalogStore &PelkAIModelCatalogStore::shared()
{
    static PelkAIModelCatalogStore *instance = [] {
        auto *store = new PelkAIModelCatalogStore(&PelkAIModelRegistry::shared());
        // The first caller may be in another thread; the move works because the store was created
        // in that same thread just before.
        if (QCoreApplication *app = QCoreApplication::instance())
            store->moveToThread(app->thread());
        return store;
    }();
    return *instance;
}

void PelkAIModelCatalogStore::publish(const PelkAIModelCatalogDocument &document, const PelkAIModelSyncMeta &meta)
{
    // Observers of documentChanged still see the old meta, which is replaced only afterwards.
    m_document = document;
    emit documentChanged();
    m_meta = meta;
    emit metaChanged();
}

void PelkAIModelCatalogStore::setSyncing(bool syncing)
{
    m_isSyncing = syncing;
    emit isSyncingChanged();
}

QFuture<void> PelkAIModelCatalogStore::refresh(bool force, bool discoverLocal)
{
    if (m_isSyncing)
        return QtFuture::makeReadyFuture();
    setSyncing(true);

    // The continuations are copied along the chain and QPromise cannot be copied, so they share
    // one.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    const auto finish = [this, promise] {
        // The flag is cleared first, so whoever waits on the future can start another refresh at
        // once.
        setSyncing(false);
        promise->finish();
    };
    // Each step continues in this object's thread once the registry answers.
    m_registry->loadCurrent().then(this, [this, force, discoverLocal, finish](const PelkAIModelRegistry::Current &current) {
        publish(current.document, current.meta);
        m_registry->syncIfNeeded(force).then(this, [this, discoverLocal, finish](const PelkAIModelRegistry::SyncResult &result) {
            publish(result.document, result.meta);
            // Without discovery the list found earlier stays as it is.
            if (!discoverLocal)
                return finish();
            m_registry->discoverLocalModels(m_ollamaBaseURL, m_lmStudioBaseURL)
                .then(this, [this, finish](const QList<PelkAIDiscoveredLocalModel> &models) {
                    m_discoveredLocalModels = models;
                    emit discoveredLocalModelsChanged();
                    finish();
                });
        });
    });
    return future;
}
