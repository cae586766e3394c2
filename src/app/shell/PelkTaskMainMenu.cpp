/*
 * Turns the File and Workspace item lists it receives into the application's menu bar and keeps
 * the bar's titles in the view model's language. The constructor converts the lists to menu
 * elements, hands them with the undo, quit and settings hooks to a PelkAppMenuController, then
 * pairs the actions it gets back with the same lists so that one can be looked up by its English
 * title. The closures hold a plain pointer to the view model, which must therefore outlive the
 * menu.
 */
#include "PelkTaskMainMenu.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "appshell/PelkAppMenuController.h"
#include "appshell/PelkMenuElement.h"
#include "appshell/PelkMnemonicText.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// An empty optional stands for a divider; an item always carries Command, with Shift added on
// request.
QList<PelkMenuElement> elements(TaskStudioViewModel *vm, const QList<std::optional<PelkTaskMainMenu::Item>> &items)
{
    QList<PelkMenuElement> out;
    for (const auto &item : items) {
        if (!item) {
            out.append(PelkMenuElement::divider());
            continue;
        }
        PelkMenuModifiers modifiers = PelkMenuModifier::command;
        if (item->shift)
            modifiers |= PelkMenuModifier::shift;
        // Copied because the title closure outlives the caller's list; it asks for the text on
        // each call, so a language change needs no new elements.
        const QString en = item->en;
        const QString tr = item->tr;
        out.append(PelkMenuElement::item([vm, en, tr] { return vm->text(en, tr); }, item->keyEquivalent, modifiers, {},
                                         {}, item->skipWhenEditingText, item->action));
    }
    return out;
}

// The menu's actions that are items (not dividers), in order.
QList<QAction *> itemActions(QMenu *menu)
{
    // A null menu gives an empty list, so indexing an entry without a submenu records nothing.
    QList<QAction *> out;
    if (!menu)
        return out;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            out.append(action);
    }
    return out;
}

} // namespace

PelkTaskMainMenu::PelkTaskMainMenu(TaskStudioViewModel &viewModel, QList<std::optional<Item>> file,
                                   QList<std::optional<Item>> workspace, Actions actions, QObject *parent)
    : QObject(parent)
{
    TaskStudioViewModel *vm = &viewModel;
    PelkAppMenuSeams seams;
    seams.quit = actions.quit;
    // Edit's Undo and Redo act on the text being edited, else on the
    // workspace, chosen from the menu as well as by key.
    PelkEditMenuOverrides edit;
    edit.undo = [vm] { vm->undo(); };
    edit.canUndo = [vm] { return vm->canUndo(); };
    edit.redo = [vm] { vm->redo(); };
    edit.canRedo = [vm] { return vm->canRedo(); };
    PelkAppMenuOptions options;
    options.appName = QStringLiteral("PelkTask");
    options.language = [vm] { return vm->language(); };
    options.onOpenSettings = actions.openSettings;
    options.fileMenuItems = elements(vm, file);
    options.editOverrides = std::move(edit);
    options.customMenus = {PelkCustomMenu(
        [vm] { return vm->text(QStringLiteral("Workspace"), QStringLiteral("Çalışma Alanı")); },
        elements(vm, workspace))};
    options.closeWindowKeyEquivalent = QStringLiteral("w");
    options.closeWindowModifiers = PelkMenuModifier::command;
    options.seams = std::move(seams);
    m_controller = std::make_unique<PelkAppMenuController>(std::move(options));
    if (actions.showTodayAtAGlance)
        m_controller->addWindowMenuItems(elements(
            vm, {Item{QStringLiteral("Today at a Glance"), QStringLiteral("Bir Bakışta Bugün"), QString(), false,
                      actions.showTodayAtAGlance}}));

    // The bar is always on screen: its titles follow the view model's language.
    connect(&viewModel, &TaskStudioViewModel::languageChanged, this, [this] {
        if (QMenuBar *bar = mainMenu()) {
            for (QAction *top : bar->actions()) {
                if (QMenu *menu = top->menu())
                    m_controller->menuNeedsUpdate(menu);
            }
        }
    });

    // Index the application's own items by their English titles.
    const QList<QAction *> menus = m_controller->mainMenu()->actions();
    // Pairs by position, skipping dividers on both sides: for New, divider, Save, the first two
    // rendered items become New and Save, and later ones are ignored. This holds only while the
    // application's items come first in their menu, in list order. A repeated English title keeps
    // the last action.
    const auto index = [this](QMenu *menu, const QList<std::optional<Item>> &items) {
        const QList<QAction *> rendered = itemActions(menu);
        qsizetype next = 0;
        for (const auto &item : items) {
            if (item && next < rendered.size())
                m_actions.insert(item->en, rendered[next++]);
        }
    };
    // Application, File, Edit, Workspace, Window.
    if (menus.size() >= 4) {
        // Positions 1 and 3 are File and Workspace; a menu placed before them would shift both.
        index(menus[1]->menu(), file);
        index(menus[3]->menu(), workspace);
    }
}

// The controller is still alive in this body, since members are destroyed after it. A bar with a
// parent is left for that parent to delete.
PelkTaskMainMenu::~PelkTaskMainMenu()
{
    // Once the studio window exists the bar belongs to it.
    if (QMenuBar *bar = mainMenu(); bar && !bar->parent())
        delete bar;
}

QMenuBar *PelkTaskMainMenu::mainMenu() const
{
    return m_controller->mainMenu();
}

// Null for a title that was not indexed; the lookup stays English whatever language is displayed.
QAction *PelkTaskMainMenu::action(const QString &englishTitle) const
{
    return m_actions.value(englishTitle);
}

QStringList PelkTaskMainMenu::menuTitles() const
{
    QStringList titles;
    if (QMenuBar *bar = mainMenu()) {
        for (QAction *action : bar->actions())
            titles << PelkMnemonicText::plain(action->menu() ? action->menu()->title() : action->text());
    }
    return titles;
}

bool PelkTaskMainMenu::isTextInputFocused()
{
    return PelkAppMenuController::isTextInputFocused();
}
