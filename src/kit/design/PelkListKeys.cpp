/*
 * Moves the keyboard focus through the rows of a view, where a row is an item whose listRow
 * property is true. A shared registry ties views to their PelkListKeys, so levelsOf can tell from
 * an item which lists hold it, innermost first. Each instance filters its window's key presses:
 * handleKey finds the list a key belongs to, and focusRow scrolls to the new row and focuses it.
 * focusMoved records the row that has the focus, and restoreFocus starts from that record when
 * rows were lost or made again.
 */
#include "PelkListKeys.h"
#include "PelkOverlayFocus.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QKeyEvent>

#include <QtQuick/private/qquickitemview_p.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// ListView.Contain: scrolled only as far as the row needs to show whole.
constexpr int kContain = 4;

// Keyed by raw pointers, so an entry has to go before its view or its list does. setView, the
// destructor and the view's destroyed signal see to that.
QHash<const QQuickItem *, PelkListKeys *> &views()
{
    static QHash<const QQuickItem *, PelkListKeys *> registered;
    return registered;
}

bool isRow(const QQuickItem *item)
{
    return item && item->property("listRow").toBool();
}

// The first row at or below `item`, in the tree's order.
QQuickItem *firstRowIn(QQuickItem *item)
{
    if (!item)
        return nullptr;
    if (isRow(item))
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *row = firstRowIn(child))
            return row;
    }
    return nullptr;
}

bool insidePopup(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

// A row that itself holds a list names it in listKeys; for other rows this is null.
PelkListKeys *listOf(const QQuickItem *row)
{
    return row ? qobject_cast<PelkListKeys *>(row->property("listKeys").value<QObject *>()) : nullptr;
}

} // namespace

bool PelkListKeys::isWithin(const QQuickItem *item, const QQuickItem *outer)
{
    return item && outer && (item == outer || outer->isAncestorOf(item));
}

PelkListKeys::PelkListKeys(QObject *parent) : QObject(parent) {}

PelkListKeys::~PelkListKeys()
{
    // An entry left behind would make levelsOf hand out a deleted list.
    if (m_view)
        views().remove(m_view);
    if (m_group)
        m_group->m_members.removeAll(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

void PelkListKeys::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    if (m_view) {
        views().remove(m_view);
        disconnect(m_view, nullptr, this, nullptr);
    }
    // This connection hangs on the view's content item, so disconnecting from the view does not
    // reach it.
    disconnect(m_rowsMade);
    m_view = view;
    if (m_view) {
        views().insert(m_view, this);
        connect(m_view, &QQuickItem::windowChanged, this, &PelkListKeys::attachWindow);
        // The key is captured as a raw pointer because m_view already reads null when destroyed is
        // emitted.
        connect(m_view, &QObject::destroyed, this, [item = m_view.data()] { views().remove(item); });
        if (auto *list = qobject_cast<QQuickItemView *>(m_view.data())) {
            connect(list, &QQuickItemView::footerItemChanged, this, &PelkListKeys::keepFooterLast);
            m_rowsMade = connect(list->contentItem(), &QQuickItem::childrenChanged, this, &PelkListKeys::keepFooterLast);
        }
    }
    attachWindow(m_view ? m_view->window() : nullptr);
    Q_EMIT viewChanged();
}

void PelkListKeys::keepFooterLast()
{
    // Once the rows of this turn are made, and never while the list goes:
    // its rows are let go of one by one then, the footer among them.
    if (m_footerCheckPending)
        return;
    // Many children may change in one turn; the flag folds them into a single queued check.
    m_footerCheckPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_footerCheckPending = false;
        auto *list = qobject_cast<QQuickItemView *>(m_view.data());
        QQuickItem *footer = list ? list->footerItem() : nullptr;
        // A footer held by the content item also means the child list below is not empty, which
        // made.last() needs.
        if (!footer || footer->parentItem() != list->contentItem())
            return;
        const QList<QQuickItem *> made = list->contentItem()->childItems();
        // Qt's Tab chain follows the order of children, so rows made after the footer would
        // otherwise come behind it.
        if (made.last() != footer)
            footer->stackAfter(made.last());
    }, Qt::QueuedConnection);
}

