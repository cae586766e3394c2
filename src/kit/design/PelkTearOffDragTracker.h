#pragma once
// The tear-out grip's gesture as a pure state machine: the grip feeds it the
// pointer (Qt global coordinates) and its window's frame, and reports what
// each step says, in order.

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

class PelkTearOffDragTracker {
public:
    // The pointer must be this far from the press before anything happens.
    static constexpr double dragThreshold = 8.0;
    // The window's frame grows by this much on every side before the pointer
    // counts as outside it.
    static constexpr double outsideSlack = 4.0;

    enum class Effect {
        pushCursor,    // closed hand on the override-cursor stack
        popCursor,     // the pushed cursor taken off again
        tornOut,       // tearOffStateChanged(true)
        returned,      // tearOffStateChanged(false)
        dropped,       // tearOffDropped(Step::point)
    };

    struct Step {
        QList<Effect> effects;
        QPointF point;  // for dropped
    };

    void press(QPointF pointer);
    // `hostFrame` empty: the grip is in no window, and the drag is ignored.
    Step drag(QPointF pointer, std::optional<QRectF> hostFrame);
    Step release(QPointF pointer);
    // Ends the gesture without a drop (grab lost, grip gone).
    Step cleanup();

    bool isTracking() const { return m_tracking; }
    bool isOutsideHost() const { return m_outside; }
    bool owesCursorPop() const { return m_pushedCursor; }

    static bool isOutside(QPointF pointer, const QRectF &hostFrame);

private:
    bool m_tracking = false;
    bool m_outside = false;
    bool m_pushedCursor = false;
    QPointF m_start;
};
