#pragma once
// The small square logo of headers: a suite application's emblem, the
// running application's emblem, or the suite's own mark. When the running
// application resolves to no suite identity, it shows the suite mark.

#include "emblems/PelkAppIdentity.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PelkAppEmblem;
class PelkSuiteMark;

class PelkBrandMark : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ markSize WRITE setMarkSize NOTIFY sizeChanged)
    Q_PROPERTY(Style style READ style WRITE setStyle NOTIFY styleChanged)
    // The identity's raw value, for the App style.
    Q_PROPERTY(QString app READ app WRITE setApp NOTIFY appChanged)
    // The emblem shown ("" when the suite mark is).
    Q_PROPERTY(QString emblemApp READ emblemApp NOTIFY emblemAppChanged)
public:
    enum Style { App, CurrentApp, QuespoSuite };
    Q_ENUM(Style)

    explicit PelkBrandMark(QQuickItem *parent = nullptr);

    qreal markSize() const { return m_size; }
    void setMarkSize(qreal size);
    Style style() const { return m_style; }
    void setStyle(Style style);
    QString app() const { return m_app; }
    void setApp(const QString &app);
    QString emblemApp() const { return m_emblemApp; }

    // Which emblem a style shows, as a raw identity value: the identity of
    // `app` (App), the running application's (CurrentApp), or none, which
    // means the suite mark. An App style whose raw value names no identity
    // shows the suite mark rather than an empty square.
    static QString emblemFor(Style style, const QString &app);
    static QString emblemFor(Style style, const QString &app, const std::optional<PelkAppIdentity> &running);

Q_SIGNALS:
    void sizeChanged();
    void styleChanged();
    void appChanged();
    void emblemAppChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void refresh();
    void layoutChildren();

    qreal m_size = 22;
    Style m_style = QuespoSuite;
    QString m_app;
    QString m_emblemApp;
    PelkSuiteMark *m_suiteMark = nullptr;
    PelkAppEmblem *m_emblem = nullptr;
};
