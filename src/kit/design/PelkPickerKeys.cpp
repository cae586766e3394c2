#include "PelkPickerKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <QtQuick/private/qquickitemview_p.h>

namespace {

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
}

// A key that would make the picker search its entries by a letter: text
// with no Ctrl, Alt or Super held (Shift makes capitals), Space aside (it
// opens the list).
bool isSearchLetter(const QKeyEvent *key)
{
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && key->key() != Qt::Key_Space
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Text typed with Ctrl, Alt or Super held: a chord meant for a menu or a
// shortcut, never a letter to search by.
bool isChord(const QKeyEvent *key)
{
    return key->key() >= Qt::Key_Space && key->key() < Qt::Key_Escape
        && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

PelkPickerKeys::PelkPickerKeys(QObject *parent) : QObject(parent) {}

void PelkPickerKeys::setPicker(QQuickItem *picker)
{
    if (m_picker == picker)
        return;
    if (m_picker)
        m_picker->removeEventFilter(this);
    m_picker = picker;
    m_openedByEnter = false;
    if (m_picker)
        m_picker->installEventFilter(this);
    Q_EMIT pickerChanged();
}

bool PelkPickerKeys::listShown() const
{
    const auto *popup = m_picker ? m_picker->property("popup").value<QObject *>() : nullptr;
    return popup && popup->property("visible").toBool();
}

bool PelkPickerKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_picker || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyRelease) {
        if (isEnter(key) && m_openedByEnter) {
            if (!key->isAutoRepeat())
                m_openedByEnter = false;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (isEnter(key) && !listShown()) {
        if (auto *popup = m_picker->property("popup").value<QObject *>()) {
            QMetaObject::invokeMethod(popup, "open");
            m_openedByEnter = true;
            return true;
        }
    }
    // A ComboBox searches its entries by the letter typed and, closed,
    // chooses the entry found at once: a letter meant for elsewhere would
    // change the value unseen (a language picker switching the whole
    // interface), and so would Alt and a letter no menu title underlines.
    // Left to the picker's parents as if the picker had no use for it; the
    // open list still moves its highlight by a letter, which chooses nothing.
    if (isChord(key) || (isSearchLetter(key) && !listShown())) {
        key->ignore();
        return true;
    }
    // The open list moves its highlight by the letter but leaves the key
    // unaccepted, for the page around to act on too: it is the list's alone.
    if (isSearchLetter(key) && !m_searching) {
        m_searching = true;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(m_picker, &copy);
        m_searching = false;
        key->accept();
        return true;
    }
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && listShown()) {
        jumpTo(key->key() == Qt::Key_Home ? 0 : m_picker->property("count").toInt() - 1);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PelkPickerKeys::jumpTo(int target)
{
    const int from = m_picker->property("highlightedIndex").toInt();
    if (target < 0 || target == from)
        return;
    // The picker moves its highlight one step at a time, and only so: the
    // steps are taken unheard, so the list, its entries and the reader learn
    // of the one move to the end, not of every entry passed on the way.
    {
        const QSignalBlocker unheard(m_picker);
        const char *step = target < from ? "decrementCurrentIndex" : "incrementCurrentIndex";
        for (int before = from; before != target; before = m_picker->property("highlightedIndex").toInt()) {
            QMetaObject::invokeMethod(m_picker, step);
            if (m_picker->property("highlightedIndex").toInt() == before)
                break;
        }
    }
    const int now = m_picker->property("highlightedIndex").toInt();
    if (now == from)
        return;
    // In view before it is told.
    auto *popup = m_picker->property("popup").value<QObject *>();
    if (auto *list = qobject_cast<QQuickItemView *>(popup ? popup->property("contentItem").value<QObject *>() : nullptr))
        list->positionViewAtIndex(now, QQuickItemView::Contain);
    QMetaObject::invokeMethod(m_picker, "highlightedIndexChanged");
    QMetaObject::invokeMethod(m_picker, "highlighted", Q_ARG(int, now));
}
