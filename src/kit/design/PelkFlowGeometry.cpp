/*
 * Breaks a row of sizes into lines, once to find the total size and once to find positions; both
 * walks must keep the same wrapping rule, apart from the tolerance in placing.
 */
#include "design/PelkFlowGeometry.h"

#include <algorithm>
#include <limits>

namespace PelkFlowGeometry {

QSizeF measure(const QList<QSizeF> &sizes, std::optional<double> proposedWidth, double spacing, double lineSpacing)
{
    const double maxWidth = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    double x = 0;
    double finishedHeight = 0;
    double lineHeight = 0;
    double widest = 0;
    for (const QSizeF &size : sizes) {
        const double w = size.width();
        const double h = size.height();
        // An item wider than the limit stays on its line when it is the first. With widths of 50,
        // spacing 8 and limit 110, the second ends at 108 and fits; the third would end at 166 and
        // wraps.
        if (x > 0 && x + w > maxWidth) {
            finishedHeight += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        // Taken before the spacing is added, so the gap after a line's last item does not count.
        widest = std::max(widest, x + w);
        x += w + spacing;
        lineHeight = std::max(lineHeight, h);
    }
    return QSizeF(proposedWidth ? *proposedWidth : widest, finishedHeight + lineHeight);
}

QList<QPointF> place(const QList<QSizeF> &sizes, const QRectF &bounds, double spacing, double lineSpacing)
{
    QList<QPointF> out;
    out.reserve(sizes.size());
    double x = bounds.left();
    double y = bounds.top();
    double lineHeight = 0;
    for (const QSizeF &size : sizes) {
        const double w = size.width();
        if (x > bounds.left() && x + w > bounds.right() + 0.5) {
            y += lineHeight + lineSpacing;
            x = bounds.left();
            lineHeight = 0;
        }
        out.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, size.height());
        x += w + spacing;
    }
    return out;
}

} // namespace PelkFlowGeometry
