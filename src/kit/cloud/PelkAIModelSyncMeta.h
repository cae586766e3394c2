#pragma once
// The catalogue's synchronisation state, kept beside the cached catalogue as
// "sync-meta.json". Times are ISO 8601 texts in UTC with whole seconds and Z.

#include "PelkAICatalogOrigin.h"
#include "json/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

struct PelkAIModelSyncMeta {
    std::optional<QString> etag;
    std::optional<QString> lastSyncedAt;
    std::optional<QString> lastCheckedAt;
    QString sourceUrl;
    std::optional<QString> catalogVersion;
    PelkAICatalogOrigin origin = PelkAICatalogOrigin::bundled;

    PelkAIModelSyncMeta() = default;
    PelkAIModelSyncMeta(std::optional<QString> etag, std::optional<QString> lastSyncedAt,
                        std::optional<QString> lastCheckedAt, QString sourceUrl,
                        std::optional<QString> catalogVersion, PelkAICatalogOrigin origin);
    // A state with no tag, no times and no version.
    PelkAIModelSyncMeta(QString sourceUrl, PelkAICatalogOrigin origin);

    // The time text of an instant, and back (nothing for any other text).
    static QString timeText(const QDateTime &instant);
    static std::optional<QDateTime> parseTime(const QString &text);

    static PelkAIModelSyncMeta fromJson(const Json::Value &value);
    static std::optional<PelkAIModelSyncMeta> decode(const QByteArray &bytes);
    Json::Node toJson() const;
    // Pretty-printed with sorted keys: the file's form.
    QByteArray encoded() const;

    bool operator==(const PelkAIModelSyncMeta &) const = default;
};

Q_DECLARE_METATYPE(PelkAIModelSyncMeta)
