#pragma once
// A suite application's menu bar, live in the interface language, with its
// keys dispatched in every window of the application. Three parts, made
// from one options value: the menu builder (the bar and what its items may
// do now), the shortcut dispatcher (keys to items, through an application
// event filter) and the window service (the Window menu's list, Minimize,
// Hide, Hide Others, Show All).

#include "PelkAppMenuBuilder.h"
#include "PelkAppMenuOptions.h"
#include "PelkAppWindowService.h"
#include "PelkMenuBarKeyboard.h"
#include "PelkMenuShortcutDispatcher.h"

#include <QKeyCombination>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>

#include <memory>

class QAction;

class PelkAppMenuController final : public QObject {
    Q_OBJECT

public:
    using LanguageProvider = PelkAppMenuOptions::LanguageProvider;
    using RegistrySizes = PelkAppMenuBuilder::RegistrySizes;

    explicit PelkAppMenuController(PelkAppMenuOptions options);
    ~PelkAppMenuController() override;
    PelkAppMenuController(const PelkAppMenuController &) = delete;
    PelkAppMenuController &operator=(const PelkAppMenuController &) = delete;

    // The whole bar, without a parent: the host sets it on its main window
    // (which then owns it). Null once that window has deleted it.
    QMenuBar *mainMenu() const { return m_builder->mainMenu(); }
    QMenu *windowsMenu() const { return m_builder->windowsMenu(); }
    // Alt and a title's letter, F10, and the keys of an open menu.
    PelkMenuBarKeyboard *keyboard() const { return m_keyboard.get(); }
    // The application's own items in the Window menu: after a divider below
    // its standard items, above the list of open windows.
    void addWindowMenuItems(const QList<PelkMenuElement> &items) { m_builder->addWindowMenuItems(items); }

    // What the standard edit commands act on: the focused item of a scene
    // hosted in a widget window rather than the host widget itself.
    static QObject *focusTarget() { return PelkAppMenuBuilder::focusTarget(); }
    // Set on a widget that hosts a Qt Quick window (a window container) to
    // that window: the edit commands then reach the item focused inside it.
    static constexpr const char *hostedSceneProperty = PelkAppMenuBuilder::hostedSceneProperty;
    // The focus target takes text input (a line edit, text edit or Qt Quick
    // text input).
    static bool isTextInputFocused() { return PelkAppMenuBuilder::isTextInputFocused(); }

    // Refreshes a bound item's title and hidden state and answers whether it
    // may run now. Items without a binding answer enabled.
    bool validateMenuItem(QAction *item) { return m_builder->validateMenuItem(item); }
    // What happens before a menu opens (connected to its aboutToShow).
    void menuNeedsUpdate(QMenu *menu) { m_builder->menuNeedsUpdate(menu); }
    // Runs the item's bound action; nothing for an item without one.
    void handleMenuAction(QAction *item) { m_builder->handleMenuAction(item); }

    // The first item under `keys`, in menu-bar order, that may run now;
    // null when none may.
    QAction *actionForKeys(QKeyCombination keys) { return m_builder->actionForKeys(keys); }
    // Runs what choosing the item would run.
    void perform(QAction *item) { m_builder->perform(item); }

    RegistrySizes registrySizes() const { return m_builder->registrySizes(); }

private:
    // In this order: the dispatcher goes first (no key reaches a dying
    // bar), the service last (the builder's items act through it).
    std::unique_ptr<PelkAppWindowService> m_windows;
    std::unique_ptr<PelkAppMenuBuilder> m_builder;
    std::unique_ptr<PelkMenuShortcutDispatcher> m_dispatcher;
    std::unique_ptr<PelkMenuBarKeyboard> m_keyboard;
};
