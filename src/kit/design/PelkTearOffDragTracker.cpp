/*
 * Turns press, drag and release positions into an ordered list of effects, using flags for a
 * running gesture, a pointer outside the window and a pushed cursor. A press has to come first,
 * since drag and release return an empty step without it. Drags flip the outside flag, and cleanup
 * undoes whatever the flags still owe.
 */
#include "PelkTearOffDragTracker.h"

#include <cmath>

using Effect = PelkTearOffDragTracker::Effect;

bool PelkTearOffDragTracker::isOutside(QPointF pointer, const QRectF &hostFrame)
{
    // A frame spanning x 0 to 100 accepts x from -4 up to, but not including, 104.
    const QRectF grown = hostFrame.adjusted(-outsideSlack, -outsideSlack, outsideSlack, outsideSlack);
    // Half-open, like a point-in-rectangle test: the far edges lie outside.
    return !(pointer.x() >= grown.left() && pointer.x() < grown.right() && pointer.y() >= grown.top()
             && pointer.y() < grown.bottom());
}

void PelkTearOffDragTracker::press(QPointF pointer)
{
    m_tracking = true;
    m_outside = false;
    m_start = pointer;
}

PelkTearOffDragTracker::Step PelkTearOffDragTracker::drag(QPointF pointer, std::optional<QRectF> hostFrame)
{
    Step step;
    if (!m_tracking || !hostFrame)
        return step;
    const QPointF delta = pointer - m_start;
    // Measured afresh each time: a pointer back near the press keeps the state.
    if (std::hypot(delta.x(), delta.y()) < dragThreshold)
        return step;
    // Pushed on the first drag past the threshold; the flag then holds until cleanup, so one push
    // is matched by one pop.
    if (!m_pushedCursor) {
        step.effects << Effect::pushCursor;
        m_pushedCursor = true;
    }
    const bool outside = isOutside(pointer, *hostFrame);
    if (outside != m_outside) {
        m_outside = outside;
        step.effects << (outside ? Effect::tornOut : Effect::returned);
    }
    return step;
}

PelkTearOffDragTracker::Step PelkTearOffDragTracker::release(QPointF pointer)
{
    if (!m_tracking)
        return {};
    // Saved first because cleanup clears it. A release outside yields returned, popCursor,
    // dropped, in that order.
    const bool wasOutside = m_outside;
    Step step = cleanup();
    if (wasOutside) {
        step.effects << Effect::dropped;
        step.point = pointer;
    }
    return step;
}

PelkTearOffDragTracker::Step PelkTearOffDragTracker::cleanup()
{
    Step step;
    m_tracking = false;
    if (m_outside) {
        m_outside = false;
        step.effects << Effect::returned;
    }
    if (m_pushedCursor) {
        m_pushedCursor = false;
        step.effects << Effect::popCursor;
    }
    return step;
}
