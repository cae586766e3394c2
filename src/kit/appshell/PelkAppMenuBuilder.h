#pragma once
// Builds a suite application's whole menu bar (application, File, Edit, the
// application's own menus, Window) in the interface language and keeps it
// live: titles, hidden and enabled states are asked again each time a menu
// opens, dynamic submenus are rebuilt, and the bar's top-level titles follow
// a language change at once. It answers which item a key would run; the
// shortcut dispatcher asks it. The Window menu's list and the standard
// window commands act through the window service.

#include "PelkAppMenuOptions.h"

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class PelkAppWindowService;
class QAction;

class PelkAppMenuBuilder final : public QObject {
    Q_OBJECT

public:
    // `windows` outlives the builder.
    PelkAppMenuBuilder(PelkAppMenuOptions options, PelkAppWindowService &windows, QObject *parent = nullptr);
    ~PelkAppMenuBuilder() override;
    PelkAppMenuBuilder(const PelkAppMenuBuilder &) = delete;
    PelkAppMenuBuilder &operator=(const PelkAppMenuBuilder &) = delete;

    // The whole bar, without a parent: the host sets it on its main window
    // (which then owns it). Null once that window has deleted it.
    QMenuBar *mainMenu() const { return m_mainMenu; }
    QMenu *windowsMenu() const { return m_windowsMenu; }
    // The application's own items in the Window menu: after a divider below
    // its standard items, above the list of open windows.
    void addWindowMenuItems(const QList<PelkMenuElement> &items);

    // What the standard edit commands act on: the focused item of a scene
    // hosted in a widget window rather than the host widget itself.
    static QObject *focusTarget();
    // Set on a widget that hosts a Qt Quick window (a window container) to
    // that window: the edit commands then reach the item focused inside it.
    static constexpr const char *hostedSceneProperty = "pelkHostedScene";
    // The focus target takes text input (a line edit, text edit or Qt Quick
    // text input).
    static bool isTextInputFocused();

    // Refreshes a bound item's title and hidden state and answers whether it
    // may run now. Items without a binding answer enabled.
    bool validateMenuItem(QAction *item);
    // What happens before a menu opens (connected to its aboutToShow).
    void menuNeedsUpdate(QMenu *menu);
    // Runs the item's bound action; nothing for an item without one.
    void handleMenuAction(QAction *item);

    // The first item under `keys`, in menu-bar order, that may run now;
    // null when none may.
    QAction *actionForKeys(QKeyCombination keys);
    // Runs what choosing the item would run.
    void perform(QAction *item);

    struct RegistrySizes {
        qsizetype itemBindings = 0;
        qsizetype hiddenChecks = 0;
        qsizetype titleUpdaters = 0;
        qsizetype menuTitleUpdaters = 0;
        qsizetype dynamicSubmenuBuilders = 0;
        friend bool operator==(const RegistrySizes &, const RegistrySizes &) = default;
    };
    RegistrySizes registrySizes() const;

Q_SIGNALS:
    // The items of `menu` were deleted (a dynamic submenu rebuilt); null
    // when the whole bar went with the window that held it.
    void itemsDropped(const QMenu *menu);

private:
    struct ItemBinding {
        PelkMenuElement::TextProvider title;
        PelkMenuElement::Condition isEnabled;
        PelkMenuElement::Condition isHidden;
        bool skipWhenEditingText = false;
        PelkMenuElement::Action action;
    };
    enum class Standard {
        hide, hideOthers, showAll, quit,
        minimize, closeWindow, bringAllToFront,
        undo, redo, cut, copy, paste, selectAll,
    };

    static const char *standardSlot(Standard kind);
    QString text(const char *en, const char *tr) const;
    QMenu *addTopLevelMenu(PelkMenuElement::TextProvider title);
    QAction *addBoundItem(QMenu *menu, PelkMenuElement::TextProvider title, const QString &keyEquivalent,
                          PelkMenuModifiers modifiers, ItemBinding binding);
    QAction *addStandardItem(QMenu *menu, Standard kind, PelkMenuElement::TextProvider title,
                             const QString &keyEquivalent, PelkMenuModifiers modifiers);
    void appendElements(const QList<PelkMenuElement> &elements, QMenu *menu);
    void populateEditMenu(QMenu *menu, const std::optional<PelkEditMenuOverrides> &overrides);
    void unregisterBindings(QMenu *menu);
    void clearDynamicMenu(QMenu *menu);
    void refreshTopLevelTitles();
    void refreshWindowList();
    void removeListedWindows();

    bool standardEnabled(Standard kind) const;
    void performStandard(Standard kind);
    void openFeedback();

    QString m_appName;
    PelkAppMenuOptions::LanguageProvider m_language;
    PelkAppMenuSeams m_seams;
    PelkAppWindowService &m_windows;

    QPointer<QMenuBar> m_mainMenu;
    QPointer<QMenu> m_windowsMenu;
    int m_windowsMenuFixedItems = 0;

    QHash<QAction *, ItemBinding> m_itemBindings;
    QHash<QAction *, PelkMenuElement::Condition> m_hiddenChecks;
    QHash<QAction *, PelkMenuElement::TextProvider> m_titleUpdaters;
    QHash<QMenu *, PelkMenuElement::TextProvider> m_menuTitleUpdaters;
    QHash<QMenu *, PelkMenuElement::Builder> m_dynamicSubmenuBuilders;
    // The standard items of the application, Edit and Window menus.
    QHash<QAction *, Standard> m_standardItems;
};
