/*
 * Gives kinds and execution styles their text and finds the style that belongs to a kind. Names
 * and styles expand from the same table as the enum, so one index means the same kind in all of
 * them.
 */
#include "PelkSuiteCommandKind.h"

#include "models/EnumText.h"

#include <iterator>

namespace {

using Style = PelkSuiteCommandExecutionStyle;
// The table's style column is written in these letters, so they must be declared before kStyles
// expands it.
constexpr Style::Case H = Style::headlessFeature;
constexpr Style::Case O = Style::overlayOrMiniUI;
constexpr Style::Case U = Style::openUI;

#define PELK_KIND_NAME(name, style) #name,
const char *const kNames[] = {PELK_SUITE_COMMAND_KINDS(PELK_KIND_NAME)};
#undef PELK_KIND_NAME
#define PELK_KIND_STYLE(name, style) style,
const Style::Case kStyles[] = {PELK_SUITE_COMMAND_KINDS(PELK_KIND_STYLE)};
#undef PELK_KIND_STYLE

// Indexed by the style's value, so the order must follow its Case enum: openUI is 2 and reads the
// third name.
const char *const kStyleNames[] = {"headlessFeature", "overlayOrMiniUI", "openUI"};

} // namespace

PELK_ENUM_RAW_IMPL(PelkSuiteCommandKind, kNames)

PelkSuiteCommandExecutionStyle PelkSuiteCommandKind::executionStyle() const
{
    return kStyles[value];
}

QString PelkSuiteCommandExecutionStyle::rawValue() const
{
    return QLatin1String(kStyleNames[value]);
}

std::optional<PelkSuiteCommandExecutionStyle> PelkSuiteCommandExecutionStyle::fromRaw(QStringView text)
{
    if (auto i = EnumText::indexOf(text, kStyleNames))
        return PelkSuiteCommandExecutionStyle(Case(*i));
    return std::nullopt;
}
