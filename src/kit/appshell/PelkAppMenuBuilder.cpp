/*
 * Builds the menu bar and keeps it up to date. The constructor creates the menus in order and
 * records, under each action or menu, the closures that give its title, state and effect.
 * menuNeedsUpdate() asks them again whenever a menu is about to open and rebuilds submenus that
 * have a builder. A chosen item runs through handleMenuAction() or performStandard();
 * actionForKeys() and perform() offer the same for a key press. Edit commands go to the object
 * found by focusTarget(). The registries hold plain pointers, so registered entries must leave
 * them before they are deleted.
 */
#include "PelkAppMenuBuilder.h"

#include "PelkAppWindowService.h"
#include "PelkMenuShortcut.h"
#include "PelkMnemonicText.h"
#include "design/PelkTypography.h"

#include "feedback/PelkFeedbackDesktop.h"
#include "localization/PelkLanguageNotifier.h"
#include "localization/PelkLocalizationStore.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QWindow>

namespace {

// What had the focus last, menus aside. While a menu is open, and while the
// item chosen from it runs, a scene hosted in its own window inside a widget
// window leaves the application with no focus object at all; its item being
// edited still owns the edit commands.
QPointer<QObject> &lastFocusObject()
{
    // A QPointer turns null when its object is destroyed, so the remembered focus cannot dangle.
    static QPointer<QObject> last;
    return last;
}

// The suite's titles mean "&" literally ("Send Feedback & Ideas…").
QString menuText(const QString &text)
{
    return PelkMnemonicText::literal(text);
}

// Each visible entry of one menu (or title of the bar) gets an accelerator
// of its own, chosen again whenever its texts may have changed.
void markAccelerators(const QList<QAction *> &actions)
{
    // plain() gives the bare titles first, so marking entries that are already marked starts
    // afresh. Separators and hidden entries take no letter. The marked titles are written back by
    // index and must come in the order of the entries.
    QList<QAction *> entries;
    QStringList titles;
    for (QAction *action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        entries.append(action);
        titles.append(PelkMnemonicText::plain(action->text()));
    }
    const QStringList marked = PelkMnemonicText::withAccelerators(titles);
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i)->text() != marked.at(i))
            entries.at(i)->setText(marked.at(i));
}

// A menu's title, or an item's text, was set again: the accelerators of the
// bar or menu that shows it are chosen again.
void remarkWhereShown(QAction *action)
{
    // For a submenu's own action these are the bar or menus it was added to, which is where its
    // title is seen.
    const QList<QObject *> owners = action->associatedObjects();
    for (QObject *owner : owners) {
        if (auto *bar = qobject_cast<QMenuBar *>(owner))
            markAccelerators(bar->actions());
        else if (auto *menu = qobject_cast<QMenu *>(owner))
            markAccelerators(menu->actions());
    }
}

// Menus are windows of their own and inherit no font: each one is set in
// the suite's text face at the body size.
QMenu *createMenu(const QString &title, QWidget *parent)
{
    // The parent owns the menu, so deleting the bar deletes the menus and their nested menus with
    // it.
    auto *menu = new QMenu(title, parent);
    menu->setFont(PelkTypography::styleFont(PelkTypography::Body));
    return menu;
}

} // namespace

