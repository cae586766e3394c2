/*
 * Takes a snapshot of Qt's screens as plain rectangles and computes from it where panels, the
 * popover and the studio window go. The placement functions work from their arguments alone and
 * keep nothing between calls. Those that choose a screen by a point or by overlap fall back to the
 * primary one, then to a fixed rectangle. placedWindow() and fittedMinimum() choose through the
 * same helper, so equal arguments give both the same room.
 */
#include "TaskScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

TaskScreenLayout TaskScreenLayout::current()
{
    TaskScreenLayout layout;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        // Compared before the append below, so the current size is the index this screen is about
        // to get.
        if (screen == QGuiApplication::primaryScreen())
            layout.primary = int(layout.screens.size());
        // At a fractional scale (150 % of 1366 pixels is 910.67) Qt rounds
        // the logical size up: a window fitted to it ends a pixel past the
        // screen. The last, partial logical pixel is left out.
        QRectF available(screen->availableGeometry());
        const qreal ratio = screen->devicePixelRatio();
        if (ratio != std::floor(ratio))
            available.adjust(0, 0, -1, -1);
        layout.screens.append({QRectF(screen->geometry()), available});
    }
    return layout;
}

std::optional<PelkFloatingPanelPlacement::Screen> TaskScreenLayout::primaryScreen() const
{
    // The index may be -1, or past the end in a layout filled in by hand; both fall through to the
    // first screen.
    if (primary >= 0 && primary < screens.size())
        return screens.at(primary);
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

namespace TaskPanelPlacement {

namespace {

constexpr double onScreenSlack = 120;
constexpr double timerGap = 12;
constexpr double aboveTimerGap = 14;
constexpr double edgeMargin = 12;
constexpr double cornerMargin = 26;
constexpr double cornerTop = 166;
constexpr double overlapGrowth = 4;

QRectF grown(const QRectF &rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

// QRectF::contains leaves out nothing on the far edges, as a frame test should.
bool holds(const QRectF &rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top()
        && point.y() <= rect.bottom();
}

QRectF primaryAvailable(const TaskScreenLayout &layout)
{
    const auto screen = layout.primaryScreen();
    return screen ? screen->availableGeometry : fallbackScreen;
}

} // namespace

std::optional<QPointF> quickCaptureOrigin(const TaskScreenLayout &layout, QSizeF size)
{
    const auto screen = layout.primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRectF available = screen->availableGeometry;
    // In an available area 1920 wide starting at 0, a panel 620 wide gets x = 960 - 310 = 650.
    return QPointF(available.left() + available.width() / 2 - size.width() / 2, available.top() + 120);
}

bool isPointVisibleOnAnyScreen(const TaskScreenLayout &layout, QPointF point)
{
    return std::any_of(layout.screens.begin(), layout.screens.end(),
                       [&](const auto &screen) { return holds(grown(screen.geometry, onScreenSlack), point); });
}

QPointF miniPanelSnapOrigin(const TaskScreenLayout &layout, std::optional<QPointF> timer, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    if (timer && isPointVisibleOnAnyScreen(layout, *timer)) {
        QRectF visible = primaryAvailable(layout);
        // The grown frames of neighbouring screens overlap, so near a shared edge the first screen
        // in the list is taken.
        for (const auto &screen : layout.screens) {
            if (holds(grown(screen.geometry, onScreenSlack), *timer)) {
                visible = screen.availableGeometry;
                break;
            }
        }
        const double right = visible.left() + visible.width();
        const double bottom = visible.top() + visible.height();
        double x = std::max(timer->x(), visible.left() + edgeMargin);
        // Applied after the left limit, so the right margin wins where the area is too narrow for
        // both.
        x = std::min(x, right - w - edgeMargin);
        // A timer at y 100 puts the panel at 100 + 122 + 12 = 234. With the area ending at 900, a
        // panel 200 high under a timer at 700 would reach 1034, past 888, and goes to 700 - 14 -
        // 200 = 486 instead.
        double y = timer->y() + focusTimerSize.height() + timerGap;
        if (y + h > bottom - edgeMargin)
            y = timer->y() - aboveTimerGap - h;
        y = std::max(y, visible.top() + edgeMargin);
        return {x, y};
    }
    const QRectF visible = primaryAvailable(layout);
    const double right = visible.left() + visible.width();
    const double bottom = visible.top() + visible.height();
    // On a low area the panel moves up to keep the bottom margin: 350 high from 0 with a panel of
    // 200 gives 350 - 26 - 200 = 124 rather than 166.
    return {right - w - cornerMargin, std::min(visible.top() + cornerTop, bottom - cornerMargin - h)};
}

bool overlapsFocusTimer(QPointF origin, QSizeF size, QPointF timer)
{
    // Touching edges do not count as an overlap. The snap gaps of 12 and 14 exceed the growth of
    // 4, so a snapped panel is clear of the timer unless the screen's limits pushed it back.
    return QRectF(origin, size).intersects(grown(QRectF(timer, focusTimerSize), overlapGrowth));
}

QPointF undockPointAbove(const QRectF &panelFrame)
{
    return {panelFrame.left() + panelFrame.width() / 2, panelFrame.top() - 73};
}

QPointF popoverOrigin(const TaskScreenLayout &layout, const QRectF &iconGeometry, QPointF pointer, QSizeF size)
{
    const bool known = iconGeometry.isValid() && !iconGeometry.isEmpty();
    const QPointF anchor = known ? QPointF(iconGeometry.center().x(), iconGeometry.bottom()) : pointer;
    // An icon from y 876 to 900 gives 904 here; with the available area ending at 876, a popover
    // 430 high does not fit and opens at 876 - 4 - 430 = 442.
    QPointF origin(anchor.x() - size.width() / 2, anchor.y() + (known ? 4 : 0));
    QRectF visible = primaryAvailable(layout);
    for (const auto &screen : layout.screens) {
        // The far edges have to count as inside: an icon flush with the bottom of the screen has
        // its anchor exactly on that edge.
        if (holds(screen.geometry, anchor)) {
            visible = screen.availableGeometry;
            break;
        }
    }
    // A tray at the bottom of the screen: open above the icon instead.
    if (origin.y() + size.height() > visible.top() + visible.height())
        origin.setY((known ? iconGeometry.top() - 4 : anchor.y()) - size.height());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A popover wider than the area then starts at its left edge.
    origin.setX(std::clamp(origin.x(), visible.left(), std::max(visible.left(), visible.left() + visible.width() - size.width())));
    origin.setY(std::clamp(origin.y(), visible.top(), std::max(visible.top(), visible.top() + visible.height() - size.height())));
    return origin;
}

namespace {

// The client's room on the screen its frame (`client` grown by `frame`)
// overlaps most, the primary one when it overlaps none.
QRect roomFor(const TaskScreenLayout &layout, const QMargins &frame, const QRect &client)
{
    const QRect outer = client.marginsAdded(frame);
    QRectF area = primaryAvailable(layout);
    qint64 bestOverlap = 0;
    for (const auto &screen : layout.screens) {
        const QRect overlap = screen.geometry.toAlignedRect().intersected(outer);
        const qint64 size = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        // Strictly greater, so a screen without overlap never replaces the primary one, and of two
        // equal overlaps the first stays.
        if (size > bestOverlap) {
            bestOverlap = size;
            area = screen.availableGeometry;
        }
    }
    // Without the frame the room compares directly with client rectangles. It can come out zero or
    // negative on a tiny area, which the callers' lower bounds absorb.
    return area.toAlignedRect().marginsRemoved(frame);
}

} // namespace

QMargins roomyFrame(const QMargins &frame, qreal devicePixelRatio)
{
    if (frame.isNull() || devicePixelRatio == std::floor(devicePixelRatio))
        return frame;
    return frame + QMargins(1, 1, 1, 1);
}

QRect placedWindow(const TaskScreenLayout &layout, const QMargins &frame, const QRect &client, QSize minimum)
{
    const QRect room = roomFor(layout, frame, client);
    // The size is settled before the position, which depends on it. In a room from 0 to 1920, a
    // client 400 wide asking for x 1800 lands at 1520; one held at 2000 by its minimum would get
    // -80 and is put back to 0.
    const int width = std::max(std::min(client.width(), room.width()), minimum.width());
    const int height = std::max(std::min(client.height(), room.height()), minimum.height());
    // The far edges first, so that the near ones (the title bar) win.
    const int x = std::max(std::min(client.x(), room.x() + room.width() - width), room.x());
    const int y = std::max(std::min(client.y(), room.y() + room.height() - height), room.y());
    return {x, y, width, height};
}

QSize fittedMinimum(const TaskScreenLayout &layout, const QMargins &frame, const QRect &client, QSize designed)
{
    const QRect room = roomFor(layout, frame, client);
    // A room of 900 against a designed 1000 gives 900, a room of 1900 gives 1000, and one of zero
    // or less gives 1. The designed size has to be at least 1 each way for the clamp to be valid.
    return {std::clamp(room.width(), 1, designed.width()), std::clamp(room.height(), 1, designed.height())};
}

} // namespace TaskPanelPlacement
