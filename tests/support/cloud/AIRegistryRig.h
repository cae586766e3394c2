#pragma once
// What a model registry test needs around the registry: a sandboxed
// environment and user defaults, a temporary cache folder, a clock the test
// moves and a network manager in the test's thread.

#include "AICatalogTestData.h"
#include "CreditsTestSupport.h"
#include "cloud/PelkAIModelRegistry.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace PelkTest::AICatalog {

// "http://127.0.0.1:<port>" of a port nothing listens on: connections are refused.
QString closedLoopbackOrigin();

class RegistryRig {
public:
    RegistryRig();

    // A registry on the rig's folder, clock and network. Without the
    // built-in fallback unless asked for it.
    std::unique_ptr<PelkAIModelRegistry> registry(const std::optional<QString> &override,
                                                  bool withBuiltInFallback = false,
                                                  QNetworkAccessManager *network = nullptr);

    QString cacheDirectory() const { return m_cache.path(); }
    QString cacheFile(const QString &name) const { return m_cache.filePath(name); }
    void writeCacheFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readCacheFile(const QString &name) const;
    // Every entry of the cache folder, hidden ones included, sorted.
    QStringList cacheEntries() const;
    // A stored state as the registry writes it.
    static QByteArray metaJson(const QString &sourceUrl, const std::optional<QString> &etag,
                               const std::optional<QDateTime> &lastCheckedAt,
                               const QString &origin = QStringLiteral("remote"));

    CreditsSandbox sandbox;
    FakeClock clock;
    QNetworkAccessManager network;

private:
    QTemporaryDir m_cache;
};

} // namespace PelkTest::AICatalog
