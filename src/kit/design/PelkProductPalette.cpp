/*
 * Maps a palette case to its name and colours, and a name back to its case. Three constant tables
 * run in the order of the Case enum, and the accessors index them directly with the stored value,
 * which must therefore be a declared case. The hex table feeds the QColor results through
 * pelkColor(), while rgbStops() hands out decimals stored separately.
 */
#include "design/PelkProductPalette.h"

#include "models/EnumText.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// These strings are also the text and JSON form: once an entry is renamed, text written with the
// old name no longer matches.
const char *const kNames[] = {"deepViolet", "deepCrimson", "deepAmber", "deepEmerald", "deepCobalt",
                              "deepIndigo", "deepAbyss",   "deepCoral", "deepCyan"};

struct PaletteRow {
    quint32 accent;
    // From top left through the middle to bottom right, the order groundStops() relies on.
    quint32 ground[3];
};

constexpr PaletteRow kPalettes[] = {
    {0xA98BFF, {0x462A7D, 0x311F59, 0x1D133B}}, // deepViolet
    {0xFF6B9D, {0x7A2248, 0x4A1634, 0x240D1D}}, // deepCrimson
    {0xFFA95C, {0x783C1E, 0x4A2515, 0x24130C}}, // deepAmber
    {0x47E6C1, {0x156256, 0x103F3D, 0x0B2124}}, // deepEmerald
    {0x5CC4FF, {0x1D4E89, 0x16335E, 0x0D1C38}}, // deepCobalt
    {0x7CA4FF, {0x24347A, 0x182356, 0x0D1433}}, // deepIndigo
    {0x66D9EF, {0x1F4A5C, 0x153445, 0x0C1F2B}}, // deepAbyss
    {0xF472D0, {0x6E1F63, 0x471645, 0x240B26}}, // deepCoral
    {0x38E8FF, {0x0D5668, 0x0B3A4A, 0x07202B}}, // deepCyan
};

// Stored as published, not computed from the hex values.
constexpr PelkProductPalette::RGBStops kRGBStops[] = {
    {{{0.275, 0.165, 0.49}, {0.192, 0.122, 0.349}, {0.114, 0.075, 0.231}}},
    {{{0.478, 0.133, 0.282}, {0.29, 0.086, 0.204}, {0.141, 0.051, 0.114}}},
    {{{0.471, 0.235, 0.118}, {0.29, 0.145, 0.082}, {0.141, 0.075, 0.047}}},
    {{{0.082, 0.384, 0.337}, {0.063, 0.247, 0.239}, {0.043, 0.129, 0.141}}},
    {{{0.114, 0.306, 0.537}, {0.086, 0.2, 0.369}, {0.051, 0.11, 0.22}}},
    {{{0.141, 0.204, 0.478}, {0.094, 0.137, 0.337}, {0.051, 0.078, 0.2}}},
    {{{0.122, 0.29, 0.361}, {0.082, 0.204, 0.271}, {0.047, 0.122, 0.169}}},
    {{{0.431, 0.122, 0.388}, {0.278, 0.086, 0.271}, {0.141, 0.043, 0.149}}},
    {{{0.051, 0.337, 0.408}, {0.043, 0.227, 0.29}, {0.027, 0.125, 0.169}}},
};
// Only lengths are compared: a new case needs its row at the same position in all three tables as
// in the enum.
static_assert(std::size(kNames) == std::size(kPalettes) && std::size(kPalettes) == std::size(kRGBStops));
} // namespace

QColor pelkColor(quint32 hex, double opacity)
{
    // NaN is caught first because std::clamp would pass it through, its comparisons all being
    // false.
    const double alpha = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    // For example, 0x5CC4FF splits into 92, 196 and 255, giving about 0.361, 0.769 and 1.
    return QColor::fromRgbF(float(((hex >> 16) & 0xFF) / 255.0), float(((hex >> 8) & 0xFF) / 255.0),
                            float((hex & 0xFF) / 255.0), float(alpha));
}

QString PelkProductPalette::rawValue() const
{
    return QLatin1String(kNames[value]);
}

std::optional<PelkProductPalette> PelkProductPalette::fromRaw(QStringView text)
{
    if (auto i = EnumText::indexOf(text, kNames))
        return PelkProductPalette(Case(*i));
    return std::nullopt;
}

QList<PelkProductPalette> PelkProductPalette::allCases()
{
    QList<PelkProductPalette> out;
    for (int i = 0; i < int(std::size(kNames)); ++i)
        out.append(PelkProductPalette(Case(i)));
    return out;
}

quint32 PelkProductPalette::accentHex() const
{
    return kPalettes[value].accent;
}

std::array<quint32, 3> PelkProductPalette::groundHex() const
{
    const auto &g = kPalettes[value].ground;
    return {g[0], g[1], g[2]};
}

QColor PelkProductPalette::accentColor() const
{
    return pelkColor(accentHex());
}

PelkProductPalette::GroundStops PelkProductPalette::groundStops() const
{
    const auto &g = kPalettes[value].ground;
    return {pelkColor(g[0]), pelkColor(g[1]), pelkColor(g[2])};
}

const PelkProductPalette::RGBStops &PelkProductPalette::rgbStops() const
{
    // The table is static, so the reference stays valid for the whole run.
    return kRGBStops[value];
}

PelkProductPalette PelkProductPalette::fromJson(const Json::Value &value)
{
    return value.toEnum<PelkProductPalette>("PelkProductPalette");
}
