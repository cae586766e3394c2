#pragma once
// The paint of one emblem shape: a colour in normal blending, or a cut-out
// that erases a fraction of what the glyph drew beneath it.

#include <QColor>

struct PelkFlatPaint {
    enum class Kind : quint8 { color, cutout };

    Kind kind = Kind::color;
    QColor color;     // the colour of a colour paint
    qreal alpha = 0;  // the depth of a cut-out: covered pixels lose this fraction of their opacity

    static PelkFlatPaint ofColor(const QColor &color) { return {Kind::color, color, 0}; }
    static PelkFlatPaint ofCutout(qreal alpha) { return {Kind::cutout, QColor(), alpha}; }

    bool isCutout() const { return kind == Kind::cutout; }
    friend bool operator==(const PelkFlatPaint &a, const PelkFlatPaint &b)
    {
        return a.kind == b.kind && (a.kind == Kind::cutout ? a.alpha == b.alpha : a.color == b.color);
    }
};
