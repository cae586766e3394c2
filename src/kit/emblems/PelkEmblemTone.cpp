/*
 * Derives a glyph's paints from two stored colours, mostly by putting a new alpha on one of them.
 * isWhiteGlass sets the strength of soft and stroke, and decides whether details come back as
 * erasing paints or as colours. Paints are built anew on each call, so they follow the colours the
 * tone holds at that moment.
 */
#include "PelkEmblemTone.h"

#include <algorithm>

namespace {

// The alpha is replaced, not multiplied: mid is white at 0.46 whatever the
// primary's own alpha. A colour that cannot take an alpha stays as it is.
QColor withAlpha(QColor color, qreal alpha)
{
    if (color.isValid())
        color.setAlphaF(float(alpha));
    return color;
}

} // namespace

const PelkEmblemTone &PelkEmblemTone::whiteGlass()
{
    static const PelkEmblemTone tone{QColor::fromRgbF(1, 1, 1, 0.98f), QColor::fromRgbF(1, 1, 1, 0.72f), true};
    return tone;
}

PelkEmblemTone PelkEmblemTone::flatLight(const QColor &primary, const QColor &accent)
{
    return {primary, accent, false};
}

QColor PelkEmblemTone::pageColor()
{
    return QColor(238, 241, 247);
}

PelkFlatPaint PelkEmblemTone::primary() const
{
    return PelkFlatPaint::ofColor(primaryColor);
}

PelkFlatPaint PelkEmblemTone::accent() const
{
    return PelkFlatPaint::ofColor(accentColor);
}

PelkFlatPaint PelkEmblemTone::mid() const
{
    return primaryAlpha(0.46);
}

PelkFlatPaint PelkEmblemTone::soft() const
{
    return primaryAlpha(isWhiteGlass ? 0.16 : 0.11);
}

PelkFlatPaint PelkEmblemTone::stroke() const
{
    return primaryAlpha(isWhiteGlass ? 0.42 : 0.28);
}

PelkFlatPaint PelkEmblemTone::primaryAlpha(qreal alpha) const
{
    return PelkFlatPaint::ofColor(withAlpha(primaryColor, alpha));
}

PelkFlatPaint PelkEmblemTone::accentAlpha(qreal alpha) const
{
    return PelkFlatPaint::ofColor(withAlpha(accentColor, alpha));
}

PelkFlatPaint PelkEmblemTone::cutout(qreal alpha) const
{
    if (isWhiteGlass)
        return PelkFlatPaint::ofCutout(std::min(std::max(alpha * 1.15, 0.55), 1.0));
    return PelkFlatPaint::ofColor(withAlpha(pageColor(), alpha));
}

PelkFlatPaint PelkEmblemTone::onPrimaryAccent() const
{
    // On a light page the accent keeps its own alpha here, unlike the paints that replace it.
    return isWhiteGlass ? PelkFlatPaint::ofCutout(0.86) : accent();
}
