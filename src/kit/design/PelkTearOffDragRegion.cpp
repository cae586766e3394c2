/*
 * Feeds mouse events to a drag tracker and carries out the effects it answers with. Each handler
 * passes the current pointer position, or a cleanup when the gesture is cut short, and hands the
 * resulting step to apply(), which alone changes the cursor and emits the signals.
 */
#include "PelkTearOffDragRegion.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>

using Effect = PelkTearOffDragTracker::Effect;

namespace {
QPointF cursorPosition()
{
    return QPointF(QCursor::pos());
}
} // namespace

PelkTearOffDragRegion::PelkTearOffDragRegion(QQuickItem *parent) : QQuickItem(parent), m_mouseLocation(cursorPosition)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::OpenHandCursor);
}

PelkTearOffDragRegion::~PelkTearOffDragRegion()
{
    // A grip destroyed mid-drag still gives its cursor back.
    m_destroying = true;
    // The flag must be set before this call: it keeps apply() from emitting signals out of a
    // half-destroyed item, while the cursor is still restored.
    apply(m_tracker.cleanup());
}

void PelkTearOffDragRegion::setScreenMouseLocationProvider(MouseLocationProvider provider)
{
    // An empty provider brings back the default, so m_mouseLocation can be called without a check.
    m_mouseLocation = provider ? std::move(provider) : MouseLocationProvider(cursorPosition);
}

void PelkTearOffDragRegion::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press while a gesture is still marked as running settles it first.
    apply(m_tracker.cleanup());
    m_tracker.press(m_mouseLocation());
    event->accept();
}

void PelkTearOffDragRegion::mouseMoveEvent(QMouseEvent *event)
{
    std::optional<QRectF> frame;
    // Without a window the frame stays unset; otherwise it includes the window's decorations.
    if (QQuickWindow *host = window())
        frame = QRectF(host->frameGeometry());
    apply(m_tracker.drag(m_mouseLocation(), frame));
    event->accept();
}

void PelkTearOffDragRegion::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    apply(m_tracker.release(m_mouseLocation()));
    event->accept();
}

void PelkTearOffDragRegion::mouseUngrabEvent()
{
    // Another item or a popup took the pointer: the gesture ends without a drop.
    apply(m_tracker.cleanup());
}

void PelkTearOffDragRegion::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Losing the window or being hidden ends the gesture, as the release may never arrive.
    if ((change == ItemSceneChange && !value.window) || (change == ItemVisibleHasChanged && !value.boolValue))
        apply(m_tracker.cleanup());
    QQuickItem::itemChange(change, value);
}

void PelkTearOffDragRegion::apply(const PelkTearOffDragTracker::Step &step)
{
    for (Effect effect : step.effects) {
        switch (effect) {
        // Override cursors form a stack for the whole application, so each push needs one pop, or
        // the closed hand would stay everywhere.
        case Effect::pushCursor:
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
            break;
        case Effect::popCursor:
            QGuiApplication::restoreOverrideCursor();
            break;
        case Effect::tornOut:
            if (!m_destroying)
                Q_EMIT tearOffStateChanged(true);
            break;
        case Effect::returned:
            if (!m_destroying)
                Q_EMIT tearOffStateChanged(false);
            break;
        case Effect::dropped:
            if (!m_destroying)
                Q_EMIT tearOffDropped(step.point);
            break;
        }
    }
}