void PelkListKeys::setOrientation(Qt::Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    Q_EMIT orientationChanged();
}

void PelkListKeys::setKeyRole(const QString &role)
{
    if (m_keyRole == role)
        return;
    m_keyRole = role;
    Q_EMIT keyRoleChanged();
}

void PelkListKeys::setGroup(PelkListKeys *group)
{
    if (m_group == group)
        return;
    // Membership is kept on both sides, so the old group must forget this list before the new one
    // takes it in.
    if (m_group)
        m_group->m_members.removeAll(this);
    m_group = group;
    if (m_group)
        m_group->m_members.append(this);
    Q_EMIT groupChanged();
}

int PelkListKeys::currentIndex() const
{
    const int rows = count();
    // Clamps the answer but not m_current: a stored 7 reads as 4 with five rows and as 7 again
    // once there are eight.
    return rows == 0 ? -1 : std::clamp(m_current, 0, rows - 1);
}

// Returns -1 for a key the list has no use for, while a key at the edge returns the current index.
// With five rows, Down on row 4 gives 4, and Page Up with a page of 3 gives 1. handleKey relies on
// the difference to pass unknown keys to an outer list.
int PelkListKeys::step(int key, Qt::Orientation orientation, int current, int count, int page)
{
    if (count <= 0)
        return -1;
    current = std::clamp(current, 0, count - 1);
    page = std::max(1, page);
    if (orientation == Qt::Horizontal) {
        switch (key) {
        case Qt::Key_Left:
            return std::max(0, current - 1);
        case Qt::Key_Right:
            return std::min(count - 1, current + 1);
        default:
            return -1;
        }
    }
    switch (key) {
    case Qt::Key_Up:
        return std::max(0, current - 1);
    case Qt::Key_Down:
        return std::min(count - 1, current + 1);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    case Qt::Key_PageUp:
        return std::max(0, current - page);
    case Qt::Key_PageDown:
        return std::min(count - 1, current + page);
    default:
        return -1;
    }
}

int PelkListKeys::pageSize(qreal viewExtent, qreal rowExtent, qreal spacing)
{
    const qreal pitch = rowExtent + std::max<qreal>(0, spacing);
    // Written as negated comparisons so that NaN also ends in a page of one row.
    if (!(pitch > 0) || !(viewExtent > 0))
        return 1;
    // The last row needs no spacing after it, so one spacing is added to the view. A view of 232
    // with rows of 40 and a spacing of 8 holds 240 / 48 = 5 rows; without the addition it would
    // come to 4.
    return std::max(1, int(std::floor((viewExtent + std::max<qreal>(0, spacing)) / pitch)));
}

int PelkListKeys::indexAfterLoss(int lost, int count)
{
    if (count <= 0)
        return -1;
    // The row after the lost one has moved up to its index. When the last of five went, index 4
    // becomes 3.
    return std::clamp(lost, 0, count - 1);
}

// Climbs from the item and pairs each registered view with the outermost marked row below it,
// which matches markedRows, where rows inside a row are not counted. An item in a view but in none
// of its rows, such as a plain header, gives no level for that view.
QList<PelkListKeys::Level> PelkListKeys::levelsOf(const QQuickItem *item)
{
    QList<Level> levels;
    QQuickItem *row = nullptr;
    for (auto *up = const_cast<QQuickItem *>(item); up; up = up->parentItem()) {
        if (row && views().contains(up)) {
            levels.append({views().value(up), row});
            row = nullptr;
            continue;
        }
        // A row inside a list no one works by keys (a plain ListView) is
        // not a row of a list further out.
        if (row && up->inherits("QQuickItemView"))
            row = nullptr;
        if (isRow(up))
            row = up;
    }
    return levels;
}

