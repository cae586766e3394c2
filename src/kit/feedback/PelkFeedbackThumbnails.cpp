#include "PelkFeedbackThumbnails.h"

#include "PelkFeedbackThumbnailResponse.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QRunnable>
#include <QThreadPool>

namespace {

struct Registry {
    QMutex lock;
    QHash<QString, QByteArray> bytes;
    static Registry &shared()
    {
        static Registry registry;
        return registry;
    }
};

const QSize defaultThumbnailSize(224, 136);

} // namespace

PelkFeedbackThumbnails *PelkFeedbackThumbnails::create(QQmlEngine *engine, QJSEngine *)
{
    if (engine)
        install(*engine);
    return new PelkFeedbackThumbnails;
}

void PelkFeedbackThumbnails::install(QQmlEngine &engine)
{
    if (!engine.imageProvider(QLatin1String(providerId)))
        engine.addImageProvider(QLatin1String(providerId), new PelkFeedbackThumbnailProvider);
}

QString PelkFeedbackThumbnails::source(const QString &id)
{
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
    if (full.isValid() && target.isValid() && full.width() > target.width() && full.height() > target.height())
        reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

QQuickImageResponse *PelkFeedbackThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : defaultThumbnailSize;
    return new PelkFeedbackThumbnailResponse(PelkFeedbackThumbnails::bytes(id), target);
}
