/*
 * Computes a panel's top-left corner, centred or on an anchor, and picks the screen to use.
 */
#include "PelkFloatingPanelPlacement.h"

#include <algorithm>

namespace PelkFloatingPanelPlacement {

QPointF centeredOrigin(const QRectF &availableGeometry, QSizeF size)
{
    const QPointF mid = availableGeometry.center();
    const double x = mid.x() - size.width() / 2;
    // The second bound wins only for a panel over 32 taller than the area. In an area from 0 to
    // 800, height 300 gives min(210, 476) = 210; height 900 gives min(-90, -124) = -124.
    const double y = std::min(mid.y() - size.height() / 2 - 40, availableGeometry.bottom() - 24 - size.height());
    return {x, y};
}

QPointF anchoredOrigin(const QRectF &anchor, QSizeF size)
{
    return {anchor.left(), anchor.bottom() - size.height()};
}

std::optional<Screen> targetScreen(const QList<Screen> &screens, QPointF pointer, int primaryIndex)
{
    for (const Screen &screen : screens) {
        const QRectF &g = screen.geometry;
        // Right and bottom edges are excluded, so a pointer on an edge shared by two screens
        // matches just one.
        if (pointer.x() >= g.left() && pointer.x() < g.right() && pointer.y() >= g.top() && pointer.y() < g.bottom())
            return screen;
    }
    if (primaryIndex >= 0 && primaryIndex < screens.size())
        return screens.at(primaryIndex);
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

} // namespace PelkFloatingPanelPlacement
