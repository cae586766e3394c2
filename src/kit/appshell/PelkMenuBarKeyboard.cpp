#include "PelkMenuBarKeyboard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

namespace {

bool isWidgetSide(QObject *object)
{
    // A widget window hands an open popup its keys itself.
    return object->isWidgetType() || object->inherits("QWidgetWindow");
}

} // namespace

PelkMenuBarKeyboard::PelkMenuBarKeyboard(QMenuBar *bar, QObject *parent) : QObject(parent), m_bar(bar)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

PelkMenuBarKeyboard::~PelkMenuBarKeyboard()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QAction *PelkMenuBarKeyboard::menuForKey(const QKeyEvent &key) const
{
    if (!m_bar)
        return nullptr;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool f10 = key.key() == Qt::Key_F10 && modifiers == Qt::NoModifier;
    const bool alt = modifiers == Qt::AltModifier && key.key() != Qt::Key_Alt && key.key() < 0x10000;
    if (!f10 && !alt)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(QChar(key.key()).toUpper().unicode())));
    const QList<QAction *> titles = m_bar->actions();
    for (QAction *title : titles) {
        if (!title->isVisible() || !title->isEnabled() || !title->menu())
            continue;
        if (f10 || QKeySequence::mnemonic(title->text()) == pressed)
            return title;
    }
    return nullptr;
}

void PelkMenuBarKeyboard::open(QAction *title)
{
    if (!m_bar || !title)
        return;
    m_bar->setActiveAction(title);
    QMenu *menu = title->menu();
    // The bar may still hold the title of a menu Escape closed and decline
    // to open it again: then the menu opens under its title by itself.
    if (menu && !menu->isVisible())
        menu->popup(m_bar->mapToGlobal(m_bar->actionGeometry(title).bottomLeft()));
    if (menu) {
        const QList<QAction *> entries = menu->actions();
        for (QAction *entry : entries)
            if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator()) {
                menu->setActiveAction(entry);
                break;
            }
    }
}

bool PelkMenuBarKeyboard::isInBarWindow(QObject *receiver) const
{
    if (!m_bar || !m_bar->isVisible() || QGuiApplication::modalWindow())
        return false;
    const QWindow *window = nullptr;
    if (auto *widget = qobject_cast<QWidget *>(receiver))
        window = widget->window()->windowHandle();
    else if (auto *item = qobject_cast<QQuickItem *>(receiver))
        window = item->window();
    else
        window = qobject_cast<QWindow *>(receiver);
    const QWindow *barWindow = m_bar->window()->windowHandle();
    for (; window; window = window->parent())
        if (window == barWindow)
            return true;
    return false;
}

bool PelkMenuBarKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Asked once per key: of the window it reached (a scene passes it on to
    // its items, which would see it again).
    const bool toAWindow = watched->isWindowType();

    // An open menu takes every key; else Alt and a title's letter, or F10,
    // typed into the bar's window.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *title = nullptr;
    if (menu ? isWidgetSide(watched)
             : type == QEvent::KeyRelease || !isInBarWindow(watched) || !(title = menuForKey(*key)))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken: no shortcut runs for it.
        key->accept();
        return true;
    }
    if (!toAWindow)
        return false;
    if (menu) {
        QKeyEvent copy(type, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(menu, &copy);
    } else {
        open(title);
    }
    return true;
}
