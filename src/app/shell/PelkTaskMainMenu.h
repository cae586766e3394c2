#pragma once
// The application's menu bar: the application, File, Edit, Workspace and
// Window menus with their Ctrl shortcuts, in English or Turkish. Shortcuts
// are dispatched here rather than by Qt, from every window of the app (the
// studio, the panels, the popover), so they also work while the studio is
// hidden: the first enabled item in menu-bar order takes a key. Items that
// give way to text editing are disabled while a text input has the focus,
// and the Edit menu then acts on that input, so exactly one item owns a key
// at any moment.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
#include <QMenuBar>
class TaskStudioViewModel;

class PelkTaskMainMenu final : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString en;
        QString tr;
        QKeySequence shortcut;
        std::function<void()> action;
        bool skipWhenEditingText = false;
        std::function<bool()> isEnabled; // absent: always
    };
    struct Menu {
        QString en;
        QString tr;
        QList<std::optional<Item>> items; // nothing: a separator
    };

    // `menus` in menu-bar order; titles follow the view model's language.
    PelkTaskMainMenu(TaskStudioViewModel &viewModel, QList<Menu> menus, QObject *parent = nullptr);
    ~PelkTaskMainMenu() override;

    // The bar; the studio window takes it over (it is deleted with the window).
    QMenuBar *mainMenu() const { return m_bar; }

    // Every item action in menu-bar order.
    QList<QAction *> actions() const;
    // The item with this English title, or null.
    QAction *action(const QString &englishTitle) const;
    // The titles of the top-level menus as shown now.
    QStringList menuTitles() const;

    // Re-reads titles and enabled states (done on every key and menu opening).
    void refresh();
    // Runs the first enabled item bound to the keys; false when none took them.
    bool dispatch(const QKeySequence &keys);

    // A text input has the keyboard (QLineEdit, QTextEdit, QML text fields).
    static bool isTextInputFocused();
    // Sends an edit action ("undo", "copy" …) to the focused text input;
    // false when it has no such slot.
    static bool sendToFocusedText(const char *method);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        Item item;
        QPointer<QAction> action; // gone once the studio window took the bar down
    };
    bool itemEnabled(const Binding &binding) const;

    TaskStudioViewModel &m_viewModel;
    QList<Menu> m_menus;
    QPointer<QMenuBar> m_bar;
    QList<QPointer<QMenu>> m_menuWidgets;
    QList<Binding> m_bindings;
};
