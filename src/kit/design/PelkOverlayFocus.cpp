#include "PelkOverlayFocus.h"
#include "PelkListKeys.h"

#include "PelkPopupPlacement.h"

#include "desktop/PelkX11WindowHints.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// The overlays holding a keyboard now, the latest last: only the topmost
// of a window keeps its Tab walk.
QList<PelkOverlayFocus *> &holders()
{
    static QList<PelkOverlayFocus *> list;
    return list;
}

bool isTabKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers chords = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !chords;
}

} // namespace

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

QQuickItem *PelkOverlayFocus::nextTabStop(QQuickWindow *window, QQuickItem *from, bool forward)
{
    if (!window)
        return nullptr;
    QQuickItem *fence = nullptr;
    for (auto it = holders().crbegin(); it != holders().crend() && !fence; ++it) {
        if ((*it)->m_window == window && (*it)->m_target && (*it)->m_target->isVisible())
            fence = (*it)->m_target;
    }
    QQuickItem *start = from ? from : (fence ? fence : window->contentItem());
    const auto inside = [fence](const QQuickItem *item) { return !fence || fence == item || fence->isAncestorOf(item); };
    // The chain goes round the whole window: stepping on past what lies
    // outside the overlay comes back to its first (or last) control.
    QQuickItem *item = start;
    for (int step = 0; step < 4096; ++step) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == start)
            return inside(start) && start != fence ? start : nullptr;
        if (!inside(item) || item == fence || item == window->contentItem())
            continue;
        // A list is one stop: its other rows are passed over, and a list
        // entered gives the row the user was on.
        if (QQuickItem *stop = PelkListKeys::tabStop(start, item); stop && inside(stop))
            return stop;
    }
    return nullptr;
}

bool PelkOverlayFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_holding || watched != m_window || !isTabKey(event))
        return QObject::eventFilter(watched, event);
    // Only the topmost overlay of the window walks; the others wait beneath.
    for (auto it = holders().crbegin(); it != holders().crend(); ++it) {
        if ((*it)->m_window != m_window)
            continue;
        if (*it != this)
            return QObject::eventFilter(watched, event);
        break;
    }
    const auto *key = static_cast<const QKeyEvent *>(event);
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    if (QQuickItem *next = nextTabStop(m_window, m_window->activeFocusItem(), forward))
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool PelkOverlayFocus::holds(const QQuickItem *item)
{
    for (const PelkOverlayFocus *holder : std::as_const(holders())) {
        if (item && holder->m_target == item)
            return true;
    }
    return false;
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
    // A list opened beneath would stay drawn over the overlay; closed, it
    // hands the focus back to its opener, which the overlay then returns to.
    PelkPopupPlacement::closeAll(window->contentItem());
    QQuickItem *focused = window->activeFocusItem();
    const bool inside = focused && (focused == m_target || m_target->isAncestorOf(focused));
    m_previous = focused && !inside && focused != window->contentItem() ? focused : nullptr;
    m_scopes.clear();
    for (QQuickItem *item = m_target->parentItem(); item; item = item->parentItem()) {
        if (item->flags() & QQuickItem::ItemIsFocusScope)
            m_scopes.append(item);
    }
    m_scopes.append(window->contentItem());
    holders().append(this);
    window->installEventFilter(this);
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
    holders().removeAll(this);
    if (m_window)
        m_window->removeEventFilter(this);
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
