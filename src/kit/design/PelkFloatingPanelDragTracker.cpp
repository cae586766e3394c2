/*
 * Turns pointer presses, moves, releases and cancels into steps that say whether the event still
 * goes to the controls and which effects to carry out. A press stores where pointer and panel
 * were, and moves are merely forwarded until one has armed the tracker. Crossing the threshold
 * starts the drag; a release, a cancel or a fresh press ends it and pays back the pushed cursor.
 */
#include "PelkFloatingPanelDragTracker.h"

#include <cmath>

using Effect = PelkFloatingPanelDragTracker::Effect;

void PelkFloatingPanelDragTracker::popCursorIfOwed(Step &step)
{
    if (m_pushedCursor) {
        step.effects << Effect::popCursor;
        m_pushedCursor = false;
    }
}

PelkFloatingPanelDragTracker::Step PelkFloatingPanelDragTracker::press(QPointF pointer, QPointF panelOrigin,
                                                                       bool keepsMouse)
{
    Step step;
    // A press while a drag is still marked as running (its release never came)
    // starts afresh without a report; only the cursor debt is settled.
    m_tracking = false;
    m_dragging = false;
    popCursorIfOwed(step);
    if (keepsMouse)
        return step;
    m_tracking = true;
    m_startPointer = pointer;
    m_startOrigin = panelOrigin;
    return step;
}

PelkFloatingPanelDragTracker::Step PelkFloatingPanelDragTracker::move(QPointF pointer)
{
    Step step;
    if (!m_tracking)
        return step;
    // Measured from the press, not from the last move, so skipped moves cost nothing. Press at
    // (100, 100) with the panel at (20, 30): a move to (103, 104) is 5 away, past the threshold,
    // and gives origin (23, 34). Once dragging, coming back within the threshold still moves the
    // panel.
    const QPointF delta = pointer - m_startPointer;
    if (!m_dragging && std::hypot(delta.x(), delta.y()) < dragThreshold)
        return step;
    step.forward = false;
    step.origin = m_startOrigin + delta;
    if (!m_dragging) {
        m_dragging = true;
        if (!m_pushedCursor) {
            step.effects << Effect::pushCursor;
            m_pushedCursor = true;
        }
        // The control under the press lets go of its pressed look now, so
        // the release at the end cannot fire it.
        step.effects << Effect::farMove << Effect::move << Effect::began << Effect::moved;
        return step;
    }
    step.effects << Effect::move << Effect::moved;
    return step;
}

PelkFloatingPanelDragTracker::Step PelkFloatingPanelDragTracker::release(QPointF panelOrigin)
{
    Step step;
    // No drag ran, so forward stays true and the controls get the release that completes a click.
    if (!m_dragging) {
        m_tracking = false;
        return step;
    }
    m_tracking = false;
    m_dragging = false;
    popCursorIfOwed(step);
    step.forward = false;
    step.origin = panelOrigin;
    step.effects << Effect::farRelease << Effect::ended;
    return step;
}

PelkFloatingPanelDragTracker::Step PelkFloatingPanelDragTracker::cancel(bool notify)
{
    Step step;
    // Read before the flags are cleared: an armed press that never became a drag is dropped
    // without a report.
    const bool wasDragging = m_dragging;
    m_tracking = false;
    m_dragging = false;
    popCursorIfOwed(step);
    if (notify && wasDragging)
        step.effects << Effect::cancelled;
    return step;
}

PelkFloatingPanelDragTracker::State PelkFloatingPanelDragTracker::state() const
{
    if (m_dragging)
        return State::dragging;
    return m_tracking ? State::armed : State::idle;
}