PelkListKeys *PelkListKeys::owning(const QQuickItem *item)
{
    const QList<Level> levels = levelsOf(item);
    return levels.isEmpty() ? nullptr : levels.first().list;
}

// Gives the candidate back when it lies in no list or shares its rows with `from`. Null means it
// is another row of a list `from` is already in. Otherwise a list is being entered and its
// stopControl takes the candidate's place.
QQuickItem *PelkListKeys::tabStop(const QQuickItem *from, QQuickItem *candidate)
{
    const QList<Level> to = levelsOf(candidate);
    if (to.isEmpty())
        return candidate;
    const QList<Level> at = levelsOf(from);
    // From the outermost list in: a level whose row holds `from` too is a
    // move inside that row.
    for (auto level = to.crbegin(); level != to.crend(); ++level) {
        if (PelkListKeys::isWithin(from, level->row))
            continue;
        // Going outermost first, entering a list of lists leads to the outer list's current row,
        // whichever inner list the candidate lies in.
        const bool leaving = std::any_of(at.cbegin(), at.cend(), [&](const Level &mine) { return mine.list == level->list; });
        return leaving ? nullptr : level->list->stopControl();
    }
    return candidate;
}

bool PelkListKeys::isItemView() const
{
    return m_view && m_view->inherits("QQuickItemView");
}

QList<QQuickItem *> PelkListKeys::markedRows() const
{
    QList<QQuickItem *> rows;
    if (!m_view)
        return rows;
    // In the tree's order; a row's own rows and a list inside belong to them.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children) {
            // Hidden items are left out with all they contain, so indexes count visible rows only
            // and hiding a row shifts those after it.
            if (!child->isVisible() || views().contains(child))
                continue;
            if (isRow(child))
                rows.append(child);
            else
                collect(child);
        }
    };
    collect(m_view);
    return rows;
}

int PelkListKeys::count() const
{
    if (!m_view)
        return 0;
    // An item view counts its model's rows, including those that have no item at the moment.
    return isItemView() ? m_view->property("count").toInt() : int(markedRows().size());
}

QQuickItem *PelkListKeys::rowItem(int index) const
{
    if (!m_view || index < 0)
        return nullptr;
    // A marked row is looked up by position, and value returns null past the end.
    if (!isItemView())
        return markedRows().value(index);
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    // The row may sit deeper inside the delegate; a row without an item gives null.
    return firstRowIn(item);
}

QQuickItem *PelkListKeys::rowControl(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // Has to come before rowItem: a row far out of view has no item until the view is moved there.
    // Asking for a control can therefore scroll the list.
    if (isItemView())
        QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, kContain));
    QQuickItem *row = rowItem(index);
    // A row that holds a list passes the question on, and the answer is null when the inner list
    // has nothing to focus.
    if (PelkListKeys *inner = listOf(row))
        return inner->stopControl();
    // A row drawn as a card takes the focus on the button it names.
    if (auto *focus = row ? row->property("rowFocus").value<QQuickItem *>() : nullptr)
        return focus;
    return row;
}

int PelkListKeys::indexOfRow(QQuickItem *row) const
{
    if (!m_view || !row)
        return -1;
    if (!isItemView())
        return int(markedRows().indexOf(row));
    // The delegate: the row's ancestor that the view's content holds.
    auto *content = m_view->property("contentItem").value<QQuickItem *>();
    QQuickItem *delegate = row;
    while (delegate && delegate->parentItem() != content)
        delegate = delegate->parentItem();
    if (!delegate)
        return -1;
    // The index is read from the delegate's own property, then from its model object. A delegate
    // that declares neither is found by the search below, as property() does not see QML context
    // values.
    for (const QVariant &index : {delegate->property("index"),
                                  delegate->property("model").value<QObject *>()
                                      ? delegate->property("model").value<QObject *>()->property("index")
                                      : QVariant()}) {
        if (index.isValid())
            return index.toInt();
    }
    for (int i = 0, rows = count(); i < rows; ++i) {
        if (rowItem(i) == row)
            return i;
    }
    return -1;
}

