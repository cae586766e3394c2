#pragma once
// Reading emblem bitmaps in design units, for pixel probes.

#include "emblems/PelkEmblemRenderer.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace EmblemProbe {

// The pixel under a design point of an n x n emblem bitmap.
inline QColor at(const QImage &bitmap, qreal x, qreal y)
{
    const QPointF p = PelkEmblemRenderer::designTransform(bitmap.width()).map(QPointF(x, y));
    return bitmap.pixelColor(int(p.x()), int(p.y()));
}

// A glyph drawn over an existing surface (an opaque page, say), with the
// renderer's own mapping.
inline QImage drawnOver(QImage surface, PelkAppIdentity identity, const PelkEmblemTone &tone,
                        bool *drew = nullptr)
{
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(PelkEmblemRenderer::designTransform(surface.width()));
    const bool result = PelkEmblemRenderer::drawFlatEmblem(identity, painter, tone);
    painter.end();
    if (drew)
        *drew = result;
    return surface;
}

inline QImage transparentSquare(int n)
{
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The flat-light tone the tests and the overview sheet use: a deep cobalt
// body with an amber accent.
inline PelkEmblemTone flatCobalt()
{
    return PelkEmblemTone::flatLight(QColor(0x1D, 0x4E, 0x89), QColor(0xF2, 0x9F, 0x05));
}

} // namespace EmblemProbe
