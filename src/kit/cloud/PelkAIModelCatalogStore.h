#pragma once
// The main-thread mirror of the model registry that the AI views observe:
// the catalogue in hand, its sync state, the models installed on the local
// servers and whether a refresh runs. Every assignment is announced, also
// when the value did not change.

#include "PelkAIDiscoveredLocalModel.h"
#include "PelkAIModelCatalogDocument.h"
#include "PelkAIModelSyncMeta.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

class PelkAIModelRegistry;

class PelkAIModelCatalogStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(PelkAIModelCatalogDocument document READ document NOTIFY documentChanged)
    Q_PROPERTY(PelkAIModelSyncMeta meta READ meta NOTIFY metaChanged)
    Q_PROPERTY(QList<PelkAIDiscoveredLocalModel> discoveredLocalModels READ discoveredLocalModels NOTIFY discoveredLocalModelsChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
public:
    static constexpr const char defaultOllamaBaseURL[] = "http://127.0.0.1:11434";
    static constexpr const char defaultLMStudioBaseURL[] = "http://127.0.0.1:1234/v1";

    // Decodes the registry's built-in fallback at once; reads no cache file,
    // sends nothing. `registry` is used, not owned.
    explicit PelkAIModelCatalogStore(PelkAIModelRegistry *registry,
                                     QString ollamaBaseURL = QLatin1String(defaultOllamaBaseURL),
                                     QString lmStudioBaseURL = QLatin1String(defaultLMStudioBaseURL),
                                     QObject *parent = nullptr);

    // The process-wide store on the shared registry, in the application's thread.
    static PelkAIModelCatalogStore &shared();

    PelkAIModelCatalogDocument document() const { return m_document; }
    PelkAIModelSyncMeta meta() const { return m_meta; }
    QList<PelkAIDiscoveredLocalModel> discoveredLocalModels() const { return m_discoveredLocalModels; }
    bool isSyncing() const { return m_isSyncing; }

    // Loads, synchronises and (when asked) discovers, publishing each result
    // as it arrives. A call while one runs returns at once without effect.
    // The future ends when the refresh has.
    QFuture<void> refresh(bool force, bool discoverLocal);

Q_SIGNALS:
    void documentChanged();
    void metaChanged();
    void discoveredLocalModelsChanged();
    void isSyncingChanged();

private:
    void publish(const PelkAIModelCatalogDocument &document, const PelkAIModelSyncMeta &meta);
    void setSyncing(bool syncing);

    PelkAIModelRegistry *m_registry;
    QString m_ollamaBaseURL;
    QString m_lmStudioBaseURL;
    PelkAIModelCatalogDocument m_document;
    PelkAIModelSyncMeta m_meta;
    QList<PelkAIDiscoveredLocalModel> m_discoveredLocalModels;
    bool m_isSyncing = false;
};
