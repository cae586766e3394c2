/*
 * Builds paths in design units and paints them through m_painter, either in a colour or as an
 * eraser. Filling and stroking both go through applyPaint between a save and a restore, so the
 * pen, brush and erasing mode never leak into the next shape. The gap methods act only when
 * glass() holds; they erase the shape's own area as well as a margin round it, so they have to run
 * before the shape that is to stand in the gap.
 */
#include "PelkFlatCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void applyPaint(QPainter &painter, const PelkFlatPaint &paint, bool forStroke, qreal width)
{
    QColor colour = paint.color;
    if (paint.isCutout()) {
        // DestinationOut keeps the existing ink times one minus the source alpha, so the black
        // below never shows and only its alpha counts: 0.86 leaves 14 % of the ink.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        colour = QColor::fromRgbF(0, 0, 0, float(std::clamp(paint.alpha, 0.0, 1.0)));
    }
    if (forStroke) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
}

} // namespace

QPainterPath PelkFlatCanvas::path()
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath PelkFlatCanvas::roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath p = path();
    // The radius stops at half the shorter side: a 40 x 10 rectangle asked for 8 gets 5 and
    // becomes a capsule. Zero or less falls through to square corners.
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        p.addRoundedRect(rect, r, r);
    else
        p.addRect(rect);
    return p;
}

QPainterPath PelkFlatCanvas::ellipse(const QRectF &rect)
{
    QPainterPath p = path();
    p.addEllipse(rect);
    return p;
}

QPainterPath PelkFlatCanvas::polyline(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath p = path();
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            p.moveTo(point);
        else
            p.lineTo(point);
        first = false;
    }
    if (closed)
        p.closeSubpath();
    return p;
}

QPainterPath PelkFlatCanvas::arc(const QPointF &centre, qreal radius, qreal startAngle, qreal endAngle)
{
    constexpr qreal fullTurn = 2 * std::numbers::pi;
    // Through increasing angles: a smaller end angle wraps round once.
    qreal sweep = endAngle - startAngle;
    // From 1.5 pi to 0.5 pi the difference is -pi, which becomes a sweep of +pi. Equal angles
    // leave 0, not a full circle.
    if (sweep >= fullTurn)
        sweep = fullTurn;
    else if (sweep < 0)
        sweep = std::fmod(sweep, fullTurn) + (std::fmod(sweep, fullTurn) < 0 ? fullTurn : 0);
    // Qt measures degrees counter-clockwise on screen: both signs flip.
    const qreal startDegrees = -startAngle * 180 / std::numbers::pi;
    const qreal sweepDegrees = -sweep * 180 / std::numbers::pi;
    const QRectF box = disc(centre, radius);
    QPainterPath p = path();
    // Without this move arcTo would first draw a line from the path's current position to the
    // start of the arc.
    p.arcMoveTo(box, startDegrees);
    p.arcTo(box, startDegrees, sweepDegrees);
    return p;
}

QRectF PelkFlatCanvas::disc(const QPointF &centre, qreal radius)
{
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

QPointF PelkFlatCanvas::onCircle(const QPointF &centre, qreal radius, qreal angle)
{
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

QPainterPath PelkFlatCanvas::arrowHead(const QPointF &tip, qreal angle, qreal length, qreal halfWidth)
{
    const QPointF back = tip - QPointF(length * std::cos(angle), length * std::sin(angle));
    // The direction turned by a quarter, giving the two rear corners. With tip (50, 50), angle 0,
    // length 6 and half width 3 they are (44, 53) and (44, 47).
    const QPointF side(-std::sin(angle) * halfWidth, std::cos(angle) * halfWidth);
    return polyline({tip, back + side, back - side}, true);
}

QPainterPath PelkFlatCanvas::sparkle(const QPointF &centre, qreal radius)
{
    const qreal x = centre.x();
    const qreal y = centre.y();
    // Places the curves' control points close to the centre, which pulls the sides inward between
    // the four tips; a radius of 10 gives 1.6.
    const qreal k = radius * 0.16;
    QPainterPath p = path();
    p.moveTo(x, y - radius);
    p.quadTo(x + k, y - k, x + radius, y);
    p.quadTo(x + k, y + k, x, y + radius);
    p.quadTo(x - k, y + k, x - radius, y);
    p.quadTo(x - k, y - k, x, y - radius);
    p.closeSubpath();
    return p;
}

void PelkFlatCanvas::fill(const QPainterPath &shape, const PelkFlatPaint &paint)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    applyPaint(m_painter, paint, false, 0);
    // The rule is set on a copy because the caller's path may carry odd-even filling, which would
    // turn overlapping parts into holes.
    QPainterPath winding = shape;
    winding.setFillRule(Qt::WindingFill);
    m_painter.drawPath(winding);
    m_painter.restore();
}

void PelkFlatCanvas::stroke(const QPainterPath &shape, qreal width, const PelkFlatPaint &paint)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    applyPaint(m_painter, paint, true, width);
    m_painter.drawPath(shape);
    m_painter.restore();
}

void PelkFlatCanvas::gapRect(const QRectF &rect, qreal radius, qreal margin)
{
    // Growing the radius along with the rectangle keeps the gap equally wide round the corners:
    // radius 6 with margin 2 erases with radius 8.
    if (glass())
        fillRect(rect.adjusted(-margin, -margin, margin, margin), radius + margin, PelkFlatPaint::ofCutout(1));
}

void PelkFlatCanvas::gapEllipse(const QRectF &rect, qreal margin)
{
    if (glass())
        fillEllipse(rect.adjusted(-margin, -margin, margin, margin), PelkFlatPaint::ofCutout(1));
}

void PelkFlatCanvas::gapFill(const QPainterPath &shape, qreal margin)
{
    if (!glass())
        return;
    fill(shape, PelkFlatPaint::ofCutout(1));
    // A stroke is centred on the outline, so only half its width reaches outward: a margin of 2
    // needs a width of 4. The inner half covers ground the fill has already erased.
    stroke(shape, 2 * margin, PelkFlatPaint::ofCutout(1));
}

void PelkFlatCanvas::gapStroke(const QPainterPath &shape, qreal width, qreal margin)
{
    // The margin is added on both sides of the line: width 4 with margin 2 erases a band 8 wide.
    if (glass())
        stroke(shape, width + 2 * margin, PelkFlatPaint::ofCutout(1));
}
