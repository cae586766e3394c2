#pragma once
// Measuring and placing of the wrapping flow layout, as pure functions over
// the children's ideal sizes. Measuring wraps as soon as a line would exceed
// the width; placing tolerates half a pixel of overhang first, so rounding
// never pushes the last item of a measured line onto the next one.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace PelkFlowGeometry {

// No width (nullopt) means unbounded: one line.
QSizeF measure(const QList<QSizeF> &sizes, std::optional<double> proposedWidth, double spacing, double lineSpacing);

// Top-left corner of each child, in order.
QList<QPointF> place(const QList<QSizeF> &sizes, const QRectF &bounds, double spacing, double lineSpacing);

} // namespace PelkFlowGeometry
