/*
 * Ties a pool job to an image response: the constructor starts the job, the job emits its picture,
 * and take stores that and tells the engine it may collect the result.
 */
#pragma once
// One asynchronous thumbnail: decoded on a pool thread, handed over with a
// queued signal, so a response the engine has already dropped is simply not
// told.

#include "PelkFeedbackThumbnails.h"

#include <QImage>
#include <QQuickImageResponse>
#include <QRunnable>
#include <QThreadPool>

// The pool deletes the job after run(), the QRunnable default, so nobody else may keep or delete
// it.
class PelkFeedbackThumbnailJob : public QObject, public QRunnable {
    Q_OBJECT
public:
    PelkFeedbackThumbnailJob(QByteArray bytes, QSize target, qreal radius)
        : m_bytes(std::move(bytes)), m_target(target), m_radius(radius)
    {
    }
    void run() override { Q_EMIT decoded(PelkFeedbackThumbnails::roundedThumbnail(m_bytes, m_target, m_radius)); }

Q_SIGNALS:
    void decoded(const QImage &image);

private:
    QByteArray m_bytes;
    QSize m_target;
    qreal m_radius;
};

class PelkFeedbackThumbnailResponse : public QQuickImageResponse {
    Q_OBJECT
public:
    PelkFeedbackThumbnailResponse(QByteArray bytes, QSize target, qreal radius)
    {
        auto *job = new PelkFeedbackThumbnailJob(std::move(bytes), target, radius);
        // Connected before the start, as the job may finish and be gone right after it. Queuing
        // runs take on the response's own thread, so m_image needs no lock.
        connect(job, &PelkFeedbackThumbnailJob::decoded, this, &PelkFeedbackThumbnailResponse::take, Qt::QueuedConnection);
        QThreadPool::globalInstance()->start(job);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_image.isNull() ? QStringLiteral("not an image") : QString(); }

private:
    void take(const QImage &image)
    {
        // Stored before finished(), which prompts the engine to read it.
        m_image = image;
        Q_EMIT finished();
    }

    QImage m_image;
};

