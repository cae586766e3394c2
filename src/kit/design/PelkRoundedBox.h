#pragma once
// A rounded rectangle with an optional border, drawn as one antialiased
// shape: what a Rectangle with a radius is for in the design's controls.
//
// Qt Quick's software renderer (the one the app draws with where there is no
// GPU) paints a rounded Rectangle as separate pieces: four corner images,
// border strips and fill bands, each snapped to device pixels on its own. At
// a fractional scale (125 %, 150 %, 175 %) neighbouring pieces round to
// different pixel rows, and the row between them stays unpainted: a dark
// hairline through the control. Here the border and the fill are painted
// into the item's own image in one pass, so there are no seams to fall
// between, whatever the scale and wherever the item lies.
//
// Written like a Rectangle (`color`, `radius`, `border.width`,
// `border.color`), so a view exchanges one for the other by its type's name.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PelkRoundedBoxBorder : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    using QObject::QObject;

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    void changed();

private:
    qreal m_width = 1;
    // As a Rectangle's: no border until a view gives it a colour.
    QColor m_color = Qt::transparent;
};

class PelkRoundedBox : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(PelkRoundedBoxBorder *border READ border CONSTANT)
public:
    explicit PelkRoundedBox(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    PelkRoundedBoxBorder *border() { return &m_border; }

    void paint(QPainter *painter) override;

    // Paints the box of `size` (logical pixels) at the painter's origin. The
    // painter's device must start transparent under the box: the border and
    // the fill replace what is there rather than blending over each other, so
    // a translucent fill never shows the border through it.
    static void paintBox(QPainter &painter, QSizeF size, qreal radius, const QColor &fill, qreal borderWidth,
                         const QColor &borderColor);

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();

private:
    void changed();

    QColor m_color = Qt::white;
    qreal m_radius = 0;
    PelkRoundedBoxBorder m_border;
};