PelkAppMenuBuilder::PelkAppMenuBuilder(PelkAppMenuOptions options, PelkAppWindowService &windows, QObject *parent)
    : QObject(parent), m_appName(std::move(options.appName)), m_language(std::move(options.language)),
      m_seams(std::move(options.seams)), m_windows(windows)
{
    m_mainMenu = new QMenuBar;
    m_mainMenu->setObjectName(QStringLiteral("pelkMainMenu"));
    // A reader that lands on the bar (F10, then Escape) says whose menus they are.
    m_mainMenu->setAccessibleName(m_appName);
    // Seeded with the present focus, because the signal reports only later changes.
    lastFocusObject() = QGuiApplication::focusObject();
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [](QObject *focused) {
        // A null focus and a focused menu are passed over: taking either would forget the editor
        // underneath just when an Edit item needs it.
        if (focused && !qobject_cast<QMenu *>(focused) && !qobject_cast<QMenuBar *>(focused))
            lastFocusObject() = focused;
    });
    m_mainMenu->setFont(PelkTypography::styleFont(PelkTypography::Body));
    // Only created here; it joins the bar after the other menus, when its title provider is
    // registered too.
    m_windowsMenu = createMenu(menuText(text("Window", "Pencere")), m_mainMenu);

    // Application menu: its title is the application's name in every language.
    auto *appMenu = createMenu(menuText(m_appName), m_mainMenu);
    m_mainMenu->addMenu(appMenu);
    connect(appMenu, &QMenu::aboutToShow, this, [this, appMenu] { menuNeedsUpdate(appMenu); });
    if (options.onOpenSettings) {
        // The host's title wins over the built-in one. Either way it is a function and not a
        // finished string, so that it can be asked again at each opening and follow the language.
        PelkMenuElement::TextProvider title = options.settingsTitle
            ? options.settingsTitle
            : PelkMenuElement::TextProvider([this] { return text("Settings…", "Ayarlar…"); });
        addBoundItem(appMenu, title, QStringLiteral(","), PelkMenuModifier::command,
                     {title, {}, {}, false, std::move(options.onOpenSettings)});
        appMenu->addSeparator();
    }
    PelkMenuElement::TextProvider feedbackTitle = [this] {
        return text("Send Feedback & Ideas…", "Geri Bildirim & Fikir Gönder…");
    };
    addBoundItem(appMenu, feedbackTitle, QString(), {}, {feedbackTitle, {}, {}, false, [this] { openFeedback(); }});
    appMenu->addSeparator();
    addStandardItem(appMenu, Standard::hide, [this] {
        return pelkText(QStringLiteral("Hide ") + m_appName, m_appName + QStringLiteral(" Uygulamasını Gizle"),
                        m_language());
    }, QStringLiteral("h"), PelkMenuModifier::command);
    addStandardItem(appMenu, Standard::hideOthers, [this] { return text("Hide Others", "Diğerlerini Gizle"); },
                    QStringLiteral("h"), PelkMenuModifier::option | PelkMenuModifier::command);
    addStandardItem(appMenu, Standard::showAll, [this] { return text("Show All", "Tümünü Göster"); }, QString(), {});
    appMenu->addSeparator();
    addStandardItem(appMenu, Standard::quit, [this] {
        return pelkText(QStringLiteral("Quit ") + m_appName, m_appName + QStringLiteral(" Uygulamasından Çık"),
                        m_language());
    }, QStringLiteral("q"), PelkMenuModifier::command);

    // An application without File items gets no empty File menu.
    if (!options.fileMenuItems.isEmpty())
        appendElements(options.fileMenuItems, addTopLevelMenu([this] { return text("File", "Dosya"); }));

    populateEditMenu(addTopLevelMenu([this] { return text("Edit", "Düzen"); }), options.editOverrides);

    // Custom menus keep the order they were given in, between Edit and Window.
    for (const PelkCustomMenu &custom : std::as_const(options.customMenus))
        appendElements(custom.elements, addTopLevelMenu(custom.title));

    // Window menu, always last; the open windows are listed below its own items.
    PelkMenuElement::TextProvider windowTitle = [this] { return text("Window", "Pencere"); };
    m_windowsMenu->setTitle(menuText(windowTitle()));
    m_menuTitleUpdaters.insert(m_windowsMenu, windowTitle);
    m_mainMenu->addMenu(m_windowsMenu);
    QMenu *windowMenu = m_windowsMenu;
    connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] { menuNeedsUpdate(windowMenu); });
    addStandardItem(windowMenu, Standard::minimize, [this] { return text("Minimize", "Küçült"); }, QStringLiteral("m"),
                    PelkMenuModifier::command);
    addStandardItem(windowMenu, Standard::closeWindow, [this] { return text("Close Window", "Pencereyi Kapat"); },
                    options.closeWindowKeyEquivalent, options.closeWindowModifiers);
    windowMenu->addSeparator();
    addStandardItem(windowMenu, Standard::bringAllToFront,
                    [this] { return text("Bring All to Front", "Tümünü Öne Getir"); }, QString(), {});
    // The number of actions above the list of windows. Minimize, Close Window, the separator and
    // Bring All to Front make 4, so the list starts at index 4 and removeListedWindows() deletes
    // from there on.
    m_windowsMenuFixedItems = int(windowMenu->actions().size());

    // Only the bar's titles are marked here; the items inside a menu get their letters when it is
    // about to open.
    markAccelerators(m_mainMenu->actions());

    // The bar is always on screen, so its own titles follow the language at
    // once; queued, so the host's language closure already answers the new one.
    connect(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange, this,
            &PelkAppMenuBuilder::refreshTopLevelTitles, Qt::QueuedConnection);
    // A window that deletes the bar takes every menu and item with it.
    connect(m_mainMenu, &QObject::destroyed, this, [this] {
        // Every pointer in the registries is dead once the bar is gone; a kept entry could match a
        // new object at the same address. The null menu in the signal stands for the whole bar.
        m_itemBindings.clear();
        m_hiddenChecks.clear();
        m_titleUpdaters.clear();
        m_menuTitleUpdaters.clear();
        m_dynamicSubmenuBuilders.clear();
        m_standardItems.clear();
        Q_EMIT itemsDropped(nullptr);
    });
}

