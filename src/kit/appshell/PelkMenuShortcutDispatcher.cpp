#include "PelkMenuShortcutDispatcher.h"

#include "PelkMenuShortcut.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

PelkMenuShortcutDispatcher::PelkMenuShortcutDispatcher(Lookup lookup, Perform perform, QObject *parent)
    : QObject(parent)
    , m_lookup(std::move(lookup))
    , m_perform(std::move(perform))
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

PelkMenuShortcutDispatcher::~PelkMenuShortcutDispatcher()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void PelkMenuShortcutDispatcher::forgetKeysIn(const QMenu *menu)
{
    if (!menu || (m_pendingKey && m_pendingKey->action && m_pendingKey->action->parent() == static_cast<const QObject *>(menu)))
        m_pendingKey.reset();
}

bool PelkMenuShortcutDispatcher::isDesktopChord(const QKeyEvent &key)
{
    // A chord with the Super key held is the desktop's, never text. Where the
    // desktop leaves one to the focused window (no grab of the app's own on a
    // Wayland session, a grab another program holds), any field of any window
    // of the app would take its letter: Alt+Super+T typed a "t" into the
    // quick-capture field.
    return key.modifiers().testFlag(Qt::MetaModifier) && !key.text().isEmpty();
}

bool PelkMenuShortcutDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        m_pendingKey.reset();
        // Keys belong to the application's active windows, and to a modal
        // window alone while one is up.
        if (!QGuiApplication::focusWindow() || QGuiApplication::modalWindow())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == 0 || key->key() == Qt::Key_unknown)
            return false;
        const QKeyCombination keys = PelkMenuShortcut::pressed(key->key(), key->modifiers());
        QAction *action = m_lookup(keys);
        if (!action)
            return false;
        key->accept();
        m_pendingKey = PendingKey { keys, action };
        return true;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!m_pendingKey)
            return isDesktopChord(*key);
        const PendingKey pending = *m_pendingKey;
        m_pendingKey.reset();
        if (PelkMenuShortcut::pressed(key->key(), key->modifiers()) != pending.keys)
            return isDesktopChord(*key);
        if (pending.action)
            m_perform(pending.action);
        return true;
    }
    default:
        return false;
    }
}
