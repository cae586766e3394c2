#pragma once
// The one way an emblem shape reaches the painter. Every shape is painted in
// its own saved state (no paint, blend mode or pen leaks into the next one),
// antialiased, filled with the non-zero winding rule, stroked with round caps
// and joins. Coordinates are design units of the 100-unit square.

#include "PelkEmblemTone.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>
#include <numbers>

class PelkFlatCanvas {
public:
    PelkFlatCanvas(QPainter &painter, const PelkEmblemTone &tone) : m_painter(painter), m_tone(tone) {}

    const PelkEmblemTone &tone() const { return m_tone; }
    bool glass() const { return m_tone.isWhiteGlass; }
    QPainter &painter() { return m_painter; }

    // A path that fills with the non-zero winding rule (QPainterPath's own
    // default is odd-even, which would punch holes where parts overlap).
    static QPainterPath path();
    // The radius is limited to half the shorter side; none left gives a plain rectangle.
    static QPainterPath roundedRect(const QRectF &rect, qreal radius);
    static QPainterPath ellipse(const QRectF &rect);
    static QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false);
    // Angles in radians, 0 along +x, increasing clockwise on the y-down
    // screen; the arc runs through increasing angles from start to end.
    static QPainterPath arc(const QPointF &centre, qreal radius, qreal startAngle, qreal endAngle);
    static QRectF disc(const QPointF &centre, qreal radius);
    // The point at `angle` radians (same convention as arc) on a circle.
    static QPointF onCircle(const QPointF &centre, qreal radius, qreal angle);
    // A closed arrowhead whose tip points along `angle`.
    static QPainterPath arrowHead(const QPointF &tip, qreal angle, qreal length, qreal halfWidth);
    // A four-pointed spark with curved flanks.
    static QPainterPath sparkle(const QPointF &centre, qreal radius);

    void fill(const QPainterPath &shape, const PelkFlatPaint &paint);
    void stroke(const QPainterPath &shape, qreal width, const PelkFlatPaint &paint);

    void fillRect(const QRectF &rect, qreal radius, const PelkFlatPaint &paint) { fill(roundedRect(rect, radius), paint); }
    void fillEllipse(const QRectF &rect, const PelkFlatPaint &paint) { fill(ellipse(rect), paint); }
    void strokeRect(const QRectF &rect, qreal radius, qreal width, const PelkFlatPaint &paint)
    {
        stroke(roundedRect(rect, radius), width, paint);
    }
    void strokeEllipse(const QRectF &rect, qreal width, const PelkFlatPaint &paint) { stroke(ellipse(rect), width, paint); }
    void strokeLine(const QPointF &from, const QPointF &to, qreal width, const PelkFlatPaint &paint)
    {
        stroke(polyline({from, to}), width, paint);
    }
    void strokeArc(const QPointF &centre, qreal radius, qreal startAngle, qreal endAngle, qreal width,
                   const PelkFlatPaint &paint)
    {
        stroke(arc(centre, radius, startAngle, endAngle), width, paint);
    }

    // White glass only: clears a copy of a front shape grown by `margin` on
    // each side (corner radius grown with it) at full depth, so the front
    // shape stands apart from what lies beneath. Flat light draws no gaps.
    void gapRect(const QRectF &rect, qreal radius, qreal margin);
    void gapEllipse(const QRectF &rect, qreal margin);
    void gapStroke(const QPainterPath &shape, qreal width, qreal margin);
    void gapFill(const QPainterPath &shape, qreal margin);

    // Draws `body` with the origin moved to `pivot` and turned by `angle`
    // radians (clockwise on screen for positive angles).
    template <typename Body>
    void rotated(const QPointF &pivot, qreal angle, Body body)
    {
        m_painter.save();
        m_painter.translate(pivot);
        m_painter.rotate(angle * 180.0 / 3.14159265358979323846);
        body();
        m_painter.restore();
    }

private:
    QPainter &m_painter;
    const PelkEmblemTone &m_tone;
};

// The artwork's shorthand: pi, and a rectangle in design units.
namespace PelkFlatShorthand {
inline constexpr qreal pi = std::numbers::pi;
inline QRectF R(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, y, w, h);
}
} // namespace PelkFlatShorthand
