#pragma once
// Builds the model picker's rows: the three gateway-managed models first,
// then models found on local servers without a catalogue entry, then every
// catalogue model, each provider-and-model key once (the first comer wins),
// sorted by priority and then by name in the language's collation.

#include "ai/PelkUnifiedModelRowItem.h"
#include "cloud/PelkAIDiscoveredLocalModel.h"
#include "cloud/PelkAIModelCatalogDocument.h"
#include "localization/PelkLanguage.h"

#include <QList>

namespace PelkUnifiedCatalogBuilder {

// The installed memory in GiB: MemTotal rounded up to whole GiB, since the
// kernel keeps some of the installed size for itself and the catalogue's
// memory figures speak of installed sizes.
double hostRamGB();
double hostRamGBFromBytes(qint64 memTotalBytes);

QList<PelkUnifiedModelRowItem> buildRows(const PelkAIModelCatalogDocument &document,
                                         const QList<PelkAIDiscoveredLocalModel> &discoveredLocal,
                                         PelkLanguage language, double hostRamGB);
// With this machine's memory.
QList<PelkUnifiedModelRowItem> buildRows(const PelkAIModelCatalogDocument &document,
                                         const QList<PelkAIDiscoveredLocalModel> &discoveredLocal,
                                         PelkLanguage language);

} // namespace PelkUnifiedCatalogBuilder
