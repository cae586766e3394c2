#pragma once
// A model found installed on a local model server, matched where possible to
// a catalogue model.

#include "PelkAIModelSpec.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

struct PelkAIDiscoveredLocalModel {
    QString id;           // "ollama/<name>" or "lmstudio/<name>"
    QString providerId;   // "ollama" or "lmstudio"
    QString apiModelId;   // the server's own name for it
    QString displayName;
    std::optional<qint64> sizeBytes;
    std::optional<PelkAIModelSpec> catalogMatch;

    bool operator==(const PelkAIDiscoveredLocalModel &) const = default;
};

Q_DECLARE_METATYPE(PelkAIDiscoveredLocalModel)
Q_DECLARE_METATYPE(QList<PelkAIDiscoveredLocalModel>)