PelkAppMenuBuilder::~PelkAppMenuBuilder()
{
    // The bar is ours until a window adopts it.
    if (m_mainMenu) {
        // Disconnected first, since the deletion below would otherwise run the clean-up lambda and
        // emit itemsDropped() from an object that is being destroyed.
        disconnect(m_mainMenu, nullptr, this, nullptr);
        if (!m_mainMenu->parent())
            delete m_mainMenu.data();
    }
}

QString PelkAppMenuBuilder::text(const char *en, const char *tr) const
{
    // Without a language closure a default PelkLanguage is used. The texts are read as UTF-8
    // because the Turkish ones hold letters outside ASCII.
    return pelkText(QString::fromUtf8(en), QString::fromUtf8(tr), m_language ? m_language() : PelkLanguage());
}

QMenu *PelkAppMenuBuilder::addTopLevelMenu(PelkMenuElement::TextProvider title)
{
    // Rendered before the next line moves the provider into the registry. A menu without a
    // provider has an empty title.
    auto *menu = createMenu(menuText(title ? title() : QString()), m_mainMenu);
    m_menuTitleUpdaters.insert(menu, std::move(title));
    m_mainMenu->addMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    return menu;
}

QAction *PelkAppMenuBuilder::addBoundItem(QMenu *menu, PelkMenuElement::TextProvider title,
                                             const QString &keyEquivalent, PelkMenuModifiers modifiers,
                                             ItemBinding binding)
{
    // The menu is made the parent of the action, which is how clearDynamicMenu() later knows that
    // it may delete it.
    auto *action = new QAction(menuText(title ? title() : QString()), menu);
    // Shown only: dispatch is the controller's own (see eventFilter).
    action->setShortcutContext(Qt::WidgetShortcut);
    if (!keyEquivalent.isEmpty())
        action->setShortcut(PelkMenuShortcut::keySequence(keyEquivalent, modifiers));
    // Applied at once, because a submenu rebuilt on opening is shown straight after its items are
    // made and its visibility is not checked again.
    if (binding.isHidden)
        action->setVisible(!binding.isHidden());
    connect(action, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
    m_itemBindings.insert(action, std::move(binding));
    menu->addAction(action);
    return action;
}

QAction *PelkAppMenuBuilder::addStandardItem(QMenu *menu, Standard kind, PelkMenuElement::TextProvider title,
                                                const QString &keyEquivalent, PelkMenuModifiers modifiers)
{
    auto *action = new QAction(menuText(title()), menu);
    action->setShortcutContext(Qt::WidgetShortcut);
    if (!keyEquivalent.isEmpty())
        action->setShortcut(PelkMenuShortcut::keySequence(keyEquivalent, modifiers));
    connect(action, &QAction::triggered, this, [this, kind] { performStandard(kind); });
    // A standard item gets a title and a kind but no binding. menuNeedsUpdate(), actionForKeys()
    // and perform() tell the two sorts apart by that and turn to standardEnabled() or
    // performStandard() for this one.
    m_titleUpdaters.insert(action, std::move(title));
    m_standardItems.insert(action, kind);
    menu->addAction(action);
    return action;
}

void PelkAppMenuBuilder::appendElements(const QList<PelkMenuElement> &elements, QMenu *menu)
{
    // Goes down into submenus, so a nested description is built to its full depth in one call.
    for (const PelkMenuElement &element : elements) {
        switch (element.kind) {
        case PelkMenuElement::Kind::item:
            // The binding's values go by position: title, enabled check, hidden check, the flag
            // for text editing, action. An empty check means enabled, or visible.
            addBoundItem(menu, element.title, element.keyEquivalent, element.modifiers,
                         {element.title, element.isEnabled, element.isHidden, element.skipWhenEditingText,
                          element.action});
            break;
        case PelkMenuElement::Kind::submenu: {
            const QString title = element.title ? element.title() : QString();
            auto *submenu = createMenu(menuText(title), menu);
            QAction *item = submenu->menuAction();
            // The same provider is stored twice, under the submenu and under the item that opens
            // it. The first entry is used when the submenu itself opens, the second when the menu
            // around it opens and shows the title as an item.
            m_menuTitleUpdaters.insert(submenu, element.title);
            // Stored even when it is empty, since the entry is what makes menuNeedsUpdate() treat
            // the submenu as one to clear and refill.
            m_dynamicSubmenuBuilders.insert(submenu, element.items);
            m_titleUpdaters.insert(item, element.title);
            connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { menuNeedsUpdate(submenu); });
            menu->addMenu(submenu);
            // Filled now and not only on opening, so that actionForKeys() finds shortcuts in a
            // submenu nobody has opened yet.
            if (element.items)
                appendElements(element.items(), submenu);
            break;
        }
        case PelkMenuElement::Kind::divider: {
            QAction *separator = menu->addSeparator();
            // Only a divider with a check is registered; a plain one stays visible and needs no
            // refresh.
            if (element.isHidden) {
                separator->setVisible(!element.isHidden());
                m_hiddenChecks.insert(separator, element.isHidden);
            }
            break;
        }
        }
    }
}

