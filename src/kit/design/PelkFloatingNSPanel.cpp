/*
 * Lets Qt Quick handle keys and presses first and acts on what is left over. An Escape that nobody
 * accepts calls onEscapePressed. A left press that no item grabs, outside a content host, arms
 * m_backgroundPress, and once the pointer has moved far enough the window manager is asked to move
 * the panel.
 */
#include "PelkFloatingNSPanel.h"

#include "PelkFirstClickHostingView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QMouseEvent>
#include <QQuickItem>

#include <cmath>

PelkFloatingNSPanel::PelkFloatingNSPanel(QWindow *parent) : QQuickWindow(parent) {}

bool PelkFloatingNSPanel::pressMovesWindow(QPointF scenePoint) const
{
    QQuickItem *item = contentItem();
    while (item) {
        const QPointF local = item->mapFromScene(scenePoint);
        QQuickItem *child = item->childAt(local.x(), local.y());
        if (!child)
            break;
        item = child;
    }
    return !PelkFirstClickHostingView::isInside(item);
}

bool PelkFloatingNSPanel::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Cleared beforehand, so that an accepted event afterwards means someone took the key.
        event->setAccepted(false);
        const bool handled = QQuickWindow::event(event);
        if (!event->isAccepted() && onEscapePressed)
            onEscapePressed();
        return handled;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool handled = QQuickWindow::event(event);
        // Tested after delivery, because only then is it known whether an item has grabbed the
        // point.
        m_backgroundPress = mouse->button() == Qt::LeftButton && !mouse->exclusiveGrabber(mouse->point(0))
            && pressMovesWindow(mouse->scenePosition());
        m_pressPosition = mouse->globalPosition();
        return handled;
    }
    if (event->type() == QEvent::MouseMove && m_backgroundPress) {
        // The window manager takes the pointer only once the press drags, so
        // a plain click on the background stays a click.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF delta = mouse->globalPosition() - m_pressPosition;
        // Straight-line distance: with a drag distance of 10, an offset of (6, 8) starts the move
        // and (6, 7), about 9.2, does not.
        if (std::hypot(delta.x(), delta.y()) >= QGuiApplication::styleHints()->startDragDistance()) {
            // Disarmed at once, as the window manager may keep the release and further moves must
            // not start a second one.
            m_backgroundPress = false;
            startSystemMove();
            Q_EMIT systemMoveStarted();
        }
    }
    if (event->type() == QEvent::MouseButtonRelease)
        m_backgroundPress = false;
    return QQuickWindow::event(event);
}
