#include "PelkTaskMainMenu.h"

#include "viewmodels/TaskStudioViewModel.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QQuickWidget>
#include <QQuickWindow>

PelkTaskMainMenu::PelkTaskMainMenu(TaskStudioViewModel &viewModel, QList<Menu> menus, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_menus(std::move(menus))
{
    m_bar = new QMenuBar;
    for (const Menu &menu : std::as_const(m_menus)) {
        QMenu *widget = m_bar->addMenu(QString());
        m_menuWidgets.append(widget);
        connect(widget, &QMenu::aboutToShow, this, &PelkTaskMainMenu::refresh);
        for (const std::optional<Item> &item : menu.items) {
            if (!item) {
                widget->addSeparator();
                continue;
            }
            QAction *action = widget->addAction(QString());
            action->setShortcut(item->shortcut);
            // Qt never fires these keys itself (see dispatch): two enabled
            // actions on one key would cancel each other.
            action->setShortcutContext(Qt::WidgetShortcut);
            auto run = item->action;
            connect(action, &QAction::triggered, this, [run] {
                if (run)
                    run();
            });
            m_bindings.append({*item, action});
        }
    }
    refresh();
    connect(&m_viewModel, &TaskStudioViewModel::languageChanged, this, &PelkTaskMainMenu::refresh);
    // Edit items and the items that give way to text follow the focus at once.
    connect(qApp, &QGuiApplication::focusObjectChanged, this, &PelkTaskMainMenu::refresh);
    connect(&m_viewModel, &TaskStudioViewModel::canUndoChanged, this, &PelkTaskMainMenu::refresh);
    connect(&m_viewModel, &TaskStudioViewModel::canRedoChanged, this, &PelkTaskMainMenu::refresh);
    qApp->installEventFilter(this);
}

PelkTaskMainMenu::~PelkTaskMainMenu()
{
    qApp->removeEventFilter(this);
    // Once the studio window exists the bar belongs to it.
    if (m_bar && !m_bar->parent())
        delete m_bar;
}

QList<QAction *> PelkTaskMainMenu::actions() const
{
    QList<QAction *> all;
    for (const Binding &b : m_bindings) {
        if (b.action)
            all.append(b.action);
    }
    return all;
}

QAction *PelkTaskMainMenu::action(const QString &englishTitle) const
{
    for (const Binding &b : m_bindings) {
        if (b.item.en == englishTitle)
            return b.action;
    }
    return nullptr;
}

QStringList PelkTaskMainMenu::menuTitles() const
{
    QStringList titles;
    for (const QPointer<QMenu> &menu : m_menuWidgets)
        titles << (menu ? menu->title() : QString());
    return titles;
}

bool PelkTaskMainMenu::itemEnabled(const Binding &binding) const
{
    if (binding.item.skipWhenEditingText && isTextInputFocused())
        return false;
    return !binding.item.isEnabled || binding.item.isEnabled();
}

void PelkTaskMainMenu::refresh()
{
    if (!m_bar)
        return;
    for (qsizetype i = 0; i < m_menus.size() && i < m_menuWidgets.size(); ++i) {
        if (m_menuWidgets[i])
            m_menuWidgets[i]->setTitle(m_viewModel.text(m_menus[i].en, m_menus[i].tr));
    }
    for (const Binding &b : std::as_const(m_bindings)) {
        if (!b.action)
            continue;
        b.action->setText(m_viewModel.text(b.item.en, b.item.tr));
        b.action->setEnabled(itemEnabled(b));
    }
}

bool PelkTaskMainMenu::dispatch(const QKeySequence &keys)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        if (!b.action || b.item.shortcut.isEmpty() || b.item.shortcut != keys)
            continue;
        if (!itemEnabled(b))
            continue;
        b.action->setEnabled(true);
        b.action->trigger();
        return true;
    }
    return false;
}

namespace {

// The object with the keyboard; inside a widget that hosts a Qt Quick scene,
// the scene's own focus item.
QObject *keyboardFocusObject()
{
    QObject *focus = QGuiApplication::focusObject();
    if (auto *host = qobject_cast<QQuickWidget *>(focus)) {
        if (QObject *inner = host->quickWindow()->focusObject())
            return inner;
    }
    return focus;
}

} // namespace

bool PelkTaskMainMenu::isTextInputFocused()
{
    QObject *focus = keyboardFocusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

bool PelkTaskMainMenu::sendToFocusedText(const char *method)
{
    QObject *focus = keyboardFocusObject();
    if (!focus || !isTextInputFocused())
        return false;
    return QMetaObject::invokeMethod(focus, method);
}

bool PelkTaskMainMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget() || QGuiApplication::modalWindow())
        return QObject::eventFilter(watched, event);
    // A key reaches the window first, then the items it is passed to: take
    // it at the window.
    if (!watched->isWindowType())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_unknown || key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift
        || key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta)
        return QObject::eventFilter(watched, event);
    Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QObject::eventFilter(watched, event);
    if (dispatch(QKeySequence(QKeyCombination(modifiers, Qt::Key(key->key()))))) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