void PelkAppMenuBuilder::populateEditMenu(QMenu *menu, const std::optional<PelkEditMenuOverrides> &overrides)
{
    struct Row {
        Standard kind;
        const char *en;
        const char *tr;
        const char *key;
        PelkMenuModifiers modifiers;
        std::function<void()> action;
        std::function<bool()> enabled;
    };
    // Without overrides this is an empty set, so each row below has no action and becomes a
    // standard item.
    const PelkEditMenuOverrides o = overrides.value_or(PelkEditMenuOverrides{});
    const PelkMenuModifiers cmd = PelkMenuModifier::command;
    const QList<Row> rows = {
        {Standard::undo, "Undo", "Geri Al", "z", cmd, o.undo, o.canUndo},
        {Standard::redo, "Redo", "Yinele", "z", PelkMenuModifier::shift | PelkMenuModifier::command, o.redo, o.canRedo},
        {Standard::cut, "Cut", "Kes", "x", cmd, o.cut, {}},
        {Standard::copy, "Copy", "Kopyala", "c", cmd, o.copy, {}},
        {Standard::paste, "Paste", "Yapıştır", "v", cmd, o.paste, {}},
        {Standard::selectAll, "Select All", "Tümünü Seç", "a", cmd, o.selectAll, {}},
    };
    for (const Row &row : rows) {
        if (row.kind == Standard::cut)
            menu->addSeparator();
        if (row.kind == Standard::selectAll && o.duplicate) {
            // Always the application's own, also while text is being edited.
            PelkMenuElement::TextProvider title = [this] { return text("Duplicate", "Çoğalt"); };
            addBoundItem(menu, title, QStringLiteral("d"), cmd, {title, {}, {}, false, o.duplicate});
        }
        // Copied out of the row, because the table is gone when the title is asked again. The
        // string literals they point to last as long as the program.
        const char *en = row.en;
        const char *tr = row.tr;
        PelkMenuElement::TextProvider title = [this, en, tr] { return text(en, tr); };
        const QString key = QString::fromLatin1(row.key);
        // Without an override the command goes to whatever has the focus. The row's enabled check
        // is not used then: canUndo counts only beside an undo override.
        if (!row.action) {
            addStandardItem(menu, row.kind, title, key, row.modifiers);
            continue;
        }
        // Overridden, but text being edited keeps its own undo, copy and paste.
        const char *slot = standardSlot(row.kind);
        // The application's check is not asked while text is being edited: Undo stays enabled in a
        // text field even if canUndo() would say false.
        auto enabled = [enabled = row.enabled] { return isTextInputFocused() || !enabled || enabled(); };
        auto action = [override = row.action, slot] {
            // Decided at the moment of the command. Copy chosen while a search field is edited
            // copies the field's selection, not the application's. The return also holds when no
            // target is found, so a command meant for text does not fall through to the override.
            if (isTextInputFocused()) {
                if (QObject *focus = focusTarget())
                    QMetaObject::invokeMethod(focus, slot);
                return;
            }
            override();
        };
        addBoundItem(menu, title, key, row.modifiers, {title, enabled, {}, false, action});
    }
}

