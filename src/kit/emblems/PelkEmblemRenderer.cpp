/*
 * Turns an app identity and a size into a bitmap and keeps the result for reuse. image() settles
 * the point and pixel sizes, looks its key up and, on a miss, calls renderBitmap, which sets up a
 * painter and hands it to drawFlatEmblem, where three glyph blocks are tried in turn. pngData
 * takes the same drawing path but leaves the cache alone. The mutex guards each use of the shared
 * images, while drawing itself holds no lock.
 */
#include "PelkEmblemRenderer.h"

#include "PelkEmblemArtworkMedia.h"
#include "PelkEmblemArtworkProductivity.h"
#include "PelkEmblemArtworkSystemNet.h"

#include <QBuffer>
#include <QCache>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

struct Cache {
    std::mutex mutex;
    // Even a lookup changes a QCache, because object() marks the entry as recently used, so reads
    // need the mutex as much as inserts do.
    QCache<QString, PelkEmblemImage> images{PelkEmblemRenderer::cacheLimit};
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

bool drawMedia(PelkAppIdentity identity, QPainter &painter, const PelkEmblemTone &tone)
{
    using I = PelkAppIdentity;
    namespace M = PelkEmblemArtworkMedia;
    switch (identity.value) {
    case I::pelkMusic: M::drawPelkMusic(painter, tone); return true;
    case I::pelkMixer: M::drawPelkMixer(painter, tone); return true;
    case I::pelkPhoto: M::drawPelkPhoto(painter, tone); return true;
    case I::pelkVideo: M::drawPelkVideo(painter, tone); return true;
    case I::pelkCast: M::drawPelkCast(painter, tone); return true;
    case I::pelkRadio: M::drawPelkRadio(painter, tone); return true;
    case I::pelkPodcast: M::drawPelkPodcast(painter, tone); return true;
    case I::pelkVoice: M::drawPelkVoice(painter, tone); return true;
    case I::pelkShot: M::drawPelkShot(painter, tone); return true;
    case I::pelkColor: M::drawPelkColor(painter, tone); return true;
    case I::pelkIcon: M::drawPelkIcon(painter, tone); return true;
    case I::pelkFont: M::drawPelkFont(painter, tone); return true;
    case I::pelkRecorder: M::drawPelkRecorder(painter, tone); return true;
    case I::pelkEQ: M::drawPelkEQ(painter, tone); return true;
    case I::pelkSubtitle: M::drawPelkSubtitle(painter, tone); return true;
    case I::pelkConvert: M::drawPelkConvert(painter, tone); return true;
    // The painter is untouched here, so the caller can go on to the next block.
    default: return false;
    }
}

} // namespace

namespace PelkEmblemRenderer {

bool drawFlatEmblem(PelkAppIdentity identity, QPainter &painter, const PelkEmblemTone &tone)
{
    if (PelkEmblemArtworkProductivity::draw(identity, painter, tone))
        return true;
    if (drawMedia(identity, painter, tone))
        return true;
    return PelkEmblemArtworkSystemNet::draw(identity, painter, tone);
}

qreal clampedPointSize(qreal pointSize)
{
    // Must come before the clamp: every comparison with NaN is false, so std::clamp would hand NaN
    // on to the integer conversion in pixelCount.
    if (std::isnan(pointSize))
        return 10;
    return std::clamp(pointSize, qreal(10), qreal(maxPixelSize));
}

int pixelCount(qreal pointSize, qreal scale)
{
    const qreal s = std::isnan(scale) ? 3 : std::clamp(scale, qreal(1), qreal(3));
    // 10 points at scale 1 give 10 pixels, raised to 16 below; 2000 points at scale 3 give 6000,
    // cut to 4096.
    const qreal pixels = std::round(clampedPointSize(pointSize) * s);
    return int(std::clamp(pixels, qreal(16), qreal(maxPixelSize)));
}

QString cacheKey(PelkAppIdentity identity, int pixels, bool asTemplate)
{
    return identity.rawValue() + u'_' + QString::number(pixels) + u'_'
        + (asTemplate ? QLatin1String("tpl") : QLatin1String("glass"));
}

QTransform designTransform(int pixelSize)
{
    // The calls act on a point in reverse order: centre to origin, scale, then origin to bitmap
    // middle. For n = 100 the scale is about 1.467, so design x 20 lands on 6 and x 80 on 94. Ink
    // outside roughly 15.9 to 84.1 falls off the bitmap.
    const qreal n = pixelSize;
    const qreal s = n * 0.88 / 60;
    QTransform t;
    t.translate(n * 0.5, n * 0.5);
    t.scale(s, s);
    t.translate(-50, -50);
    return t;
}

QImage renderBitmap(PelkAppIdentity identity, int pixelSize, const PelkEmblemTone &tone)
{
    if (pixelSize < 1 || pixelSize > maxPixelSize)
        return {};
    // The fresh transparent bitmap is the glyph's own layer: a cut-out erases
    // only ink the glyph itself drew.
    QImage bitmap(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return {};
    // A new QImage holds uninitialised memory, so it must be cleared before anything is blended
    // onto it.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(designTransform(pixelSize));
    // The answer is not used: an identity without a glyph yields a fully transparent bitmap, not a
    // null one.
    drawFlatEmblem(identity, painter, tone);
    painter.end();
    return bitmap;
}

PelkEmblemImage image(PelkAppIdentity identity, qreal pointSize, qreal scale, bool asTemplate)
{
    const qreal points = clampedPointSize(pointSize);
    const int pixels = pixelCount(pointSize, scale);
    const QString key = cacheKey(identity, pixels, asTemplate);
    Cache &shared = cache();
    {
        // The hit is copied out while the lock is held, since a later insert may evict and delete
        // the entry behind the pointer.
        std::lock_guard lock(shared.mutex);
        if (const PelkEmblemImage *hit = shared.images.object(key))
            return *hit;
    }
    // Drawn outside the lock: other threads' hits never wait for a drawing.
    PelkEmblemImage made;
    made.image = renderBitmap(identity, pixels);
    // The ratio comes from the final pixel count, not from the scale: 10 points at scale 1 become
    // 16 pixels with ratio 1.6, so the image still measures 10 points.
    made.image.setDevicePixelRatio(pixels / points);
    made.pointSize = points;
    made.isTemplate = asTemplate;
    std::lock_guard lock(shared.mutex);
    // Another thread may have made the same key meanwhile: the first one stays.
    if (const PelkEmblemImage *hit = shared.images.object(key))
        return *hit;
    // The cache owns this heap copy and deletes it on eviction. A cost of 1 makes the limit a
    // count of entries, whatever their size in bytes.
    shared.images.insert(key, new PelkEmblemImage(made), 1);
    return made;
}

QByteArray pngData(PelkAppIdentity identity, int pixelSize)
{
    const QImage bitmap = renderBitmap(identity, pixelSize);
    if (bitmap.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap.save(&buffer, "PNG"))
        return {};
    return bytes;
}

bool isCached(const QString &key)
{
    std::lock_guard lock(cache().mutex);
    return cache().images.contains(key);
}

int cachedCount()
{
    std::lock_guard lock(cache().mutex);
    return int(cache().images.count());
}

} // namespace PelkEmblemRenderer
