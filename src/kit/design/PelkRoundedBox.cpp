#include "design/PelkRoundedBox.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void PelkRoundedBoxBorder::setWidth(qreal width)
{
    width = std::max<qreal>(0, width);
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    Q_EMIT changed();
}

void PelkRoundedBoxBorder::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
}

PelkRoundedBox::PelkRoundedBox(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    connect(&m_border, &PelkRoundedBoxBorder::changed, this, &PelkRoundedBox::changed);
}

void PelkRoundedBox::changed()
{
    // A box with nothing to show (a highlight waiting for its drag, say) keeps
    // no image: one that spans a long list would cost its whole height.
    setFlag(ItemHasContents, m_color.alpha() != 0 || (m_border.color().alpha() != 0 && m_border.width() > 0));
    update();
}

void PelkRoundedBox::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    changed();
}

void PelkRoundedBox::setRadius(qreal radius)
{
    radius = std::max<qreal>(0, radius);
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void PelkRoundedBox::paintBox(QPainter &painter, QSizeF size, qreal radius, const QColor &fill, qreal borderWidth,
                              const QColor &borderColor)
{
    if (size.isEmpty())
        return;
    const qreal shortest = std::min(size.width(), size.height());
    const qreal outerRadius = std::min(radius, shortest / 2);
    // As a Rectangle: the border lies inside the box, a transparent one is none.
    const qreal border = borderColor.alpha() == 0 ? 0 : std::min(borderWidth, shortest / 2);
    const QRectF outer(QPointF(0, 0), size);
    const QRectF inner = outer.adjusted(border, border, -border, -border);
    const qreal innerRadius = std::max<qreal>(0, outerRadius - border);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Source, not SourceOver: an edge pixel the border and the fill share is
    // mixed between the two by coverage, never the fill blended over the
    // border, and a transparent fill leaves the border a ring.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QPainterPath path;
    if (border > 0) {
        path.addRoundedRect(outer, outerRadius, outerRadius);
        painter.fillPath(path, borderColor);
        path.clear();
    }
    if (!inner.isEmpty()) {
        path.addRoundedRect(inner, innerRadius, innerRadius);
        painter.fillPath(path, fill);
    }
    painter.restore();
}

void PelkRoundedBox::paint(QPainter *painter)
{
    paintBox(*painter, size(), m_radius, m_color, m_border.width(), m_border.color());
}
