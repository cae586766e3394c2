/*
 * Carries the synchronisation state between a value, JSON and the bytes of its file, and the
 * catalogue's origin to and from its text. Bytes go through decode to fromJson on the way in, and
 * through toJson to encoded on the way out. Times stay texts inside the state; only timeText and
 * parseTime convert them.
 */
#include "PelkAIModelSyncMeta.h"

#include "time/IsoDate.h"

// toJson stores these texts, so changing one makes the origin in files already written unknown to
// fromRaw.
QString PelkAICatalogOrigin::rawValue() const
{
    switch (value) {
    case remote: return QStringLiteral("remote");
    case localCache: return QStringLiteral("localCache");
    case bundled: return QStringLiteral("bundled");
    }
    // Reached only by a value outside the three cases.
    return {};
}

// Compares with rawValue of each case, so both directions share one set of texts. The match is
// exact: "Remote" gives nothing. A new case must join this list too.
std::optional<PelkAICatalogOrigin> PelkAICatalogOrigin::fromRaw(QStringView text)
{
    for (const Case c : {remote, localCache, bundled}) {
        if (PelkAICatalogOrigin(c).rawValue() == text)
            return PelkAICatalogOrigin(c);
    }
    return std::nullopt;
}

// Inside the parentheses each name means the parameter, which hides the member of the same name.
PelkAIModelSyncMeta::PelkAIModelSyncMeta(std::optional<QString> etag, std::optional<QString> lastSyncedAt,
                                         std::optional<QString> lastCheckedAt, QString sourceUrl,
                                         std::optional<QString> catalogVersion, PelkAICatalogOrigin origin)
    : etag(std::move(etag)), lastSyncedAt(std::move(lastSyncedAt)), lastCheckedAt(std::move(lastCheckedAt)),
      sourceUrl(std::move(sourceUrl)), catalogVersion(std::move(catalogVersion)), origin(origin)
{
}

PelkAIModelSyncMeta::PelkAIModelSyncMeta(QString sourceUrl, PelkAICatalogOrigin origin)
    : sourceUrl(std::move(sourceUrl)), origin(origin)
{
}

QString PelkAIModelSyncMeta::timeText(const QDateTime &instant)
{
    return IsoDate::format(instant);
}

std::optional<QDateTime> PelkAIModelSyncMeta::parseTime(const QString &text)
{
    return IsoDate::parse(text);
}

// Only the address and the origin are required; the other four members match the setOptional calls
// in toJson.
PelkAIModelSyncMeta PelkAIModelSyncMeta::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkAIModelSyncMeta meta;
    meta.etag = o.optionalString("etag");
    meta.lastSyncedAt = o.optionalString("lastSyncedAt");
    meta.lastCheckedAt = o.optionalString("lastCheckedAt");
    meta.sourceUrl = o.requireString("sourceUrl");
    meta.catalogVersion = o.optionalString("catalogVersion");
    meta.origin = o.requireEnumeration<PelkAICatalogOrigin>("origin", "PelkAICatalogOrigin");
    return meta;
}

std::optional<PelkAIModelSyncMeta> PelkAIModelSyncMeta::decode(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) { return fromJson(root); });
}

Json::Node PelkAIModelSyncMeta::toJson() const
{
    Json::Node node = Json::Node::object(6);
    node.setOptional("etag", etag);
    node.setOptional("lastSyncedAt", lastSyncedAt);
    node.setOptional("lastCheckedAt", lastCheckedAt);
    node.set("sourceUrl", sourceUrl);
    node.setOptional("catalogVersion", catalogVersion);
    node.set("origin", origin.rawValue());
    return node;
}

// Keys are sorted on writing, so the order of the set calls in toJson does not show in the file.
QByteArray PelkAIModelSyncMeta::encoded() const
{
    return Json::writeBytes(toJson(), Json::prettySorted());
}
