/*
 * Supplies the fixed colours of the interface and derives variants of given colours for hover,
 * press and fading. Apart from white, black, clear and focusRing, the colour getters build their
 * value on the first call and return copies of it afterwards. The invokable helpers keep no state,
 * and catalogue gathers thirteen of the tokens into a list of name and colour for QML.
 */
#include "design/PelkGlassTokens.h"

#include "design/PelkProductPalette.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The surface, border and text tokens are white at different strengths, so they take on the tint
// of whatever lies beneath them.
QColor whiteAt(double opacity)
{
    return pelkColor(0xFFFFFF, opacity);
}
} // namespace

// Function-local statics: built once, thread-safe, shared afterwards.
QColor PelkGlassTokens::surface1() { static const QColor c = whiteAt(0.06); return c; }
// The surfaces rise from 0.06 through 0.10 to 0.16, so a higher number stands out more from a dark
// ground.
QColor PelkGlassTokens::surface2() { static const QColor c = whiteAt(0.10); return c; }
QColor PelkGlassTokens::surface3() { static const QColor c = whiteAt(0.16); return c; }
QColor PelkGlassTokens::borderSubtle() { static const QColor c = whiteAt(0.14); return c; }
QColor PelkGlassTokens::borderStrong() { static const QColor c = whiteAt(0.28); return c; }
QColor PelkGlassTokens::textPrimary() { static const QColor c = whiteAt(0.96); return c; }
QColor PelkGlassTokens::textSecondary() { static const QColor c = whiteAt(0.72); return c; }
QColor PelkGlassTokens::textMuted() { static const QColor c = whiteAt(0.50); return c; }
QColor PelkGlassTokens::success() { static const QColor c = pelkColor(0x3EE6A8); return c; }
QColor PelkGlassTokens::warning() { static const QColor c = pelkColor(0xFFB84D); return c; }
QColor PelkGlassTokens::danger() { static const QColor c = pelkColor(0xFF647C); return c; }
QColor PelkGlassTokens::accentViolet() { static const QColor c = pelkColor(0xA98BFF); return c; }
QColor PelkGlassTokens::accentCyan() { static const QColor c = pelkColor(0x38E8FF); return c; }

QColor PelkGlassTokens::white() { return pelkColor(0xFFFFFF); }
QColor PelkGlassTokens::black() { return pelkColor(0x000000); }
// Qt::transparent is black with alpha 0, so giving it a higher alpha through faded yields black,
// not white.
QColor PelkGlassTokens::clear() { return QColor(Qt::transparent); }
QColor PelkGlassTokens::signal() { static const QColor c = pelkColor(0x38F2B8); return c; }
// Bound to the accent: a change of accentCyan changes the ring with it.
QColor PelkGlassTokens::focusRing() { return accentCyan(); }
QColor PelkGlassTokens::dropGlow() { static const QColor c = pelkColor(0x10B981); return c; }
QColor PelkGlassTokens::popupSurface() { static const QColor c = pelkColor(0x1D2230); return c; }
// fromRgba reads 0xAARRGGBB, with the alpha in the top byte, while pelkColor takes the opacity as
// a separate argument. 0xF2 is 242 of 255, about 95 percent.
QColor PelkGlassTokens::menuSurface() { static const QColor c = QColor::fromRgba(0xF2121A26); return c; }
QColor PelkGlassTokens::moveMenuSurface() { static const QColor c = QColor::fromRgba(0xF2141C28); return c; }
QColor PelkGlassTokens::tooltipSurface() { static const QColor c = QColor::fromRgba(0xE6121A26); return c; }
QColor PelkGlassTokens::helpTipSurface() { static const QColor c = QColor::fromRgbF(0.04f, 0.06f, 0.11f, 0.94f); return c; }
QColor PelkGlassTokens::walletSurface() { static const QColor c = pelkColor(0x121528, 0.97); return c; }
QColor PelkGlassTokens::focusCardTop() { static const QColor c = pelkColor(0x156256, 0.92); return c; }
QColor PelkGlassTokens::focusCardBottom() { static const QColor c = pelkColor(0x0B2124, 0.95); return c; }
QColor PelkGlassTokens::companionTop() { static const QColor c = pelkColor(0x1D4E89, 0.95); return c; }
QColor PelkGlassTokens::companionBottom() { static const QColor c = pelkColor(0x0D1C38, 0.97); return c; }

QColor PelkGlassTokens::faded(const QColor &color, double opacity) const
{
    // Out of range or NaN, as pelkColor reads it: a binding mid-animation must not warn.
    QColor out = color;
    // NaN is tested first because std::clamp would hand it through unchanged. An opacity of 1.2
    // becomes 1.0 and -0.1 becomes 0.
    out.setAlphaF(float(std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0)));
    return out;
}

QColor PelkGlassTokens::highlightFill(bool highlighted) const
{
    return highlighted ? surface3() : clear();
}

QColor PelkGlassTokens::pressedFill(const QColor &accent) const
{
    // Divides the HSV value by 1.18, so a value of 200 drops to about 169; hue and alpha stay.
    return accent.darker(118);
}

QColor PelkGlassTokens::hoveredFill(const QColor &accent) const
{
    // Multiplies the HSV value by 1.06. A colour already at full value, such as accentViolet with
    // its blue at 0xFF, loses saturation instead and so still turns lighter.
    return accent.lighter(106);
}

QColor PelkGlassTokens::hex(quint32 rgb, double opacity) const
{
    return pelkColor(rgb, opacity);
}

QVariantList PelkGlassTokens::catalogue()
{
    // The rows are written by hand: a new token appears in the catalogue only once it is added
    // here, under the same name as its property.
    const std::pair<const char *, QColor> rows[] = {
        {"surface1", surface1()},         {"surface2", surface2()},         {"surface3", surface3()},
        {"borderSubtle", borderSubtle()}, {"borderStrong", borderStrong()}, {"textPrimary", textPrimary()},
        {"textSecondary", textSecondary()}, {"textMuted", textMuted()},     {"success", success()},
        {"warning", warning()},           {"danger", danger()},             {"accentViolet", accentViolet()},
        {"accentCyan", accentCyan()},
    };
    QVariantList out;
    for (const auto &[name, color] : rows)
        out.append(QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("color"), color}});
    return out;
}
