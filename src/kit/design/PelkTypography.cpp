#include "design/PelkTypography.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
struct StyleRow {
    double points;
    PelkTypography::Weight weight;
};

// In the order of PelkTypography::Style.
constexpr StyleRow kStyles[] = {
    {26, PelkTypography::Regular}, // largeTitle
    {22, PelkTypography::Regular}, // title
    {17, PelkTypography::Regular}, // title2
    {15, PelkTypography::Regular}, // title3
    {13, PelkTypography::Bold},    // headline
    {13, PelkTypography::Regular}, // body
    {12, PelkTypography::Regular}, // callout
    {11, PelkTypography::Regular}, // subheadline
    {10, PelkTypography::Regular}, // footnote
    {10, PelkTypography::Regular}, // caption
    {10, PelkTypography::Regular}, // caption2
};
static_assert(std::size(kStyles) == PelkTypography::Caption2 + 1);
} // namespace

double PelkTypography::points(Style style)
{
    return kStyles[style].points;
}

PelkTypography::Weight PelkTypography::defaultWeight(Style style)
{
    return kStyles[style].weight;
}

int PelkTypography::pixelSize(double points)
{
    return std::max(1, int(std::floor(points + 0.5)));
}

QString PelkTypography::family(Design design)
{
    return design == Monospaced ? monospacedFamily() : textFamily();
}

QFont PelkTypography::sizedFont(double points, Weight weight, Design design)
{
    // An emoji (the pomodoro's tomato, or one in a title) is looked for in
    // the desktop's emoji font first. Without it, the toolkit asks
    // fontconfig about each of the system's fonts in turn the first time a
    // font size draws a character its typeface lacks: with a few hundred
    // fonts installed, a quarter of a second on the window's thread, at a
    // quick capture's Return among others. A plain symbol the typeface lacks
    // (the checklist's ☑) stays plain: the desktop's symbol font is asked
    // before the emoji font. A desktop without these fonts searches as before.
    QFont font;
    font.setFamilies({family(design), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Color Emoji")});
    font.setPixelSize(pixelSize(points));
    font.setWeight(QFont::Weight(weight == StyleDefault ? Regular : weight));
    if (design == Monospaced)
        font.setStyleHint(QFont::Monospace);
    return font;
}

QFont PelkTypography::styleFont(Style style, Weight weight, Design design)
{
    return sizedFont(points(style), weight == StyleDefault ? defaultWeight(style) : weight, design);
}
