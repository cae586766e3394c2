#pragma once
// A dashed hairline around a rounded rectangle the size of the item, painted
// with QPainter. Qt Quick Shapes draw through a render node that the software
// renderer leaves out of window grabs (the offscreen screenshots), so the
// border is an ordinary painted texture that every renderer shows alike.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PelkDashedBorder : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY appearanceChanged)
    // Dash and gap lengths in units of the line width, as a pen takes them.
    Q_PROPERTY(QList<qreal> dashPattern READ dashPattern WRITE setDashPattern NOTIFY appearanceChanged)
public:
    explicit PelkDashedBorder(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    QList<qreal> dashPattern() const { return m_dashPattern; }
    void setDashPattern(const QList<qreal> &pattern);

    void paint(QPainter *painter) override;

    // The stroke's centre line: inset by half the line width so the whole
    // line stays inside `size`, corners no rounder than the shorter side allows.
    static QPainterPath outline(QSizeF size, qreal radius, qreal lineWidth);
    // The border alone on a transparent image of `size`.
    static QImage render(QSize size, qreal radius, qreal lineWidth, const QList<qreal> &dashPattern, const QColor &color);

Q_SIGNALS:
    void appearanceChanged();

private:
    void changed();

    QColor m_color = Qt::white;
    qreal m_radius = 9;
    qreal m_lineWidth = 1;
    QList<qreal> m_dashPattern{4, 3};
};
