/*
 * Sets up registries over a cache folder, clock and network manager that the test controls, and
 * reads or writes that folder behind the registry's back. Registries from one rig share the folder
 * and the clock. The clock function points into the rig, so the rig must outlive them.
 */
#include "AIRegistryRig.h"

#include "PelkFakeHttpServer.h"

#include <QDir>
#include <QFile>

namespace PelkTest::AICatalog {

QString closedLoopbackOrigin()
{
    PelkFakeHttpServer probe;
    if (!probe.listen())
        qFatal("no loopback port");
    const QString origin = probe.origin();
    probe.close();
    return origin;
}

RegistryRig::RegistryRig()
{
    sandbox.setEnvironment(PelkAIModelRegistry::catalogURLEnvironmentVariable, std::nullopt);
}

std::unique_ptr<PelkAIModelRegistry> RegistryRig::registry(const std::optional<QString> &override,
                                                           bool withBuiltInFallback, QNetworkAccessManager *network)
{
    // A bundle whose resource folder is empty has no fallback catalogue.
    const PelkBundle bundle = withBuiltInFallback ? PelkBundle() : PelkBundle({}, sandbox.path());
    // A null `network` means the rig's own manager, which the parameter hides without `this->`.
    return std::make_unique<PelkAIModelRegistry>(m_cache.path(), override, network ? network : &this->network,
                                                 clock.function(), bundle);
}

void RegistryRig::writeCacheFile(const QString &name, const QByteArray &bytes) const
{
    // WriteOnly empties an existing file first, so the fixture replaces what was there.
    QFile file(m_cache.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the cache fixture");
}

QByteArray RegistryRig::readCacheFile(const QString &name) const
{
    QFile file(m_cache.filePath(name));
    // A missing file and an empty one both read as empty; cacheEntries() tells them apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList RegistryRig::cacheEntries() const
{
    return QDir(m_cache.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray RegistryRig::metaJson(const QString &sourceUrl, const std::optional<QString> &etag,
                                 const std::optional<QDateTime> &lastCheckedAt, const QString &origin)
{
    // `origin` must be a raw value that fromRaw() knows, as its result is dereferenced at once.
    PelkAIModelSyncMeta meta(sourceUrl, *PelkAICatalogOrigin::fromRaw(origin));
    meta.etag = etag;
    meta.catalogVersion = QStringLiteral("2026.03");
    // Without a time, neither field is set here; with one, both get the same text.
    if (lastCheckedAt) {
        meta.lastCheckedAt = PelkAIModelSyncMeta::timeText(*lastCheckedAt);
        meta.lastSyncedAt = meta.lastCheckedAt;
    }
    return meta.encoded();
}

} // namespace PelkTest::AICatalog
