#pragma once
// The image a drag shows under the pointer: the dragged item as the window
// shows it at the moment the drag starts, on the design's own ground (the
// window's pixels below the item's glass, not the item alone: the glass is
// translucent, and a drag window without a compositor shows translucent
// pixels over plain white, where white titles vanish). Outside the item's
// rounded corners the image is transparent.
//   PelkDragImage { id: dragImage; source: card }
//   Drag.imageSource: dragImage.url      // refresh() as the drag starts

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class PelkDragImage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    // The image for Drag.imageSource; empty until the first refresh.
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)

public:
    // Opacity of the image where the window system blends translucent
    // windows: the drop target shows faintly through, as under glass.
    static constexpr double translucentOpacity = 0.92;
    static QString providerName() { return QStringLiteral("pelkdragimage"); }

    explicit PelkDragImage(QObject *parent = nullptr);
    ~PelkDragImage() override;

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    QUrl url() const { return m_url; }

    // Reads the source from its window now; `url` names the new image.
    Q_INVOKABLE void refresh();

    // How opaque the image is: fully where the window system shows no
    // translucency (a 1-bit shape cuts the window there, and what is left
    // must cover the drag window's white ground).
    static double opacityFor(bool translucencyShown);
    // Whether the window system blends translucent windows with what lies
    // below: always off X11, on X11 only with a compositing manager.
    static bool translucencyShown();
    // The window's pixels of the item, cut to its rounded shape, at `opacity`.
    static QImage compose(const QImage &windowPixels, qreal cornerRadius, double opacity);

    // The image an address of this type names (the provider's store).
    static QImage stored(const QString &id);

Q_SIGNALS:
    void sourceChanged();
    void urlChanged();

private:
    void publish(const QImage &image);
    void forget();

    QPointer<QQuickItem> m_source;
    QUrl m_url;
    QString m_storedId;
    quint64 m_serial;
    quint64 m_generation = 0;
};
