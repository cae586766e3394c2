#pragma once
// The screens as the shell's panels see them, and where each panel goes. All
// geometry is in Qt global coordinates (logical pixels, origin at the top-left
// of the primary screen, y down); the placement rules are pure functions so
// they are checked on made-up screens.

#include "design/PelkFloatingPanelPlacement.h"

#include <QList>
#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>

struct TaskScreenLayout {
    QList<PelkFloatingPanelPlacement::Screen> screens;
    int primary = -1; // index into screens; -1 when none is primary

    // The screens Qt knows now.
    static TaskScreenLayout current();

    // The primary screen, else the first; nothing without screens.
    std::optional<PelkFloatingPanelPlacement::Screen> primaryScreen() const;
};

namespace TaskPanelPlacement {

// Used as the only screen when there is none at all.
inline const QRectF fallbackScreen{0, 0, 1440, 900};

// The sibling's floating timer.
inline constexpr QSizeF focusTimerSize{318, 122};

// The quick-capture panel: horizontally centred on the primary screen's
// available area, its top 120 below that area's top. Nothing without screens.
std::optional<QPointF> quickCaptureOrigin(const TaskScreenLayout &layout, QSizeF size);

// Whether some screen's frame, grown by 120 on every side, holds the point.
bool isPointVisibleOnAnyScreen(const TaskScreenLayout &layout, QPointF point);

// The mini panel just below the sibling's timer (top-left corner `timer`),
// or above it when it would not fit below; with no timer (or one off every
// screen) in the top-right corner of the primary screen.
QPointF miniPanelSnapOrigin(const TaskScreenLayout &layout, std::optional<QPointF> timer, QSizeF size);

// Whether the panel at `origin` would cover the timer (grown by 4).
bool overlapsFocusTimer(QPointF origin, QSizeF size, QPointF timer);

// Where the timer is sent when the user undocks it from the mini panel: 73
// above the panel's top centre.
QPointF undockPointAbove(const QRectF &panelFrame);

// Where a popover of `size` opens under a tray icon: its top centre below the
// icon's bottom centre, or at the pointer when the icon reports no geometry;
// kept inside the available area of the screen it lands on.
QPointF popoverOrigin(const TaskScreenLayout &layout, const QRectF &iconGeometry, QPointF pointer, QSizeF size);

// The window manager's frame around a window, as placement takes it. Qt
// hands the frame's margins rounded to logical pixels: at a fractional scale
// that may take up to half a logical pixel off a side, and a window moved in
// by such a margin has its frame's edge a device pixel past the screen (the
// studio's title bar at y = -1 at 175 %). A known frame is taken a logical
// pixel wider on each side there; at a whole scale, or unknown, as it is.
QMargins roomyFrame(const QMargins &frame, qreal devicePixelRatio);

// Where a window whose client area asks for `client` goes, as a client
// geometry: its outer frame (`client` grown by the window manager's `frame`)
// inside the available area of the screen that frame overlaps most (the
// primary one when it overlaps none: a monitor since unplugged), shrunk to
// fit but never below `minimum` (a client size), then moved in. What cannot
// fit at all gives way at the right and the bottom, never at the title bar.
QRect placedWindow(const TaskScreenLayout &layout, const QMargins &frame, const QRect &client, QSize minimum);

// The minimum client size a window keeps where `placedWindow` puts it: its
// `designed` minimum, or less where that screen's available area leaves less
// room inside the frame (a laptop at 125 % or with large fonts): a minimum
// larger than the screen would put the window's edge, and what lies there,
// out of reach.
QSize fittedMinimum(const TaskScreenLayout &layout, const QMargins &frame, const QRect &client, QSize designed);

} // namespace TaskPanelPlacement
