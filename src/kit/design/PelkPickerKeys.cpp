#include "PelkPickerKeys.h"

#include <QKeyEvent>

namespace {

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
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
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && listShown()) {
        // The picker moves its highlight one step at a time, and only so.
        const bool up = key->key() == Qt::Key_Home;
        const int count = m_picker->property("count").toInt();
        for (int step = 0; step < count; ++step) {
            const int before = m_picker->property("highlightedIndex").toInt();
            QMetaObject::invokeMethod(m_picker, up ? "decrementCurrentIndex" : "incrementCurrentIndex");
            if (m_picker->property("highlightedIndex").toInt() == before)
                break;
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