QObject *PelkAppMenuBuilder::focusTarget()
{
    // With no focused window the reported focus object is not used and the search starts from the
    // focused widget.
    QObject *focus = QGuiApplication::focusWindow() ? QGuiApplication::focusObject() : nullptr;
    // While a menu is open, and while the item chosen from it runs, the
    // application's focus object is the menu or nothing at all; the widget
    // that had the focus underneath keeps it and owns the edit commands.
    if (!focus || qobject_cast<QMenu *>(focus) || qobject_cast<QMenuBar *>(focus))
        focus = QApplication::focusWidget();
    if (!focus || qobject_cast<QMenu *>(focus))
        focus = lastFocusObject();
    if (!focus)
        return nullptr;
    // A scene hosted in a widget window has its container as the
    // application's focus object; the edit commands belong to the item
    // focused inside the scene.
    QQuickWindow *scene = nullptr;
    // Two ways lead into a scene: a container widget names its Qt Quick window in a property, and
    // an item without the active focus leads to the window it lives in. An item that has the
    // active focus sets no scene and is returned as it is.
    if (auto *widget = qobject_cast<QWidget *>(focus))
        scene = qobject_cast<QQuickWindow *>(widget->property(hostedSceneProperty).value<QObject *>());
    else if (auto *item = qobject_cast<QQuickItem *>(focus); item && !item->hasActiveFocus())
        scene = item->window(); // remembered from before the menu: its scene knows the focus now
    if (!scene)
        return focus;
    // The content item is the root of the scene; the active focus resting there means that no
    // particular item has it.
    QQuickItem *inner = scene->activeFocusItem();
    if (inner && inner != scene->contentItem())
        return inner;
    // An open menu takes the active focus out of the scene until it
    // closes; the item that gets it back ends the scene's focus chain.
    QQuickItem *item = scene->contentItem();
    // Each step goes from a focus scope to the item focused within it. With a root that holds a
    // focused panel scope that holds a focused text field, the walk ends at the text field.
    while (item && item->scopedFocusItem())
        item = item->scopedFocusItem();
    if (item && item != scene->contentItem())
        return item;
    // Nothing inside has the focus: no text is being edited, and the
    // container (which takes no text) stands for the scene.
    return focus;
}

