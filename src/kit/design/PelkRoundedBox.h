#pragma once
// A rounded rectangle with an optional border, drawn as one antialiased
// shape: what a Rectangle with a radius is for in the design's controls and
// cards.
//
// Qt Quick's software renderer (the one the app draws with where there is no
// GPU) paints a rounded Rectangle as separate pieces: four corner images,
// border strips and fill bands, each snapped to device pixels on its own. At
// a fractional scale (125 %, 150 %, 175 %) neighbouring pieces round to
// different pixel rows, and the row between them stays unpainted: a dark
// hairline through the control or along a card's edge. Under that renderer
// the box paints its border and fill straight onto the window as one path,
// only where the frame is being redrawn: no seams whatever the scale, and no
// image of its own, so a card as tall as a list of thousands of rows costs
// nothing more than a button.
//
// On a GPU Qt's own Rectangle is drawn as one mesh and has no seams, so the
// box hands its looks to one it keeps as its bottom-most child.
//
// Written like a Rectangle (`color`, `radius`, `border.width`,
// `border.color`), so a view exchanges one for the other by its type's name.

#include <QBrush>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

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

class PelkRoundedBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(PelkRoundedBoxBorder *border READ border CONSTANT)
    // A QML Gradient, as a Rectangle takes it; it replaces the colour.
    Q_PROPERTY(QObject *gradient READ gradient WRITE setGradient NOTIFY gradientChanged)
public:
    explicit PelkRoundedBox(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    PelkRoundedBoxBorder *border() { return &m_border; }
    QObject *gradient() const { return m_gradient; }
    void setGradient(QObject *gradient);

    // What the box looks like, as the scene graph's thread takes it.
    struct Looks {
        QSizeF size;
        qreal radius = 0;
        QColor fill;
        // When not empty, the fill runs through these from the box's top to
        // its bottom (or left to right).
        QGradientStops stops;
        Qt::Orientation orientation = Qt::Vertical;
        qreal borderWidth = 0;
        QColor borderColor;
    };

    // Paints the box at the painter's origin, blended over what is there, in
    // the painter's own coordinates (logical pixels; the painter scales them
    // to the device).
    static void paintBox(QPainter &painter, const Looks &looks);

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();
    void gradientChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    void changed();
    void passToRectangle();
    void makeRectangle();
    Looks looks() const;

    QColor m_color = Qt::white;
    qreal m_radius = 0;
    PelkRoundedBoxBorder m_border;
    QPointer<QObject> m_gradient;
    // Known once the box is in a window: whether that window's renderer is
    // the software one.
    bool m_paintsItself = false;
    // The GPU's stand-in; none under the software renderer.
    QPointer<QQuickItem> m_rectangle;
};
