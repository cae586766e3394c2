/*
 * Draws a rounded outline, dashed or solid, that stays wholly inside the item's bounds. The
 * setters store a value and call changed, which schedules a repaint; paint and render then share
 * strokeBorder, so an offscreen image follows the same rules as the item. The path itself comes
 * from outline, which insets it by half the line width.
 */
#include "design/PelkDashedBorder.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

void strokeBorder(QPainter &painter, QSizeF size, qreal radius, qreal lineWidth, const QList<qreal> &dashPattern,
                  const QColor &color)
{
    // Nothing is drawn when the line would fill the whole box, has no width or is fully
    // transparent.
    if (size.width() <= lineWidth || size.height() <= lineWidth || lineWidth <= 0 || color.alpha() == 0)
        return;
    // Flat caps keep each dash at its stated length; square or round ones would grow into the
    // gaps.
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // A pattern needs an even number of positive lengths; anything else draws solid.
    const bool usable = !dashPattern.isEmpty() && dashPattern.size() % 2 == 0
                        && std::all_of(dashPattern.begin(), dashPattern.end(), [](qreal v) { return v > 0; });
    // QPen counts dash lengths in line widths: {4, 3} with a line of 2 gives dashes of 8 and gaps
    // of 6. An odd list such as {4, 3, 2}, or one holding a zero, leaves the pen solid.
    if (usable)
        pen.setDashPattern(dashPattern);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(PelkDashedBorder::outline(size, radius, lineWidth));
}

} // namespace

PelkDashedBorder::PelkDashedBorder(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
}

void PelkDashedBorder::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    changed();
}

void PelkDashedBorder::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    // A negative radius is stored as 0, which gives square corners.
    m_radius = std::max<qreal>(0, radius);
    changed();
}

void PelkDashedBorder::setLineWidth(qreal width)
{
    if (qFuzzyCompare(width, m_lineWidth))
        return;
    m_lineWidth = std::max<qreal>(0, width);
    changed();
}

void PelkDashedBorder::setDashPattern(const QList<qreal> &pattern)
{
    if (pattern == m_dashPattern)
        return;
    m_dashPattern = pattern;
    changed();
}

// The setters share one signal, so a binding on any of these properties is evaluated again when
// another of them changes.
void PelkDashedBorder::changed()
{
    Q_EMIT appearanceChanged();
    update();
}

QPainterPath PelkDashedBorder::outline(QSizeF size, qreal radius, qreal lineWidth)
{
    const qreal half = lineWidth / 2;
    const QRectF rect(half, half, size.width() - lineWidth, size.height() - lineWidth);
    QPainterPath path;
    // This test must come before the clamp below, whose upper bound would otherwise be negative
    // and less than its lower one.
    if (rect.width() <= 0 || rect.height() <= 0)
        return path;
    // The radius is that of the stroke's outer edge, so the path, running half a line further in,
    // takes half a line less. For 100 × 40 with a line of 2, radius 12 gives 11, and radius 30 is
    // first cut to 20 and gives 19, a full pill.
    const qreal r = std::clamp(std::min({radius, size.width() / 2, size.height() / 2}) - half, qreal(0),
                               std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QImage PelkDashedBorder::render(QSize size, qreal radius, qreal lineWidth, const QList<qreal> &dashPattern,
                                const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before the border is drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    strokeBorder(painter, size, radius, lineWidth, dashPattern, color);
    return image;
}

void PelkDashedBorder::paint(QPainter *painter)
{
    strokeBorder(*painter, size(), m_radius, m_lineWidth, m_dashPattern, m_color);
}
