/*
 * Multiplies a colour's own alpha by a factor, so alpha 0.5 at 0.4 gives 0.2, clamped to
 * setAlphaF's valid range, and supplies fixed accents.
 */
#include "views/PelkViewColors.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"

namespace PelkViewColors {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor violet() { return PelkGlassTokens::accentViolet(); }
QColor rose() { return pelkColor(0xFF6B81); }
QColor cyan() { return PelkGlassTokens::accentCyan(); }
QColor mint() { return pelkColor(0x47E6C1); }

} // namespace PelkViewColors
