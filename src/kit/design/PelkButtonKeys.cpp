/*
 * Turns Enter on a focused button into Space. One filter on the application object sees key
 * presses and releases before their receiver does; those that pressesAsSpace accepts are stopped
 * there, and the item gets a Space event of the same type instead.
 */
#include "PelkButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

bool PelkButtonKeys::pressesAsSpace(const QQuickItem *item, const QKeyEvent *key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter with Ctrl, Shift or another modifier is left alone; the keypad's own flag is the one
    // allowed.
    if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
        return false;
    // Only the control the key was meant for: a key passed up to a button
    // from a field or a list inside it is that control's to ignore.
    if (!item || !item->hasActiveFocus() || !item->window() || item->window()->activeFocusItem() != item)
        return false;
    return item->inherits("QQuickAbstractButton");
}

void PelkButtonKeys::install()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    // Set only once the application exists, so a call made too early does not block a later one.
    installed = true;
    QCoreApplication::instance()->installEventFilter(new PelkButtonKeys(QCoreApplication::instance()));
}

bool PelkButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *item = qobject_cast<QQuickItem *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!item || !pressesAsSpace(item, key))
        return false;
    QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier, QStringLiteral(" "),
                    key->isAutoRepeat(), ushort(key->count()));
    space.setTimestamp(key->timestamp());
    // This event passes through the same filter, but its key is Space, so it is not converted
    // again.
    QCoreApplication::sendEvent(item, &space);
    return true;
}
