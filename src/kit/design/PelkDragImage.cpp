#include "PelkDragImage.h"

#include "desktop/PelkX11WindowHints.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>

#include <atomic>

namespace {

// Drawn images by id; the provider may be asked from a loader thread.
QMutex storeLock;
// Callers hold storeLock for as long as they use the returned reference.
QHash<QString, QImage> &store()
{
    static QHash<QString, QImage> images;
    return images;
}

// Serials are unique in the process, so two objects cannot produce the same id: the second image
// of object 3 is stored as "3-2".
std::atomic<quint64> nextSerial{1};

class DragImageProvider final : public QQuickImageProvider {
public:
    DragImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        const QImage image = PelkDragImage::stored(id);
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

PelkDragImage::PelkDragImage(QObject *parent) : QObject(parent), m_serial(nextSerial++) {}

PelkDragImage::~PelkDragImage()
{
    forget();
}

void PelkDragImage::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
}

double PelkDragImage::opacityFor(bool translucencyShown)
{
    return translucencyShown ? translucentOpacity : 1.0;
}

bool PelkDragImage::translucencyShown()
{
    return !PelkX11WindowHints::isAvailable() || PelkX11WindowHints::hasCompositor();
}

QImage PelkDragImage::compose(const QImage &windowPixels, qreal cornerRadius, double opacity)
{
    QImage result(windowPixels.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(windowPixels.devicePixelRatio());
    result.fill(Qt::transparent);
    const QRectF bounds(QPointF(0, 0), windowPixels.deviceIndependentSize());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    painter.setOpacity(opacity);
    painter.drawImage(bounds, windowPixels);
    return result;
}

QImage PelkDragImage::stored(const QString &id)
{
    QMutexLocker lock(&storeLock);
    // An unknown id yields a null image. The result is a shared copy, so it stays valid after the
    // lock is released and the entry is removed.
    return store().value(id);
}

void PelkDragImage::refresh()
{
    QQuickWindow *window = m_source ? m_source->window() : nullptr;
    if (!window || m_source->width() <= 0 || m_source->height() <= 0)
        return;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        engine = qmlEngine(m_source);
    // The engine takes ownership of the provider, and one per engine serves all drag images.
    if (engine && !engine->imageProvider(providerName()))
        engine->addImageProvider(providerName(), new DragImageProvider);
    // The window as it shows now: an item grabbed alone comes without the
    // ground below its glass (transparent or black, by renderer).
    const QImage shot = window->grabWindow();
    if (shot.isNull())
        return;
    const qreal ratio = shot.devicePixelRatio();
    const QRectF area = m_source->mapRectToScene(QRectF(0, 0, m_source->width(), m_source->height()));
    // Scales logical units to grabbed pixels and rounds outwards: at ratio 1.5 an item at x 10.5,
    // 21 wide, spans 15.75 to 47.25 and is cut from 15 to 48. The intersection drops what lies
    // outside the window.
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect().intersected(shot.rect());
    if (pixels.isEmpty())
        return;
    QImage crop = shot.copy(pixels);
    crop.setDevicePixelRatio(ratio);
    // An item without a radius property gives 0, hence square corners.
    const qreal radius = m_source->property("radius").toReal();
    publish(compose(crop, radius, opacityFor(translucencyShown())));
}

void PelkDragImage::publish(const QImage &image)
{
    // Must come before m_storedId is overwritten, or the previous image could no longer be found
    // and would stay in the store.
    forget();
    // A new name for every image: the engine caches images by their address.
    m_storedId = QStringLiteral("%1-%2").arg(m_serial).arg(++m_generation);
    {
        // Held for the insert only: a handler of urlChanged may load the image at once, which
        // takes this lock again.
        QMutexLocker lock(&storeLock);
        store().insert(m_storedId, image);
    }
    m_url = QUrl(QStringLiteral("image://%1/%2").arg(providerName(), m_storedId));
    Q_EMIT urlChanged();
}

void PelkDragImage::forget()
{
    if (m_storedId.isEmpty())
        return;
    QMutexLocker lock(&storeLock);
    store().remove(m_storedId);
    m_storedId.clear();
}
