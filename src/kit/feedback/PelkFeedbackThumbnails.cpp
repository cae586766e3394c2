/*
 * Keeps attachment bytes in one process-wide table and serves them to QML as rounded thumbnails. A
 * caller registers bytes under an id and shows the URL from source(); the provider then looks that
 * id up and starts a response that decodes, scales and crops the picture. Bytes are fetched when
 * the request arrives, so they must be registered before the URL is shown.
 */
#include "PelkFeedbackThumbnails.h"

#include "PelkFeedbackThumbnailResponse.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QRunnable>
#include <QThreadPool>

namespace {

// Locked because registration and the engine's image requests can come from different threads.
struct Registry {
    QMutex lock;
    QHash<QString, QByteArray> bytes;
    static Registry &shared()
    {
        static Registry registry;
        return registry;
    }
};

// Twice the frame, so the picture stays sharp on a doubled screen.
const QSize defaultThumbnailSize(2 * PelkFeedbackThumbnails::frameWidth, 2 * PelkFeedbackThumbnails::frameHeight);

} // namespace

PelkFeedbackThumbnails *PelkFeedbackThumbnails::create(QQmlEngine *engine, QJSEngine *)
{
    if (engine)
        install(*engine);
    return new PelkFeedbackThumbnails;
}

void PelkFeedbackThumbnails::install(QQmlEngine &engine)
{
    // Both create() and the host call this, so the check keeps one provider per engine. The engine
    // takes ownership of the new one.
    if (!engine.imageProvider(QLatin1String(providerId)))
        engine.addImageProvider(QLatin1String(providerId), new PelkFeedbackThumbnailProvider);
}

void PelkFeedbackThumbnailHost::classBegin()
{
    if (QQmlEngine *engine = qmlEngine(this))
        PelkFeedbackThumbnails::install(*engine);
}

QString PelkFeedbackThumbnails::source(const QString &id)
{
    // The id goes in unescaped, so it must hold no characters that are special in a URL, or the
    // lookup would miss.
    return u"image://" + QLatin1String(providerId) + u'/' + id;
}

void PelkFeedbackThumbnails::registerBytes(const QString &id, const QByteArray &bytes)
{
    Registry &r = Registry::shared();
    QMutexLocker locker(&r.lock);
    r.bytes.insert(id, bytes);
}

void PelkFeedbackThumbnails::unregisterBytes(const QString &id)
{
    Registry &r = Registry::shared();
    QMutexLocker locker(&r.lock);
    r.bytes.remove(id);
}

QByteArray PelkFeedbackThumbnails::bytes(const QString &id)
{
    Registry &r = Registry::shared();
    QMutexLocker locker(&r.lock);
    // The copy shares its data, so a decode under way outlives unregisterBytes(). An unknown id
    // gives empty bytes, which end as a null image.
    return r.bytes.value(id);
}

bool PelkFeedbackThumbnails::canDecode(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid();
}

QImage PelkFeedbackThumbnails::decodeCovering(const QByteArray &bytes, const QSize &target)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    // Shrinks only when both sides exceed the target: 1920 x 1080 for 224 x 136 is read at 241 x
    // 136. Smaller pictures are read as they are.
    if (full.isValid() && target.isValid() && full.width() > target.width() && full.height() > target.height())
        reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

QImage PelkFeedbackThumbnails::roundedThumbnail(const QByteArray &bytes, const QSize &target, qreal radius)
{
    const QImage decoded = decodeCovering(bytes, target);
    if (decoded.isNull() || target.isEmpty())
        return {};
    // Small pictures are scaled up to fill the frame too.
    const QSize covering = decoded.size().scaled(target, Qt::KeepAspectRatioByExpanding);
    // A picture already shrunk while reading matches here and is not resampled again.
    const QImage scaled = covering == decoded.size()
                              ? decoded
                              : decoded.scaled(covering, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), radius, radius);
    painter.setClipPath(frame);
    // Centres the crop: 241 x 136 for a 224 x 136 target starts at x = 8, y = 0.
    const QPoint middle((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2);
    painter.drawImage(QPoint(0, 0), scaled, QRect(middle, target));
    painter.end();
    return out;
}

QQuickImageResponse *PelkFeedbackThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    // A request with one side zero, such as 300 x 0, counts as empty and gets the default 224 x
    // 136, whose radius below becomes 8 * 224 / 112 = 16.
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : defaultThumbnailSize;
    // The corners follow the frame's, at the scale the picture is asked for.
    const qreal radius = PelkFeedbackThumbnails::frameRadius * target.width() / PelkFeedbackThumbnails::frameWidth;
    return new PelkFeedbackThumbnailResponse(PelkFeedbackThumbnails::bytes(id), target, radius);
}
