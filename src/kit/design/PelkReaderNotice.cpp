/*
 * Holds a notice's item, text and shown flag, and sends an accessibility ObjectShow event for the
 * item when the text changes while shown.
 */
#include "PelkReaderNotice.h"

#include <QAccessible>

void PelkReaderNotice::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    m_item = item;
    Q_EMIT itemChanged();
}

void PelkReaderNotice::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    if (m_shown)
        tellShownAgain();
}

void PelkReaderNotice::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void PelkReaderNotice::tellShownAgain()
{
    // An empty text or a hidden item has nothing to announce, and no event is built while
    // accessibility is inactive.
    if (!m_item || m_text.isEmpty() || !m_item->isVisible() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(m_item.data(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}
