#pragma once
// The application's menu bar, described for the kit's menu controller: the
// eleven File items, the Workspace menu, Settings, Ctrl+W and the Window
// menu's Today at a Glance, with titles in the view model's language. The
// controller adds the application, Edit and Window menus, dispatches the
// shortcuts from every window of the app (so they reach the panels while
// the studio is hidden) and lets text being edited keep the keys of items
// that give way to it.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class PelkAppMenuController;
class QAction;
class QMenuBar;
class TaskStudioViewModel;

class PelkTaskMainMenu final : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString en;
        QString tr;
        QString keyEquivalent; // "k", "1", "," …; empty: no shortcut
        bool shift = false;    // with Shift as well as Ctrl
        std::function<void()> action;
        bool skipWhenEditingText = false;
    };
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> quit;
        // Window ▸ Today at a Glance: the tray's popover, also where the
        // desktop has no tray; absent: no such item.
        std::function<void()> showTodayAtAGlance;
    };

    // `file` and `workspace` in menu order; nothing is a divider.
    PelkTaskMainMenu(TaskStudioViewModel &viewModel, QList<std::optional<Item>> file,
                     QList<std::optional<Item>> workspace, Actions actions, QObject *parent = nullptr);
    ~PelkTaskMainMenu() override;

    // The bar; the studio window takes it over.
    QMenuBar *mainMenu() const;
    PelkAppMenuController *controller() const { return m_controller.get(); }

    // The File or Workspace item with this English title, or null.
    QAction *action(const QString &englishTitle) const;
    // The top-level menus' titles as shown now.
    QStringList menuTitles() const;

    static bool isTextInputFocused();

private:
    std::unique_ptr<PelkAppMenuController> m_controller;
    QHash<QString, QPointer<QAction>> m_actions;
};
