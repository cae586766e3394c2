/*
 * Feeds left-button presses, moves and releases to a drag tracker and carries out what it answers.
 * event() receives the input, the tracker returns a Step, apply() runs the step's effects in their
 * order, and for moves and releases step.forward decides whether the controls see the original
 * event too. Escape during a drag, focus loss, hiding and destruction go through cancelDrag().
 * Pointer positions for the tracker come from m_mouseLocation, not from the events.
 */
#include "PelkDraggableFloatingPanel.h"

#include "PelkCustomDragTracking.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

using Effect = PelkFloatingPanelDragTracker::Effect;

PelkDraggableFloatingPanel::PelkDraggableFloatingPanel(QWindow *parent)
    : QQuickWindow(parent), m_mouseLocation([] { return QPointF(QCursor::pos()); })
{
}

PelkDraggableFloatingPanel::~PelkDraggableFloatingPanel()
{
    // Going away mid-drag still settles the cursor; nobody is told, as the
    // receivers would see a half-destroyed panel.
    cancelDrag(false);
}

void PelkDraggableFloatingPanel::setScreenMouseLocationProvider(MouseLocationProvider provider)
{
    // An empty provider restores the default, so m_mouseLocation can be called without a check.
    m_mouseLocation = provider ? std::move(provider) : MouseLocationProvider([] { return QPointF(QCursor::pos()); });
}

bool PelkDraggableFloatingPanel::keepsMouse(const QQuickItem *item)
{
    // Qt Quick has no public headers for these classes, so they are matched by name. inherits()
    // follows base classes, so a TextField counts as a QQuickTextInput.
    static constexpr const char *keepers[] = {"QQuickTextInput", "QQuickTextEdit", "QQuickSlider", "QQuickRangeSlider",
                                              "QQuickScrollBar"};
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        for (const char *className : keepers) {
            if (at->inherits(className))
                return true;
        }
        if (PelkCustomDragTracking::isMarked(const_cast<QQuickItem *>(at)))
            return true;
    }
    return false;
}

QQuickItem *PelkDraggableFloatingPanel::deepestItemAt(QPointF scenePoint) const
{
    QQuickItem *item = contentItem();
    while (item) {
        // childAt() looks at direct children only and expects the parent's coordinates, so the
        // point is mapped afresh at each level. A child that sticks out of its parent is missed
        // where the point does not hit the parent too.
        const QPointF local = item->mapFromScene(scenePoint);
        QQuickItem *child = item->childAt(local.x(), local.y());
        if (!child)
            break;
        item = child;
    }
    return item;
}

bool PelkDraggableFloatingPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const bool keeps = keepsMouse(deepestItemAt(mouse->scenePosition()));
        apply(m_tracker.press(m_mouseLocation(), QPointF(position()), keeps), event);
        // The controls get the press in any case, since nobody knows yet whether it will become a
        // drag. That is why a control may later need a release far away.
        return QQuickWindow::event(event);
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Hover moves and drags with other buttons bypass the tracker.
        if (!(mouse->buttons() & Qt::LeftButton))
            break;
        const PelkFloatingPanelDragTracker::Step step = m_tracker.move(m_mouseLocation());
        apply(step, event);
        // A step that is not forwarded ends here; the controls then see only what its far effects
        // sent them.
        if (!step.forward) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const PelkFloatingPanelDragTracker::Step step = m_tracker.release(QPointF(position()));
        apply(step, event);
        if (!step.forward) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape)
            break;
        // Escape during a drag cancels it and is reported as well, without reaching the controls.
        if (m_tracker.state() == PelkFloatingPanelDragTracker::State::dragging) {
            cancelDrag(true);
            Q_EMIT escapePressed();
            event->accept();
            return true;
        }
        // An open popup or an input method may want the Escape first; what
        // nobody takes closes the panel.
        key->setAccepted(false);
        const bool handled = QQuickWindow::event(event);
        if (!key->isAccepted())
            Q_EMIT escapePressed();
        return handled;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        // The release may go elsewhere once the panel is hidden or has lost focus, so the drag is
        // not left waiting for it.
        cancelDrag(true);
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

void PelkDraggableFloatingPanel::cancelDrag(bool notify)
{
    // Without an event, apply() skips the far effects, which need one to copy modifiers, device
    // and timestamp from.
    apply(m_tracker.cancel(notify), nullptr);
}

void PelkDraggableFloatingPanel::apply(const PelkFloatingPanelDragTracker::Step &step, QEvent *event)
{
    // isPointerEvent() is also true for touch and wheel events. The cast holds because event()
    // calls this only from its three mouse cases, and cancelDrag() passes null.
    auto *mouse = event && event->isPointerEvent() ? static_cast<QMouseEvent *>(event) : nullptr;
    for (Effect effect : step.effects) {
        switch (effect) {
        case Effect::pushCursor:
            // Override cursors form an application-wide stack, so each push needs exactly one pop,
            // or the closed hand stays.
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
            break;
        case Effect::popCursor:
            QGuiApplication::restoreOverrideCursor();
            break;
        case Effect::move:
            setPosition(step.origin.toPoint());
            break;
        case Effect::farMove:
            if (mouse)
                sendFarAway(QEvent::MouseMove, mouse);
            break;
        case Effect::farRelease:
            if (mouse)
                sendFarAway(QEvent::MouseButtonRelease, mouse);
            break;
        case Effect::began:
            // The frame is read at this point, so a move effect earlier in the same step is
            // already requested.
            Q_EMIT dragBegan(QRectF(QPointF(position()), QSizeF(size())));
            break;
        case Effect::moved:
            Q_EMIT dragMoved(QRectF(QPointF(position()), QSizeF(size())));
            break;
        case Effect::ended:
            Q_EMIT dragEnded(step.origin);
            break;
        case Effect::cancelled:
            Q_EMIT dragCancelled();
            break;
        }
    }
}

void PelkDraggableFloatingPanel::sendFarAway(QEvent::Type type, const QMouseEvent *source)
{
    const bool release = type == QEvent::MouseButtonRelease;
    // A release names the left button as its cause and leaves none held; a move has no cause and
    // the left button held.
    QMouseEvent far(type, farAwayPoint, farAwayPoint, mapToGlobal(farAwayPoint), release ? Qt::LeftButton : Qt::NoButton,
                    release ? Qt::NoButton : Qt::LeftButton, source->modifiers(), source->pointingDevice());
    far.setTimestamp(source->timestamp());
    // Goes straight to the base class; this class's event() would feed it to the tracker again.
    QQuickWindow::event(&far);
}
