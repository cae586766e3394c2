/*
 * Watches the window of an open popup through an event filter, turning a flag on when the mouse
 * really moves and off at a key press. setPopup() ties shownChanged() to the popup's visibility;
 * shownChanged() resets the flag and has watch() move the filter to the right window, or take it
 * off while the popup is closed. The filter only observes: events still go on to the window.
 */
#include "PelkPointerFollow.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <QtQuick/private/qquickdeliveryagent_p_p.h>
#include <QtQuick/private/qquickwindow_p.h>

PelkPointerFollow::PelkPointerFollow(QObject *parent) : QObject(parent) {}

void PelkPointerFollow::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    if (m_popup) {
        const QMetaObject *meta = m_popup->metaObject();
        const QMetaProperty visible = meta->property(meta->indexOfProperty("visible"));
        // The popup is held as a plain QObject, so its notify signal is looked up at run time and
        // connected by index. An object without a visible property counts as closed.
        if (visible.hasNotifySignal())
            QMetaObject::connect(m_popup, visible.notifySignalIndex(), this, staticMetaObject.indexOfSlot("shownChanged()"));
    }
    shownChanged();
    Q_EMIT popupChanged();
}

void PelkPointerFollow::shownChanged()
{
    // Each opening starts with the keyboard's highlight.
    setFollows(false);
    const bool shown = m_popup && m_popup->property("visible").toBool();
    auto *anchor = shown ? m_popup->property("parent").value<QQuickItem *>() : nullptr;
    watch(anchor ? anchor->window() : nullptr);
}

void PelkPointerFollow::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void PelkPointerFollow::setFollows(bool follows)
{
    if (m_follows == follows)
        return;
    m_follows = follows;
    Q_EMIT followsChanged();
}

bool PelkPointerFollow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        // The window has not yet taken this event in: what it holds is
        // where the pointer was before. Its frame-by-frame hovers come from
        // there and never through here.
        const QQuickDeliveryAgentPrivate *agent = QQuickWindowPrivate::get(m_window)->deliveryAgentPrivate();
        const QPointF now = static_cast<QMouseEvent *>(event)->scenePosition();
        // A move repeating the stored position leaves the flag as it was. Without an agent there
        // is nothing to compare with, so the move counts.
        if (!agent || agent->lastMousePosition != now)
            setFollows(true);
        break;
    }
    case QEvent::KeyPress:
        setFollows(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