bool PelkAppMenuBuilder::isTextInputFocused()
{
    QObject *focus = focusTarget();
    if (!focus)
        return false;
    // The focused object is asked through an input method query and not tested by class, which
    // covers widgets and Qt Quick items alike. An object that does not answer leaves an invalid
    // value, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Returns whether the item may be used, and refreshes its title and visibility on the way; setting
// the enabled state is left to the caller. An item without a binding counts as usable.
bool PelkAppMenuBuilder::validateMenuItem(QAction *item)
{
    const auto it = m_itemBindings.constFind(item);
    if (it == m_itemBindings.constEnd())
        return true;
    const ItemBinding &binding = *it;
    if (binding.title)
        item->setText(menuText(binding.title()));
    if (binding.isHidden) {
        const bool hidden = binding.isHidden();
        item->setVisible(!hidden);
        // A hidden item is refused before its enabled check is asked, which also takes its
        // shortcut out of use in actionForKeys().
        if (hidden)
            return false;
    } else {
        item->setVisible(true);
    }
    // Lets an item give way to typing: with the flag set it is refused while an editor has the
    // focus, and actionForKeys() passes over it.
    if (binding.skipWhenEditingText && isTextInputFocused())
        return false;
    return binding.isEnabled ? binding.isEnabled() : true;
}

// Brings one menu up to date just before it opens, in one of two ways. A submenu with a registered
// builder is emptied and built anew. Any other menu keeps its items and has their titles,
// visibility and enabled state asked again. Accelerators come last in both cases, as they depend
// on the final texts.
void PelkAppMenuBuilder::menuNeedsUpdate(QMenu *menu)
{
    Q_ASSERT(thread() == QThread::currentThread());
    if (!menu)
        return;
    if (const auto title = m_menuTitleUpdaters.constFind(menu); title != m_menuTitleUpdaters.constEnd() && *title) {
        menu->setTitle(menuText((*title)()));
        // The fresh title carries no accelerator mark, so the letters around it are chosen again.
        remarkWhereShown(menu->menuAction());
    }
    if (const auto builder = m_dynamicSubmenuBuilders.constFind(menu); builder != m_dynamicSubmenuBuilders.constEnd()) {
        const PelkMenuElement::Builder build = *builder; // the registry may change while rendering
        clearDynamicMenu(menu);
        if (build)
            appendElements(build(), menu);
        markAccelerators(menu->actions());
        return;
    }
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // A bound item has its title and visibility refreshed inside validateMenuItem(). The
        // registries below serve the others: standard items, the items that open submenus, and
        // dividers.
        if (m_itemBindings.contains(action)) {
            action->setEnabled(validateMenuItem(action));
            continue;
        }
        if (const auto title = m_titleUpdaters.constFind(action); title != m_titleUpdaters.constEnd() && *title)
            action->setText(menuText((*title)()));
        if (const auto hidden = m_hiddenChecks.constFind(action); hidden != m_hiddenChecks.constEnd() && *hidden)
            action->setVisible(!(*hidden)());
        if (const auto standard = m_standardItems.constFind(action); standard != m_standardItems.constEnd())
            action->setEnabled(standardEnabled(*standard));
    }
    // Before the marking, so that the listed windows get accelerators as well.
    if (menu == m_windowsMenu)
        refreshWindowList();
    markAccelerators(menu->actions());
}

void PelkAppMenuBuilder::handleMenuAction(QAction *item)
{
    Q_ASSERT(thread() == QThread::currentThread());
    // An item that has left the registry, or that was bound without an action, does nothing.
    const auto it = m_itemBindings.constFind(item);
    if (it == m_itemBindings.constEnd() || !it->action)
        return;
    // A copy: the action may rebuild menus and so drop its own binding.
    const PelkMenuElement::Action action = it->action;
    action();
}

// Forgets the items of a menu and of its submenus at every depth, and deletes none of them. The
// title and builder of the given menu itself stay, because it lives on to be filled again.
void PelkAppMenuBuilder::unregisterBindings(QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        m_itemBindings.remove(action);
        m_hiddenChecks.remove(action);
        m_titleUpdaters.remove(action);
        m_standardItems.remove(action);
        if (QMenu *submenu = action->menu()) {
            // The nested menu is still needed to reach its items, so they are forgotten before its
            // own title and builder.
            unregisterBindings(submenu);
            m_menuTitleUpdaters.remove(submenu);
            m_dynamicSubmenuBuilders.remove(submenu);
        }
    }
}

void PelkAppMenuBuilder::clearDynamicMenu(QMenu *menu)
{
    // The order matters: first the registries let go, then the signal tells listeners while the
    // items still exist, and only then are they deleted.
    unregisterBindings(menu);
    Q_EMIT itemsDropped(menu);
    // A copy of the list, because removeAction() changes the menu's own one during the loop.
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        menu->removeAction(action);
        // A nested menu's item belongs to that menu; deleting it takes both.
        if (QMenu *submenu = action->menu(); submenu && submenu->parent() == menu)
            delete submenu;
        else if (action->parent() == menu)
            delete action;
    }
}

