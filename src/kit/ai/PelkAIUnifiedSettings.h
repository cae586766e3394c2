#pragma once
// The AI settings card's rules as pure functions: which rows are the
// configured model, what a chosen row or provider writes into the host's
// configuration, the chips of a model row, the quick picks and the catalogue
// status line. The card's presenter calls these and nothing else decides.

#include "ai/PelkUnifiedModelRowItem.h"
#include "cloud/PelkAIConfig.h"
#include "cloud/PelkAIModelCatalogDocument.h"
#include "localization/PelkLanguage.h"

#include <QList>
#include <QString>

#include <optional>

namespace PelkAIUnifiedSettings {

// A chip's text and its tint: a PelkGlassTokens name, or "accent" for the
// host's accent colour.
struct Chip {
    QString text;
    QString tint;
    bool operator==(const Chip &) const = default;
};
inline constexpr char accentTint[] = "accent";

// The configuration's model, trimmed and lower-cased, against the row's API
// id, id and Ollama tag. The provider plays no part; an empty model selects
// nothing.
bool isRowSelected(const PelkUnifiedModelRowItem &row, const PelkAIConfig &config);
// The configuration that choosing `row` makes out of `config` (whose
// provider decides where a cloud row goes) with the catalogue's providers.
PelkAIConfig applyModelSelection(const PelkUnifiedModelRowItem &row, const PelkAIConfig &config,
                                 const PelkAIModelCatalogDocument &document);

struct ProviderChoice {
    PelkAIConfig config;
    PelkAIModelFilterCategory category;
};
// The provider's defaults (also when it is already chosen) and the filter
// that suits it.
ProviderChoice selectProvider(PelkAIProvider provider, bool hasDiscoveredLocalModels);

Chip costLabel(const PelkUnifiedModelRowItem &row, PelkLanguage language);
// "8+ GB RAM" tinted by the memory fit, else the installed size, else none.
std::optional<Chip> memoryChip(const PelkUnifiedModelRowItem &row);
std::optional<Chip> capabilityChip(const PelkUnifiedModelRowItem &row, PelkLanguage language);

enum class QuickPickKind { autoPick, fastAndEconomical, mostCapable, freeLocal };
struct QuickPick {
    QuickPickKind kind;
    PelkUnifiedModelRowItem row;
    QString title;
    QString badge;
    QString badgeTint;
    QString description;
};
// The tiles that found a row, in their fixed order.
QList<QuickPick> quickPicks(const QList<PelkUnifiedModelRowItem> &rows, PelkLanguage language);
// The badge of a model installed on this machine.
QString readyText(PelkLanguage language);
// The first selected row's name, else the configured model as written, else
// "QuespoOn Auto".
QString activeLabel(const QList<PelkUnifiedModelRowItem> &rows, const PelkAIConfig &config);

// "2026.03 · 42 models · 2 local installed".
QString statusLine(const QString &catalogVersion, qsizetype rowCount, qsizetype localInstalledCount,
                   PelkLanguage language);

} // namespace PelkAIUnifiedSettings
