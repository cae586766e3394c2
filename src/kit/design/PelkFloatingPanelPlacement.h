#pragma once
// Where a transient floating panel appears. Pure functions in Qt global
// coordinates (logical pixels, y down).

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace PelkFloatingPanelPlacement {

// The panel sits 40 above the centre of the available area, but its bottom
// stays at least 24 above the area's bottom edge.
QPointF centeredOrigin(const QRectF &availableGeometry, QSizeF size);

// The panel's bottom-left corner on the anchor's.
QPointF anchoredOrigin(const QRectF &anchor, QSizeF size);

struct Screen {
    QRectF geometry;
    QRectF availableGeometry;
};

// The screen under the pointer, else the primary one, else the first. None
// when there are no screens.
std::optional<Screen> targetScreen(const QList<Screen> &screens, QPointF pointer, int primaryIndex);

} // namespace PelkFloatingPanelPlacement
