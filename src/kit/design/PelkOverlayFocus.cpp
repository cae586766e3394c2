#include "PelkOverlayFocus.h"

#include "desktop/PelkX11WindowHints.h"

#include <QGuiApplication>

PelkOverlayFocus::PelkOverlayFocus(QObject *parent) : QObject(parent) {}

PelkOverlayFocus::~PelkOverlayFocus()
{
    giveBack();
}

void PelkOverlayFocus::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    giveBack();
    m_target = target;
    if (m_target) {
        // An overlay in a Loader leaves the window before it is destroyed:
        // the focus goes back then, while the window still knows where it rests.
        connect(m_target, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
            if (window)
                take();
            else
                giveBack();
        });
    }
    Q_EMIT targetChanged();
    take();
}

void PelkOverlayFocus::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (m_active)
        take();
    else
        giveBack();
}

void PelkOverlayFocus::componentComplete()
{
    m_complete = true;
    take();
}

bool PelkOverlayFocus::mayReturn(const QQuickItem *current, const QList<const QQuickItem *> &overlayScopes)
{
    return !current || overlayScopes.contains(current);
}

void PelkOverlayFocus::take()
{
    if (!m_complete || !m_active || m_holding || !m_target || !m_target->window())
        return;
    QQuickWindow *window = m_target->window();
    m_holding = true;
    m_window = window;
    QQuickItem *focused = window->activeFocusItem();
    const bool inside = focused && (focused == m_target || m_target->isAncestorOf(focused));
    m_previous = focused && !inside && focused != window->contentItem() ? focused : nullptr;
    m_scopes.clear();
    for (QQuickItem *item = m_target->parentItem(); item; item = item->parentItem()) {
        if (item->flags() & QQuickItem::ItemIsFocusScope)
            m_scopes.append(item);
    }
    m_scopes.append(window->contentItem());
    m_target->forceActiveFocus(Qt::PopupFocusReason);

    // The window takes the keyboard only from a window of its own top level:
    // an overlay never pulls the keyboard away from another application or
    // from a panel of ours the user is typing in.
    QWindow *focusWindow = QGuiApplication::focusWindow();
    if (!focusWindow || focusWindow == window)
        return;
    for (QWindow *ancestor = window->parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor == focusWindow) {
            if (!PelkX11WindowHints::focusEmbeddedWindow(window))
                window->requestActivate();
            return;
        }
    }
}

void PelkOverlayFocus::giveBack()
{
    if (!m_holding)
        return;
    m_holding = false;
    const QPointer<QQuickItem> previous = m_previous;
    m_previous = nullptr;
    if (!m_window || !previous || !previous->isVisible() || !previous->isEnabled() || previous->window() != m_window)
        return;
    // The whole scene leaving a window that is being destroyed (its root
    // has left it already): moving the focus now would signal from a half
    // destroyed window.
    if (!m_window->contentItem() || m_window->contentItem()->window() != m_window)
        return;
    QList<const QQuickItem *> scopes;
    for (const QPointer<QQuickItem> &scope : std::as_const(m_scopes)) {
        if (scope)
            scopes.append(scope.data());
    }
    // Still inside the overlay (switched off while shown) counts as resting there.
    QQuickItem *current = m_window->activeFocusItem();
    if (current && m_target && (current == m_target || m_target->isAncestorOf(current)))
        current = nullptr;
    if (mayReturn(current, scopes))
        previous->forceActiveFocus(Qt::OtherFocusReason);
}
