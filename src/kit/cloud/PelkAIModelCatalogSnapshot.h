#pragma once
// The catalogue state as one value, for hosts that want it whole.

#include "PelkAIDiscoveredLocalModel.h"
#include "PelkAIModelCatalogDocument.h"
#include "PelkAIModelSyncMeta.h"

#include <QList>

struct PelkAIModelCatalogSnapshot {
    PelkAIModelCatalogDocument document;
    PelkAIModelSyncMeta meta;
    QList<PelkAIDiscoveredLocalModel> discoveredLocalModels;

    bool operator==(const PelkAIModelCatalogSnapshot &) const = default;
};