QAbstractItemModel *PelkListKeys::model() const
{
    // Null for views fed by a number or a plain array, so keys work only with a
    // QAbstractItemModel.
    return m_view && isItemView() ? qobject_cast<QAbstractItemModel *>(m_view->property("model").value<QObject *>()) : nullptr;
}

QVariant PelkListKeys::keyAt(int index) const
{
    QAbstractItemModel *rows = model();
    if (!rows || m_keyRole.isEmpty() || index < 0 || index >= rows->rowCount())
        return {};
    // Looks up the role number by its name; -1 stands for a name the model does not have.
    const int role = rows->roleNames().key(m_keyRole.toUtf8(), -1);
    return role < 0 ? QVariant() : rows->data(rows->index(index, 0), role);
}

int PelkListKeys::indexOfKey(const QVariant &key) const
{
    QAbstractItemModel *rows = model();
    if (!rows || !key.isValid() || m_keyRole.isEmpty())
        return -1;
    const int role = rows->roleNames().key(m_keyRole.toUtf8(), -1);
    if (role < 0)
        return -1;
    // A linear search in which the first match wins if a key occurs twice.
    for (int i = 0, n = rows->rowCount(); i < n; ++i) {
        if (rows->data(rows->index(i, 0), role) == key)
            return i;
    }
    return -1;
}

int PelkListKeys::page() const
{
    // The current row stands for all rows, so a page is an estimate where their sizes differ.
    // Without an item for it the page is one row.
    QQuickItem *row = rowItem(currentIndex());
    if (!m_view || !row)
        return 1;
    const bool vertical = m_orientation == Qt::Vertical;
    return pageSize(vertical ? m_view->height() : m_view->width(), vertical ? row->height() : row->width(),
                    m_view->property("spacing").toReal());
}

QQuickItem *PelkListKeys::stopControl()
{
    const int rows = count();
    const int current = currentIndex();
    // A row of lists enters the list the user was in, else the nearest one
    // with a row.
    for (int distance = 0; distance < rows; ++distance) {
        for (const int index : {current + distance, current - distance}) {
            if (QQuickItem *control = rowControl(index))
                return control;
            if (distance == 0)
                break;
        }
    }
    return nullptr;
}

bool PelkListKeys::focusRow(int index, int reason)
{
    QQuickItem *control = rowControl(index);
    if (!control)
        return false;
    // Stored before the focus moves, so the index holds even if focusMoved, run by that move,
    // cannot find the row: setCurrent ignores -1.
    setCurrent(index);
    control->forceActiveFocus(Qt::FocusReason(reason));
    return true;
}

bool PelkListKeys::focusCurrent(int reason)
{
    QQuickItem *control = stopControl();
    if (!control)
        return false;
    control->forceActiveFocus(Qt::FocusReason(reason));
    return true;
}

bool PelkListKeys::focusKey(const QVariant &key, int reason, const QString &part)
{
    const int index = indexOfKey(key);
    if (index < 0 || !focusRow(index, reason))
        return false;
    // The same button of the row made again (a rebuild, a move).
    if (part.isEmpty())
        return true;
    QQuickItem *row = rowItem(index);
    QQuickItem *button = nullptr;
    const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (button)
                return;
            if (child->objectName() == part && child->isVisible() && child->isEnabled())
                button = child;
            else
                find(child);
        }
    };
    if (row)
        find(row);
    if (button)
        button->forceActiveFocus(Qt::FocusReason(reason));
    // The row took the focus above, so a button that is missing, hidden or disabled still counts
    // as success.
    return true;
}

