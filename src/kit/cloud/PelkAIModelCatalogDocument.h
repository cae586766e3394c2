#pragma once
// The whole AI model catalogue: its header, providers and models, with the
// lookups the kit uses. Lists keep the file's order; every lookup scans in
// that order and the first match wins.

#include "PelkAIModelSpec.h"
#include "PelkAIProviderSpec.h"
#include "json/Json.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

struct PelkAIModelCatalogDocument {
    qint64 schemaVersion = 0;
    QString catalogVersion;
    QString updatedAt;
    qint64 ttlSeconds = 0;
    QString source;
    QList<PelkAIProviderSpec> providers;
    QList<PelkAIModelSpec> models;

    // Case-insensitive, untrimmed.
    std::optional<PelkAIProviderSpec> provider(const QString &id) const;
    // The query trimmed and lower-cased against each model's id, API model
    // id and aliases, lower-cased but not trimmed. Blank finds nothing.
    std::optional<PelkAIModelSpec> model(const QString &idOrAlias) const;
    // The catalogue's model filter (named apart from the `models` list).
    // Absent or empty texts do not filter. Provider and deployment compare
    // case-insensitively, `recommendedFor` exactly.
    QList<PelkAIModelSpec> modelsMatching(const std::optional<QString> &providerId = std::nullopt,
                                          const std::optional<QString> &deployment = std::nullopt,
                                          const std::optional<QString> &recommendedFor = std::nullopt,
                                          bool requiringToolCalling = false, bool requiringVision = false) const;

    // Every key required; one bad entry fails the whole document.
    static PelkAIModelCatalogDocument fromJson(const Json::Value &value);
    // Nothing for text that is not JSON or not a catalogue.
    static std::optional<PelkAIModelCatalogDocument> decode(const QByteArray &bytes);
    Json::Node toJson() const;

    bool operator==(const PelkAIModelCatalogDocument &) const = default;
};

Q_DECLARE_METATYPE(PelkAIModelCatalogDocument)
