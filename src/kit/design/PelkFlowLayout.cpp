/*
 * Keeps a wrapping layout up to date by requesting a polish whenever spacing, size or children
 * change, and does all the work in updatePolish. That pass measures the visible children,
 * publishes the implicit size and then places them. Several changes before the next polish
 * therefore cost one layout pass.
 */
#include "design/PelkFlowLayout.h"

#include "design/PelkFlowGeometry.h"

PelkFlowLayout::PelkFlowLayout(QQuickItem *parent) : QQuickItem(parent) {}

void PelkFlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void PelkFlowLayout::setLineSpacing(qreal lineSpacing)
{
    if (qFuzzyCompare(lineSpacing, m_lineSpacing))
        return;
    m_lineSpacing = lineSpacing;
    Q_EMIT lineSpacingChanged();
    polish();
}

QList<QQuickItem *> PelkFlowLayout::laidOutChildren() const
{
    QList<QQuickItem *> out;
    // isVisible is also false when a parent is hidden, so a hidden layout measures as empty; the
    // children's visibleChanged asks for a new pass once it is shown.
    for (QQuickItem *child : childItems())
        if (child->isVisible())
            out.append(child);
    return out;
}

void PelkFlowLayout::watch(QQuickItem *child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void PelkFlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Without this, a child moved to another parent would go on polishing this layout.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void PelkFlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A change of position alone leaves the wrapping as it is.
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void PelkFlowLayout::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

void PelkFlowLayout::updatePolish()
{
    const QList<QQuickItem *> children = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem *child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));

    // Measured without a width, so the implicit width stays that of one line and does not depend
    // on how the lines wrap now.
    setImplicitWidth(PelkFlowGeometry::measure(sizes, std::nullopt, m_spacing, m_lineSpacing).width());
    // A width of 0 counts as none; taken literally, it would put nearly every child on a line of
    // its own.
    const std::optional<double> proposed = width() > 0 ? std::optional<double>(width()) : std::nullopt;
    setImplicitHeight(PelkFlowGeometry::measure(sizes, proposed, m_spacing, m_lineSpacing).height());

    const QRectF bounds(0, 0, width() > 0 ? width() : implicitWidth(), height());
    const QList<QPointF> origins = PelkFlowGeometry::place(sizes, bounds, m_spacing, m_lineSpacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(origins[i]);
        // The implicit size replaces whatever width or height the child had, so a child is sized
        // through its implicit size.
        children[i]->setSize(sizes[i]);
    }
}
