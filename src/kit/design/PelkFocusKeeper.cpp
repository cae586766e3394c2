#include "PelkFocusKeeper.h"
#include "PelkListKeys.h"
#include "PelkOverlayFocus.h"

#include <QMetaObject>

namespace {

// How many controls after the focused one are remembered: a row's own
// controls go with it, the next row's first one is among these.
constexpr int kFollowing = 8;
// How many controls the user had before are remembered.
constexpr int kHistory = 12;

QQuickItem *scrollAreaOf(QQuickItem *item)
{
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable"))
            return up;
    }
    return nullptr;
}

int focusReasonOf(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        const QVariant reason = up->property("focusReason");
        if (reason.isValid())
            return reason.toInt();
    }
    return Qt::OtherFocusReason;
}

} // namespace

PelkFocusKeeper::PelkFocusKeeper(QObject *parent) : QObject(parent) {}

void PelkFocusKeeper::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &PelkFocusKeeper::attachWindow);
    Q_EMIT itemChanged();
    attachWindow(m_item ? m_item->window() : nullptr);
}

bool PelkFocusKeeper::hasFallen(const QQuickItem *current, const QQuickItem *windowRoot)
{
    // A control hidden with the focus on it (a banner gone once its action
    // is done) leaves the reader and the keyboard with nothing.
    if (!current || current == windowRoot || !current->isVisible())
        return true;
    // An overlay (the palette, the shutdown sheet) holds the keyboard on its
    // card, a scope of its own.
    if (PelkOverlayFocus::holds(current))
        return false;
    const bool control = current->metaObject()->indexOfProperty("visualFocus") >= 0 || current->activeFocusOnTab()
        || current->inherits("QQuickTextInput") || current->inherits("QQuickTextEdit");
    // A scope (a list, a page, a loader's view) holds the focus only for a
    // control inside it: resting on the scope itself, the control is gone.
    if ((current->flags() & QQuickItem::ItemIsFocusScope) && !control)
        return true;
    // A list gives its current row's item the focus when its rows are made
    // again: resting on a row's frame, which no key reaches, the control is gone.
    const QQuickItem *parent = current->parentItem();
    const QQuickItem *view = parent ? parent->parentItem() : nullptr;
    return !control && view && view->inherits("QQuickItemView") && view->property("contentItem").value<QQuickItem *>() == parent;
}

bool PelkFocusKeeper::canTake(const QQuickItem *item, const QQuickWindow *window)
{
    return item && item->window() == window && item->isVisible() && item->isEnabled();
}

void PelkFocusKeeper::attachWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_focus);
    m_window = window;
    m_current = nullptr;
    m_following.clear();
    m_preceding = nullptr;
    m_history.clear();
    if (m_window)
        m_focus = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &PelkFocusKeeper::focusMoved);
    focusMoved();
}

void PelkFocusKeeper::focusMoved()
{
    if (!m_window)
        return;
    QQuickItem *now = m_window->activeFocusItem();
    if (hasFallen(now, m_window->contentItem())) {
        // Looked at later, once the change that took the focus away is over
        // (a loader drops the focus before its view): the focus is never
        // moved from inside an item's destruction, and an overlay giving the
        // focus back first wins.
        if (m_current || !m_following.isEmpty())
            QMetaObject::invokeMethod(this, &PelkFocusKeeper::restore, Qt::QueuedConnection);
        return;
    }
    if (now == m_current)
        return;
    if (m_current) {
        m_history.removeAll(m_current);
        m_history.append(m_current);
        while (m_history.size() > kHistory)
            m_history.removeFirst();
    }
    m_current = now;
    // Qt leaves the focus on a control that is hidden: it has gone as much
    // as a control deleted.
    disconnect(m_hidden);
    m_hidden = connect(now, &QQuickItem::visibleChanged, this, [this] {
        if (m_window && m_current && m_window->activeFocusItem() == m_current && !m_current->isVisible())
            QMetaObject::invokeMethod(this, &PelkFocusKeeper::restore, Qt::QueuedConnection);
    });
    m_reason = focusReasonOf(now);
    m_area = scrollAreaOf(now);
    m_list = PelkListKeys::owning(now);
    if (m_list)
        m_lastList = m_list;
    m_following.clear();
    QQuickItem *next = now;
    for (int i = 0; i < kFollowing; ++i) {
        next = next->nextItemInFocusChain(true);
        if (!next || next == now)
            break;
        m_following.append(next);
    }
    m_preceding = now->nextItemInFocusChain(false);
}

void PelkFocusKeeper::restore()
{
    if (!m_window || !hasFallen(m_window->activeFocusItem(), m_window->contentItem()))
        return;
    // Still there (its list gave the focus to a row's frame as it moved the
    // rows): it takes the focus back.
    if (canTake(m_current, m_window)) {
        m_current->forceActiveFocus(Qt::FocusReason(m_reason));
        return;
    }
    if (m_list && m_list->restoreFocus(m_reason))
        return;
    QQuickItem *target = nullptr;
    const auto nearby = [this](const QQuickItem *item) { return m_area && m_area->isAncestorOf(item); };
    for (const QPointer<QQuickItem> &candidate : std::as_const(m_following)) {
        if (canTake(candidate, m_window) && nearby(candidate)) {
            target = candidate;
            break;
        }
    }
    if (!target && canTake(m_preceding, m_window) && nearby(m_preceding))
        target = m_preceding;
    if (!target && m_lastList && m_lastList->focusCurrent(m_reason))
        return;
    for (auto it = m_history.crbegin(); !target && it != m_history.crend(); ++it) {
        if (canTake(*it, m_window))
            target = *it;
    }
    if (target)
        target->forceActiveFocus(Qt::FocusReason(m_reason));
}