// Searches the menus depth first, in the order of the bar, for the first usable item with exactly
// this key combination. A refused match does not end the search, so two items can share a shortcut
// when only one is usable at a time. The state is worked out afresh, since the menu may not have
// been opened since it last changed.
QAction *PelkAppMenuBuilder::actionForKeys(QKeyCombination keys)
{
    if (!m_mainMenu)
        return nullptr;
    const QKeySequence wanted(keys);
    QAction *found = nullptr;
    // Held in a std::function so that the lambda can call itself; the shared result stops the
    // search at each level.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (found)
                return;
            if (QMenu *submenu = action->menu()) {
                walk(submenu);
                continue;
            }
            if (action->isSeparator() || action->shortcut() != wanted)
                continue;
            if (m_itemBindings.contains(action)) {
                const bool enabled = validateMenuItem(action);
                action->setEnabled(enabled);
                if (enabled)
                    found = action;
            } else if (const auto standard = m_standardItems.constFind(action);
                       standard != m_standardItems.constEnd()) {
                // A standard item is judged by its present visibility, whereas validateMenuItem()
                // works out a bound item's visibility anew.
                const bool enabled = action->isVisible() && standardEnabled(*standard);
                action->setEnabled(enabled);
                if (enabled)
                    found = action;
            }
        }
    };
    const QList<QAction *> top = m_mainMenu->actions();
    for (QAction *action : top) {
        if (found)
            break;
        if (QMenu *menu = action->menu())
            walk(menu);
    }
    return found;
}

void PelkAppMenuBuilder::perform(QAction *item)
{
    if (!item)
        return;
    // The same two routes the item's triggered signal takes. An item in neither registry, such as
    // a listed window, does nothing here.
    if (m_itemBindings.contains(item))
        handleMenuAction(item);
    else if (const auto standard = m_standardItems.constFind(item); standard != m_standardItems.constEnd())
        performStandard(*standard);
}

PelkAppMenuBuilder::RegistrySizes PelkAppMenuBuilder::registrySizes() const
{
    // Building a submenu again from an unchanged description should give the same counts, because
    // old entries are removed before new ones are added. Standard items are counted only through
    // their titles.
    return {m_itemBindings.size(), m_hiddenChecks.size(), m_titleUpdaters.size(), m_menuTitleUpdaters.size(),
            m_dynamicSubmenuBuilders.size()};
}

void PelkAppMenuBuilder::refreshTopLevelTitles()
{
    if (!m_mainMenu)
        return;
    const QList<QAction *> top = m_mainMenu->actions();
    for (QAction *action : top) {
        QMenu *menu = action->menu();
        if (!menu)
            continue;
        // The application menu has no stored provider, so its title stays the application's name.
        if (const auto title = m_menuTitleUpdaters.constFind(menu); title != m_menuTitleUpdaters.constEnd() && *title)
            menu->setTitle(menuText((*title)()));
    }
    // Marked once after all the titles are set, because the letters are shared out across the
    // whole bar.
    markAccelerators(top);
}

void PelkAppMenuBuilder::addWindowMenuItems(const QList<PelkMenuElement> &items)
{
    if (!m_windowsMenu || items.isEmpty())
        return;
    // The listed windows go first: they are rebuilt below the fixed items.
    removeListedWindows();
    m_windowsMenu->addSeparator();
    appendElements(items, m_windowsMenu);
    // Moves the start of the window list past the new items. A first call with two plain items
    // turns 4 into 7, counting the separator. The list itself comes back when the menu next opens.
    m_windowsMenuFixedItems = int(m_windowsMenu->actions().size());
}

void PelkAppMenuBuilder::removeListedWindows()
{
    // The list is taken before the first removal, so the indexes stay right. It starts at the
    // separator above the windows, which is therefore deleted with them.
    const QList<QAction *> actions = m_windowsMenu->actions();
    for (qsizetype i = m_windowsMenuFixedItems; i < actions.size(); ++i) {
        m_windowsMenu->removeAction(actions.at(i));
        delete actions.at(i);
    }
}

