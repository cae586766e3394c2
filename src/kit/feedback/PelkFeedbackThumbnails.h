#pragma once
// Thumbnails of feedback attachments for QML. Attachments are registered by
// id while a composer shows them; the image provider decodes them on a pool
// thread straight at the size asked for (QImageReader::setScaledSize), so a
// 5 MB screenshot never decodes at full size on the UI thread.
//
// A view showing thumbnails places a PelkFeedbackThumbnailHost, which installs
// the provider on its engine.

#include <QByteArray>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class PelkFeedbackThumbnails : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int frameWidth READ frameWidthPoints CONSTANT)
    Q_PROPERTY(int frameHeight READ frameHeightPoints CONSTANT)
public:
    static constexpr const char providerId[] = "pelkfeedback";

    static PelkFeedbackThumbnails *create(QQmlEngine *engine, QJSEngine *);
    static void install(QQmlEngine &engine);

    // "image://pelkfeedback/<id>"
    static QString source(const QString &id);

    static void registerBytes(const QString &id, const QByteArray &bytes);
    static void unregisterBytes(const QString &id);
    static QByteArray bytes(const QString &id);
    // True when the bytes look like a picture Qt can read (the header, not a full decode).
    static bool canDecode(const QByteArray &bytes);
    // Decoded so that it covers `target` (keeping its aspect); null when it does not decode.
    static QImage decodeCovering(const QByteArray &bytes, const QSize &target);
    // The tile picture: `target` exactly, the middle of the image scaled to
    // cover it, with transparent corners rounded at `radius` (the software
    // renderer has no clipping to rounded shapes); null when it does not decode.
    static QImage roundedThumbnail(const QByteArray &bytes, const QSize &target, qreal radius);

    // A tile's picture frame and corner radius, in points.
    static constexpr int frameWidth = 112;
    static constexpr int frameHeight = 68;
    static constexpr qreal frameRadius = 8;
    static int frameWidthPoints() { return frameWidth; }
    static int frameHeightPoints() { return frameHeight; }
};

// Placed in a view that shows thumbnails: installs the provider on the view's
// engine as the view is created, before any image asks for a thumbnail.
class PelkFeedbackThumbnailHost : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit PelkFeedbackThumbnailHost(QObject *parent = nullptr) : QObject(parent) {}
    void classBegin() override;
    void componentComplete() override {}
};

class PelkFeedbackThumbnailProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
