#pragma once
// Draws suite emblems. A glyph lives in a 100-unit design square; the
// renderer maps the square onto an n x n bitmap so that 60 units span 88 % of
// the edge around the centre (50, 50), always in the white-glass tone, and
// keeps the images in a process-wide cache of 256 entries keyed by raw value,
// pixel count and template flag.

#include "PelkAppIdentity.h"
#include "PelkEmblemImage.h"
#include "PelkEmblemTone.h"

#include <QByteArray>
#include <QString>
#include <QTransform>

class QPainter;

namespace PelkEmblemRenderer {

// Beyond this edge a single request would allocate gigabytes.
constexpr int maxPixelSize = 4096;
constexpr int cacheLimit = 256;

// Draws the identity's glyph; the painter's transform must already map the
// design square. Answers whether a glyph was drawn.
bool drawFlatEmblem(PelkAppIdentity identity, QPainter &painter, const PelkEmblemTone &tone);

// Points are at least 10 (NaN counts as 10, the limit caps huge ones), the
// scale lies in [1, 3] (NaN counts as 3), and the pixel count is points x
// scale rounded half away from zero, at least 16 and at most the limit.
qreal clampedPointSize(qreal pointSize);
int pixelCount(qreal pointSize, qreal scale);
// raw value "_" pixels "_" ("tpl" | "glass"), e.g. pelktask_64_glass.
QString cacheKey(PelkAppIdentity identity, int pixels, bool asTemplate);

// The cached emblem. A request with another point size but the same pixel
// count gets the image made first, with that request's point size: clients
// show it resized to their own frame.
PelkEmblemImage image(PelkAppIdentity identity, qreal pointSize, qreal scale, bool asTemplate);
// A freshly drawn bitmap of that edge as PNG, never cached; empty below one
// pixel or above the limit.
QByteArray pngData(PelkAppIdentity identity, int pixelSize);
// The map from the design square onto an n x n bitmap (y stays downward).
QTransform designTransform(int pixelSize);
// The transparent n x n bitmap the cache and the PNG are made from (always
// white glass); a null image outside 1 to the limit.
QImage renderBitmap(PelkAppIdentity identity, int pixelSize,
                    const PelkEmblemTone &tone = PelkEmblemTone::whiteGlass());

bool isCached(const QString &key);
int cachedCount();

} // namespace PelkEmblemRenderer
