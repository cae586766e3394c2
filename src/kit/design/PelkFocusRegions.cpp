/*
 * Moves the keyboard between the parts of a window and remembers, for each part, the control and
 * the list that last had the focus. focusMoved keeps that record from the window's focus signal,
 * so it works once a part has a window. next picks a part with nextRegion and enters it through
 * entryOf. contentReplaced relies on the same record to tell whether the keyboard was in the
 * content that went.
 */
#include "PelkFocusRegions.h"
#include "PelkFocusKeeper.h"
#include "PelkListKeys.h"
#include "PelkOverlayFocus.h"

#include <QQuickWindow>

namespace {

bool canTake(const QQuickItem *item)
{
    // The size check leaves out parts collapsed to nothing that still count as visible.
    return item && item->isVisible() && item->isEnabled() && item->width() > 0 && item->height() > 0;
}

} // namespace

PelkFocusRegions::PelkFocusRegions(QObject *parent) : QObject(parent) {}

QVariantList PelkFocusRegions::regions() const
{
    QVariantList items;
    for (const QPointer<QQuickItem> &region : m_regions)
        items.append(QVariant::fromValue<QObject *>(region.data()));
    return items;
}

void PelkFocusRegions::setRegions(const QVariantList &regions)
{
    for (const QPointer<QQuickItem> &region : std::as_const(m_regions)) {
        if (region)
            disconnect(region, &QQuickItem::windowChanged, this, &PelkFocusRegions::attachWindow);
    }
    m_regions.clear();
    for (const QVariant &region : regions) {
        auto *item = qobject_cast<QQuickItem *>(region.value<QObject *>());
        // A value that is no item is kept as null, so indexes match the list that was set; next
        // passes over it.
        m_regions.append(item);
        // Set as the view is made: the window comes later.
        if (item)
            connect(item, &QQuickItem::windowChanged, this, &PelkFocusRegions::attachWindow);
    }
    attachWindow();
    Q_EMIT regionsChanged();
}

void PelkFocusRegions::attachWindow()
{
    // One window is followed for all parts: that of the first part that has one.
    QQuickWindow *window = nullptr;
    for (const QPointer<QQuickItem> &region : std::as_const(m_regions)) {
        if (region && region->window()) {
            window = region->window();
            break;
        }
    }
    if (window == m_window)
        return;
    disconnect(m_focus);
    m_window = window;
    if (m_window)
        m_focus = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &PelkFocusRegions::focusMoved);
}

int PelkFocusRegions::nextRegion(int current, const QList<bool> &shown, bool forward)
{
    const int count = int(shown.size());
    if (count == 0)
        return -1;
    // Starts one place off the end, so the first step lands on an end: with three parts, forward
    // starts at 2 and reaches 0, backward starts at 0 and reaches 2.
    if (current < 0 || current >= count)
        current = forward ? count - 1 : 0;
    // The last step comes back to the current part, which is returned when it alone is shown; next
    // treats that as no move.
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count: from 0
        // back by one of three, -1 becomes 2.
        const int index = ((current + (forward ? step : -step)) % count + count) % count;
        if (shown.at(index))
            return index;
    }
    return -1;
}

void PelkFocusRegions::focusMoved()
{
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    // A fallen focus leaves the record untouched, so contentReplaced can still see which part the
    // keyboard was in.
    if (!m_window || PelkFocusKeeper::hasFallen(now, m_window->contentItem()))
        return;
    m_keyboardIn = nullptr;
    for (const QPointer<QQuickItem> &region : std::as_const(m_regions)) {
        if (region && PelkListKeys::isWithin(now, region) && now != region) {
            m_last.insert(region, now);
            // Stored even when the control belongs to no list, so entryOf does not return to a
            // list the user has since left.
            m_lastList.insert(region, PelkListKeys::owning(now));
            m_keyboardIn = region;
        }
    }
}

bool PelkFocusRegions::contentReplaced(QQuickItem *region)
{
    if (!region || !m_window || region != m_keyboardIn)
        return false;
    // Already on a control of the new content (one that asks for the focus
    // as it is made); on a control elsewhere, the user's choice stands.
    QQuickItem *now = m_window->activeFocusItem();
    if (!PelkFocusKeeper::hasFallen(now, m_window->contentItem()))
        return PelkListKeys::isWithin(now, region);
    // The first list's row the keyboard lands on, in Tab order; else the
    // first stop. Bounded: a page has far fewer stops before its first list.
    QQuickItem *first = PelkOverlayFocus::nextTabStop(m_window, region, true);
    QQuickItem *entry = PelkListKeys::isWithin(first, region) ? first : nullptr;
    QQuickItem *stop = entry;
    for (int step = 0; stop && step < 64 && PelkListKeys::isWithin(stop, region); ++step) {
        if (PelkListKeys *list = PelkListKeys::owning(stop)) {
            if (QQuickItem *row = list->stopControl(); canTake(row)) {
                entry = row;
                break;
            }
        }
        // Stops when the Tab order stands still or has come round to its start.
        QQuickItem *after = PelkOverlayFocus::nextTabStop(m_window, stop, true);
        if (after == stop || after == first)
            break;
        stop = after;
    }
    if (!entry)
        return false;
    // Qt Quick Controls count the shortcut reason as keyboard focus, so the control shows its
    // focus mark.
    entry->forceActiveFocus(Qt::ShortcutFocusReason);
    return true;
}

QQuickItem *PelkFocusRegions::entryOf(QQuickItem *region) const
{
    // The remembered control may since have been hidden, disabled or moved to another part, so it
    // is checked again before use.
    if (QQuickItem *last = m_last.value(region); canTake(last) && PelkListKeys::isWithin(last, region))
        return last;
    if (PelkListKeys *list = m_lastList.value(region); list && list->view() && PelkListKeys::isWithin(list->view(), region))
        if (QQuickItem *row = list->stopControl(); canTake(row))
            return row;
    // Its first stop: the window's Tab order from the part itself on.
    QQuickItem *first = PelkOverlayFocus::nextTabStop(region->window(), region, true);
    return PelkListKeys::isWithin(first, region) ? first : nullptr;
}

bool PelkFocusRegions::next(bool forward)
{
    QQuickWindow *window = m_window;
    QQuickItem *now = window ? window->activeFocusItem() : nullptr;
    int current = -1;
    QList<bool> shown;
    for (int i = 0; i < m_regions.size(); ++i) {
        QQuickItem *region = m_regions.at(i);
        if (PelkListKeys::isWithin(now, region))
            current = i;
        // canTake must come first: it rejects a null part, which entryOf would dereference. A part
        // without any entry counts as not shown, so F6 skips it.
        shown.append(canTake(region) && entryOf(region));
    }
    const int index = nextRegion(current, shown, forward);
    if (index < 0 || index == current)
        return false;
    QQuickItem *entry = entryOf(m_regions.at(index));
    if (!entry)
        return false;
    entry->forceActiveFocus(Qt::ShortcutFocusReason);
    return true;
}
