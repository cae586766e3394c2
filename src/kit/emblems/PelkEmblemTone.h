#pragma once
// The tone an emblem is drawn in: two colours and whether it is white glass
// (white shapes whose details are real holes) or flat light (solid colours on
// a light page, details painted in the page colour). Every paint a glyph uses
// is derived here, so one glyph's code draws both tones.

#include "PelkFlatPaint.h"

#include <QColor>

struct PelkEmblemTone {
    QColor primaryColor;
    QColor accentColor;
    bool isWhiteGlass = false;

    static const PelkEmblemTone &whiteGlass();
    static PelkEmblemTone flatLight(const QColor &primary, const QColor &accent);
    // The light page that flat-light details are painted in.
    static QColor pageColor();

    PelkFlatPaint primary() const;
    PelkFlatPaint accent() const;
    PelkFlatPaint mid() const;
    PelkFlatPaint soft() const;
    PelkFlatPaint stroke() const;
    PelkFlatPaint primaryAlpha(qreal alpha) const;
    PelkFlatPaint accentAlpha(qreal alpha) const;
    // A detail on a primary shape: a hole 15 % deeper than asked (0.55 to 1)
    // in white glass, the page colour at that alpha in flat light.
    PelkFlatPaint cutout(qreal alpha) const;
    // An accent detail on a primary shape: a deep hole in glass, the accent
    // colour on a light page.
    PelkFlatPaint onPrimaryAccent() const;
};
