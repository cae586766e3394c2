#pragma once
// Shows one suite emblem in QML: the renderer's image for `size` points at
// scale 2 (one bitmap serves every screen), scaled smoothly into a size x size
// square centred in the item. As a template it is a silhouette in `color`.

#include "PelkAppIdentity.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PelkAppEmblem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The identity's raw value ("pelktask"); an unknown one shows nothing.
    Q_PROPERTY(QString app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(qreal size READ emblemSize WRITE setEmblemSize NOTIFY sizeChanged)
    Q_PROPERTY(bool asTemplate READ asTemplate WRITE setAsTemplate NOTIFY asTemplateChanged)
    // The template tint.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit PelkAppEmblem(QQuickItem *parent = nullptr);

    QString app() const { return m_app; }
    void setApp(const QString &app);
    qreal emblemSize() const { return m_size; }
    void setEmblemSize(qreal size);
    bool asTemplate() const { return m_asTemplate; }
    void setAsTemplate(bool asTemplate);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The picture paint() draws: the emblem image, tinted when a template;
    // null for an unknown app.
    QImage displayImage() const;
    // Where it goes in item coordinates.
    QRectF targetRect() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void appChanged();
    void sizeChanged();
    void asTemplateChanged();
    void colorChanged();

private:
    void refresh();

    QString m_app;
    std::optional<PelkAppIdentity> m_identity;
    qreal m_size = 32;
    bool m_asTemplate = false;
    QColor m_color = Qt::white;
    QImage m_display;
};