bool PelkListKeys::restoreFocus(int reason)
{
    if (m_currentKey.isValid()) {
        // The key goes first because the row may have a new index by now; the index is the last
        // resort, when neither this list nor its group has the key.
        if (focusKey(m_currentKey, reason, m_currentPart))
            return true;
        // Moved to another list of the group: a card to another column.
        if (m_group) {
            for (const QPointer<PelkListKeys> &member : std::as_const(m_group->m_members)) {
                if (member && member != this && member->focusKey(m_currentKey, reason, m_currentPart))
                    return true;
            }
        }
    }
    const int index = indexAfterLoss(m_current, count());
    return index >= 0 && focusRow(index, reason);
}

void PelkListKeys::setCurrent(int index)
{
    // An unknown row leaves the last known place in force, which restoreFocus needs.
    if (index < 0)
        return;
    // Refreshed even when the index stays the same, as another row may have moved into that place.
    m_currentKey = keyAt(index);
    if (m_current == index)
        return;
    m_current = index;
    Q_EMIT currentIndexChanged();
}

void PelkListKeys::attachWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_focus);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) {
        // Lists in one window each install a filter, so a key press goes from one to the next
        // until one of them returns true.
        m_window->installEventFilter(this);
        m_focus = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &PelkListKeys::focusMoved);
    }
}

void PelkListKeys::focusMoved()
{
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    // In nested lists the inner and the outer one each pick their own level here. Focus outside
    // this list matches no level, so the last row stays recorded for the way back.
    for (const Level &level : levelsOf(now)) {
        if (level.list != this)
            continue;
        setCurrent(indexOfRow(level.row));
        // A button of the row, by its name, for the row made again.
        m_currentPart = now != level.row && now != level.row->property("rowFocus").value<QQuickItem *>() ? now->objectName() : QString();
    }
}

bool PelkListKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    return handleKey(static_cast<QKeyEvent *>(event));
}

bool PelkListKeys::handleKey(QKeyEvent *key)
{
    QQuickItem *focused = m_window->activeFocusItem();
    // Keys pressed inside a popup stay with the popup.
    if (!focused || insidePopup(focused))
        return false;
    // Arrow keys may carry the keypad modifier, which must not make them look like a chord.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        if (modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier))
            return false;
        const bool forward = key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        // The search covers the window and not just this list, so whichever filter is asked first
        // can answer; returning true keeps the others from moving the focus again.
        QQuickItem *next = PelkOverlayFocus::nextTabStop(m_window, focused, forward);
        // Left to Qt where no list is passed or entered.
        if (!next || (levelsOf(focused).isEmpty() && next == focused->nextItemInFocusChain(forward)))
            return false;
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    const QList<Level> levels = levelsOf(focused);
    if (levels.isEmpty())
        return false;
    // A row or a button of it: a field or a picker keeps its own keys.
    if (focused != levels.first().row && !focused->inherits("QQuickAbstractButton"))
        return false;
    // Goes from the inner list outwards. In a vertical list within a horizontal one, Left means
    // nothing to the inner list and moves between the outer rows, while Down on the last inner row
    // is still answered by the inner list and goes no further.
    for (const Level &level : levels) {
        PelkListKeys *list = level.list;
        const int rows = list->count();
        const int from = list->indexOfRow(level.row);
        int to = step(key->key(), list->m_orientation, from, rows, list->page());
        if (to < 0)
            continue;
        // Each filter reaches the same conclusion, and only the list that owns the key acts on it.
        if (list != this)
            return false;
        // Past the rows that take no focus (an empty column) in the key's direction.
        const int direction = to > from ? 1 : -1;
        // focusRow fails on a row with nothing to focus. From 1, with 2 empty, the focus lands on
        // 3; if no row takes it, the loop runs off the end and the focus stays.
        while (to != from && to >= 0 && to < rows && !list->focusRow(to, Qt::TabFocusReason))
            to += direction;
        // At the edge, a key pressed on a button brings the focus back to its row. A row holding a
        // list is excepted, as focusRow would go to that list's stop control.
        if (to == from && focused != level.row && !listOf(level.row))
            list->focusRow(to, Qt::TabFocusReason);
        // Consumed even when nothing moved, so the view's own key handling does not act on it as
        // well.
        return true;
    }
    return false;
}
