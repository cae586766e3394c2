#include "PelkPopupPlacement.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

QRectF PelkPopupPlacement::placeWithin(const QRectF &anchor, const QSizeF &natural, const QSizeF &window,
                                       Alignment alignment)
{
    const double width = std::clamp(natural.width(), 0.0, std::max(0.0, window.width() - 2 * windowMargin));
    const double left = alignment == AlignRight ? anchor.right() - width : anchor.left();
    const double x = std::clamp(left, windowMargin, std::max(windowMargin, window.width() - windowMargin - width));

    const double wanted = std::max(0.0, natural.height());
    const double belowTop = anchor.bottom() + gap;
    const double roomBelow = std::max(0.0, window.height() - windowMargin - belowTop);
    const double roomAbove = std::max(0.0, anchor.top() - gap - windowMargin);
    double y = belowTop;
    double height = wanted;
    if (wanted > roomBelow) {
        if (wanted <= roomAbove) {
            y = anchor.top() - gap - wanted;
        } else if (roomAbove > roomBelow) {
            height = roomAbove;
            y = windowMargin;
        } else {
            height = roomBelow;
        }
    }
    return QRectF(x - anchor.left(), y - anchor.top(), width, height);
}

QRectF PelkPopupPlacement::place(QQuickItem *anchor, double naturalWidth, double naturalHeight, int alignment,
                                 bool visible) const
{
    Q_UNUSED(visible)
    if (!anchor)
        return {};
    const QSizeF natural(naturalWidth, naturalHeight);
    QQuickWindow *window = anchor->window();
    if (!window || window->width() <= 0 || window->height() <= 0)
        return QRectF(QPointF(0, anchor->height() + gap), natural);
    const QRectF inWindow = anchor->mapRectToScene(QRectF(0, 0, anchor->width(), anchor->height()));
    return placeWithin(inWindow, natural, QSizeF(window->width(), window->height()),
                       alignment == AlignRight ? AlignRight : AlignLeft);
}
