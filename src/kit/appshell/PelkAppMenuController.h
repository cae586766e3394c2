#pragma once
// Builds a suite application's whole menu bar (application, File, Edit, the
// application's own menus, Window) in the interface language and keeps it
// live: titles, hidden and enabled states are asked again each time a menu
// opens, dynamic submenus are rebuilt, and the bar's top-level titles follow
// a language change at once.
//
// Shortcuts are dispatched here, not by Qt: an application event filter
// takes the keys in any active window of the application (widget or Qt
// Quick), validates the items under them in menu-bar order and runs the
// first enabled one. The actions only show their shortcut, so two items on
// one key never cancel each other out.

#include "PelkMenuElement.h"

#include "cloud/PelkFeedbackKind.h"
#include "foundation/PelkAppVersion.h"
#include "foundation/PelkBundle.h"
#include "services/DesktopSession.h"

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;

// What the controller reaches outside the menus. Empty members take the
// program's own: quitting the event loop, opening the feedback page in the
// browser with the running program's bundle, the X11 desktop.
struct PelkAppMenuSeams {
    std::function<void()> quit;
    std::function<void(const QString &appName, const PelkAppVersion &version, PelkFeedbackKind kind,
                       PelkLanguage language)>
        openFeedback;
    std::function<PelkBundle()> bundle;
    // Hide Others and Show All act on other applications through it.
    std::shared_ptr<DesktopSession> desktop;
};

class PelkAppMenuController final : public QObject {
    Q_OBJECT

public:
    using LanguageProvider = std::function<PelkLanguage()>;

    PelkAppMenuController(QString appName, LanguageProvider language, PelkMenuElement::TextProvider settingsTitle,
                          std::function<void()> onOpenSettings, QList<PelkMenuElement> fileMenuItems,
                          std::optional<PelkEditMenuOverrides> editOverrides, QList<PelkCustomMenu> customMenus,
                          QString closeWindowKeyEquivalent, PelkMenuModifiers closeWindowModifiers,
                          PelkAppMenuSeams seams = {});
    ~PelkAppMenuController() override;
    PelkAppMenuController(const PelkAppMenuController &) = delete;
    PelkAppMenuController &operator=(const PelkAppMenuController &) = delete;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    void hideApplication();
    void hideOtherApplications();
    void showAllApplications();
    DesktopSession *desktop();
    void openFeedback();

    QString m_appName;
    LanguageProvider m_language;
    PelkAppMenuSeams m_seams;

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

    // A key whose override this controller accepted; its press is consumed.
    struct PendingKey {
        QKeyCombination keys;
        QPointer<QAction> action;
    };
    std::optional<PendingKey> m_pendingKey;

    // What Hide and Hide Others hid in this run, for Show All.
    struct HiddenWindow {
        QPointer<QWindow> window;
        bool wasPanel = false;
    };
    QList<HiddenWindow> m_hiddenWindows;
    QList<RunningApplication> m_hiddenApplications;
    bool m_desktopTried = false;
};
