#pragma once
// Dispatches the menu bar's keys itself, not through Qt's shortcut map: an
// application event filter takes the keys in any active window of the
// application (widget or Qt Quick), asks for the first item under them that
// may run now and runs it on the key press. The menu's actions only show
// their shortcut, so two items on one key never cancel each other out.
// A chord of the desktop's (Super held) that no item takes is swallowed, so
// no field of any window types its letter.

#include <QKeyCombination>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QKeyEvent;
class QMenu;

class PelkMenuShortcutDispatcher final : public QObject {
    Q_OBJECT

public:
    // The first item under the keys that may run now, or null.
    using Lookup = std::function<QAction *(QKeyCombination)>;
    using Perform = std::function<void(QAction *)>;

    PelkMenuShortcutDispatcher(Lookup lookup, Perform perform, QObject *parent = nullptr);
    ~PelkMenuShortcutDispatcher() override;

    // A key taken for an item of `menu` no longer runs anything: the menu
    // dropped its items. Null forgets any taken key.
    void forgetKeysIn(const QMenu *menu);

    // Keys no window of the app may take as typing: the press is swallowed.
    static bool isDesktopChord(const QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Lookup m_lookup;
    Perform m_perform;

    // A key whose override this dispatcher accepted; its press is consumed.
    struct PendingKey {
        QKeyCombination keys;
        QPointer<QAction> action;
    };
    std::optional<PendingKey> m_pendingKey;
};