void PelkAppMenuBuilder::refreshWindowList()
{
    QMenu *menu = m_windowsMenu;
    removeListedWindows();
    QWindow *active = PelkAppWindowService::activeWindow();
    bool first = true;
    const QList<QWindow *> windows = PelkAppWindowService::listedWindows();
    for (QWindow *window : windows) {
        // The separator comes with the first window, so an empty list leaves no stray line under
        // the fixed items.
        if (first) {
            menu->addSeparator();
            first = false;
        }
        // These entries stay out of the registries, since removeListedWindows() deletes them
        // without unregistering anything.
        QAction *entry = menu->addAction(menuText(window->title()));
        entry->setCheckable(true);
        entry->setChecked(window == active);
        // Held weakly, because the window may be destroyed while its entry still exists; the
        // pointer is then null.
        QPointer<QWindow> target(window);
        connect(entry, &QAction::triggered, this, [target] { PelkAppWindowService::bringForward(target); });
    }
}

bool PelkAppMenuBuilder::standardEnabled(Standard kind) const
{
    switch (kind) {
    case Standard::hide:
    case Standard::showAll:
    case Standard::quit:
        return true;
    case Standard::hideOthers:
        return m_windows.canHideOthers();
    case Standard::minimize:
        return m_windows.canMinimize();
    case Standard::closeWindow:
        return m_windows.canCloseActive();
    case Standard::bringAllToFront:
        return m_windows.canBringAllToFront();
    case Standard::undo:
    case Standard::redo:
    case Standard::cut:
    case Standard::copy:
    case Standard::paste:
    case Standard::selectAll: {
        QObject *focus = focusTarget();
        if (!focus)
            return false;
        // An edit command is enabled when the focus target has a method of that name without
        // arguments: for Undo the meta-object is searched for "undo()". performStandard() later
        // calls the same name, so the two must agree.
        const QByteArray signature = QByteArray(standardSlot(kind)) + "()";
        return focus->metaObject()->indexOfMethod(signature.constData()) >= 0;
    }
    }
    return false;
}

void PelkAppMenuBuilder::performStandard(Standard kind)
{
    switch (kind) {
    case Standard::hide:
        m_windows.hideApplication();
        return;
    case Standard::hideOthers:
        m_windows.hideOtherApplications();
        return;
    case Standard::showAll:
        m_windows.showAll();
        return;
    case Standard::quit:
        // A host that supplies its own way to quit replaces the plain one entirely.
        if (m_seams.quit)
            m_seams.quit();
        else
            QCoreApplication::quit();
        return;
    case Standard::minimize:
        m_windows.minimizeActive();
        return;
    case Standard::closeWindow:
        m_windows.closeActive();
        return;
    case Standard::bringAllToFront:
        m_windows.bringAllToFront();
        return;
    case Standard::undo:
    case Standard::redo:
    case Standard::cut:
    case Standard::copy:
    case Standard::paste:
    case Standard::selectAll:
        // The target is looked up again when the command runs, as the focus may have moved since
        // the item was enabled.
        if (QObject *focus = focusTarget())
            QMetaObject::invokeMethod(focus, standardSlot(kind));
        return;
    }
}

void PelkAppMenuBuilder::openFeedback()
{
    // The bundle, the language and the way of opening can each come from the host, with the main
    // bundle, a default language and the browser as fallbacks. All are read at the moment of the
    // click, so a changed language counts at once.
    const PelkBundle bundle = m_seams.bundle ? m_seams.bundle() : PelkBundle::main();
    const PelkAppVersion version = PelkAppVersion::current(bundle);
    const PelkLanguage language = m_language ? m_language() : PelkLanguage();
    if (m_seams.openFeedback)
        m_seams.openFeedback(m_appName, version, PelkFeedbackKind::feature, language);
    else
        PelkFeedbackService::openInBrowser(m_appName, version, PelkFeedbackKind::feature, language, std::nullopt);
}

const char *PelkAppMenuBuilder::standardSlot(Standard kind)
{
    // The spelling matters, as Qt finds these methods by name. QLineEdit, QTextEdit and Qt Quick's
    // TextInput and TextEdit offer all six.
    switch (kind) {
    case Standard::undo:
        return "undo";
    case Standard::redo:
        return "redo";
    case Standard::cut:
        return "cut";
    case Standard::copy:
        return "copy";
    case Standard::paste:
        return "paste";
    case Standard::selectAll:
        return "selectAll";
    // The remaining kinds act on windows or the application and have no method on the focused
    // object.
    default:
        return "";
    }
}
