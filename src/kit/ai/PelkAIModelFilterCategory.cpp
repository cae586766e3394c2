/*
 * Ties each filter category to its raw key and its English and Turkish titles through one static
 * table. Lookups by category index the table directly, while parsing and listing walk it from the
 * top, so the row order is both the index and the listed order.
 */
#include "ai/PelkAIModelFilterCategory.h"

#include "localization/PelkLocalizationStore.h"

namespace {
struct CategoryRow {
    PelkAIModelFilterCategory::Case value;
    const char *raw;
    const char *en;
    const char *tr;
};
// Rows must stand in the order of the Case enum, because the value itself is the index: local is 3
// and has to find the fourth row.
constexpr CategoryRow categories[] = {
    {PelkAIModelFilterCategory::all, "all", "All", "Tümü"},
    {PelkAIModelFilterCategory::quespoOn, "quespoOn", "QuespoOn", "QuespoOn"},
    {PelkAIModelFilterCategory::cloud, "cloud", "Cloud", "Bulut"},
    {PelkAIModelFilterCategory::local, "local", "Local", "Yerel"},
    {PelkAIModelFilterCategory::installed, "installed", "Installed", "Yüklü"},
    {PelkAIModelFilterCategory::reasoning, "reasoning", "Reasoning", "Akıl Yürütme"},
    {PelkAIModelFilterCategory::vision, "vision", "Vision", "Görsel"},
};
} // namespace

QString PelkAIModelFilterCategory::rawValue() const
{
    return QString::fromLatin1(categories[value].raw);
}

QString PelkAIModelFilterCategory::title(PelkLanguage language) const
{
    // The suite's own name is never translated.
    if (value == quespoOn)
        return QStringLiteral("QuespoOn");
    return pelkText(QString::fromUtf8(categories[value].en), QString::fromUtf8(categories[value].tr), language);
}

// The match is exact and case-sensitive; text that fits no row gives nothing.
std::optional<PelkAIModelFilterCategory> PelkAIModelFilterCategory::fromRaw(QStringView raw)
{
    for (const CategoryRow &row : categories)
        if (raw == QLatin1String(row.raw))
            return PelkAIModelFilterCategory(row.value);
    return std::nullopt;
}

QList<PelkAIModelFilterCategory> PelkAIModelFilterCategory::allCases()
{
    QList<PelkAIModelFilterCategory> list;
    for (const CategoryRow &row : categories)
        list.append(row.value);
    return list;
}
