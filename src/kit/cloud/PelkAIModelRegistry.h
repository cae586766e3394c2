#pragma once
// The owner of the AI model catalogue: the built-in fallback, the cached copy
// of the last download ("models.json" and "sync-meta.json") and the remote
// file, checked at most once per time-to-live with entity tags. Also asks the
// local model servers which models they have installed.
//
// Operations run in the registry's thread (that of its network manager),
// return a future at once and never block. None reports a failure: each
// returns a usable catalogue and drops every error where it arises.

#include "PelkAIDiscoveredLocalModel.h"
#include "PelkAIModelCatalogDocument.h"
#include "PelkAIModelSyncMeta.h"
#include "PelkGuardedReply.h"
#include "foundation/PelkBundle.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QUrl;

class PelkAIModelRegistry : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    struct Current {
        PelkAIModelCatalogDocument document;
        PelkAIModelSyncMeta meta;
    };
    struct SyncResult {
        PelkAIModelCatalogDocument document;
        PelkAIModelSyncMeta meta;
        bool updated = false;   // a new download replaced the catalogue in hand
        // A download ended for leaving the rules (a redirect elsewhere, a
        // body past the cap): the catalogue in hand stays.
        PelkGuardedReply::State refused;
    };

    // Without `cacheDirectory` the cache lives in defaultCacheDirectory().
    // `network` is used, not owned, and must live in this object's thread;
    // `bundle` is asked for the fallback catalogue.
    PelkAIModelRegistry(std::optional<QString> cacheDirectory, std::optional<QString> remoteURLOverride,
                        QNetworkAccessManager *network, Clock clock = {}, PelkBundle bundle = PelkBundle::main(),
                        QObject *parent = nullptr);
    ~PelkAIModelRegistry() override;

    // The process-wide registry: default folder, no override, living in the
    // application's thread. Created on first use.
    static PelkAIModelRegistry &shared();

    // Built in at configure time: an https address ending in "/api/v1/ai/models.json".
    static QString defaultCatalogURL();
    static constexpr const char catalogURLDefaultsKey[] = "com.quespoon.aiModelsURL";
    static constexpr const char catalogURLEnvironmentVariable[] = "QUESPOON_AI_MODELS_URL";
    static constexpr const char fallbackResourceName[] = "ai-models-default";
    static constexpr const char modelsFileName[] = "models.json";
    static constexpr const char metaFileName[] = "sync-meta.json";
    static constexpr const char userAgent[] = "PelkKit-AICatalog/1.0";
    static constexpr int catalogTimeoutMs = 8000;
    static constexpr int probeTimeoutMs = 1400;
    // However short the catalogue's own time-to-live, checks are this far apart.
    static constexpr qint64 minimumCheckIntervalSeconds = 300;

    // "~/.local/share/QuespoOn/AI".
    static QString defaultCacheDirectory();
    // The override, QUESPOON_AI_MODELS_URL, the user defaults, the built-in
    // address: the first that is not blank, trimmed. Not validated here.
    static QString resolvedCatalogURL(const std::optional<QString> &override = std::nullopt);

    QString cacheDirectory() const { return m_cacheDirectory; }
    QString modelsFilePath() const;
    QString metaFilePath() const;

    // The built-in catalogue as decoded (with or without models), else an
    // empty one with version "fallback". Reads the resource on every call.
    PelkAIModelCatalogDocument loadBundledFallback() const;
    static PelkAIModelCatalogDocument loadBundledFallback(const PelkBundle &bundle, const QDateTime &now);

    // The catalogue in hand; the first call reads the cache files (or takes
    // the fallback), later calls answer from memory.
    QFuture<Current> loadCurrent();
    // Asks the catalogue address when the time-to-live is over (or `force`),
    // conditionally when an entity tag is known (never when forced).
    QFuture<SyncResult> syncIfNeeded(bool force);
    // Installed models of the Ollama server ("/api/tags"), then of the LM
    // Studio server ("/models"), one probe after the other.
    QFuture<QList<PelkAIDiscoveredLocalModel>> discoverLocalModels(const QString &ollamaBaseURL,
                                                                   const QString &lmStudioBaseURL);

    struct HttpReply {
        bool isHttp = false;   // a complete HTTP answer arrived
        int status = 0;
        QByteArray body;
        std::optional<QByteArray> etag;
        PelkGuardedReply::State refused;
    };

private:
    Current loadCurrentNow();
    void startSync(bool force, const std::function<void(SyncResult)> &done);
    void get(const QUrl &url, int timeoutMs, const QList<std::pair<QByteArray, QByteArray>> &headers,
             std::function<void(const HttpReply &)> done);
    // The catalogue a discovery matches against, taken once at its start.
    using CatalogRef = std::shared_ptr<const PelkAIModelCatalogDocument>;
    struct LocalServer {
        const char *path;          // appended to the base address
        const char *listMember;    // the top-level array of models
        const char *nameMember;
        const char *sizeMember;    // nullptr: the server reports no size
        const char *providerId;
        const char *nameSuffix;    // after the name when the catalogue does not know it
    };
    static const LocalServer ollamaServer;
    static const LocalServer lmStudioServer;
    void probe(const LocalServer &server, const QString &baseURL, const CatalogRef &document,
               std::function<void(QList<PelkAIDiscoveredLocalModel>)> done);
    bool persistAtomic(const QByteArray &data, const QString &path) const;
    bool persistMeta(const PelkAIModelSyncMeta &meta) const;
    void runInOwnThread(std::function<void()> work);
    QDateTime now() const;

    QString m_cacheDirectory;
    std::optional<QString> m_remoteURLOverride;
    QNetworkAccessManager *m_network = nullptr;
    Clock m_clock;
    PelkBundle m_bundle;
    std::optional<PelkAIModelCatalogDocument> m_inMemoryDocument;
    std::optional<PelkAIModelSyncMeta> m_inMemoryMeta;
};
