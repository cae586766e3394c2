#include "PelkFloatingNSPanel.h"

#include "PelkFirstClickHostingView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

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
        event->setAccepted(false);
        const bool handled = QQuickWindow::event(event);
        if (!event->isAccepted() && onEscapePressed)
            onEscapePressed();
        return handled;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool handled = QQuickWindow::event(event);
        if (mouse->button() == Qt::LeftButton && !mouse->exclusiveGrabber(mouse->point(0))
            && pressMovesWindow(mouse->scenePosition())) {
            startSystemMove();
            Q_EMIT systemMoveStarted();
        }
        return handled;
    }
    return QQuickWindow::event(event);
}
