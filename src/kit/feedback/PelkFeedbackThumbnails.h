#pragma once
// Thumbnails of feedback attachments for QML. Attachments are registered by
// id while a composer shows them; the image provider decodes them on a pool
// thread straight at the size asked for (QImageReader::setScaledSize), so a
// 5 MB screenshot never decodes at full size on the UI thread.
//
// Referencing the singleton from QML installs the provider on that engine.

#include <QByteArray>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class PelkFeedbackThumbnails : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr const char providerId[] = "pelkfeedback";

    static PelkFeedbackThumbnails *create(QQmlEngine *engine, QJSEngine *);
    static void install(QQmlEngine &engine);

    // "image://pelkfeedback/<id>"
    Q_INVOKABLE static QString source(const QString &id);

    static void registerBytes(const QString &id, const QByteArray &bytes);
    static void unregisterBytes(const QString &id);
    static QByteArray bytes(const QString &id);
    // True when the bytes look like a picture Qt can read (the header, not a full decode).
    static bool canDecode(const QByteArray &bytes);
    // Decoded so that it covers `target` (keeping its aspect); null when it does not decode.
    static QImage decodeCovering(const QByteArray &bytes, const QSize &target);
};

class PelkFeedbackThumbnailProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
