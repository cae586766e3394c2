#pragma once
// Dispatches the menu bar's keys itself, not through Qt's shortcut map: an
// application event filter takes the keys in any active window of the
// application (widget or Qt Quick), asks for the first item under them that
// may run now and runs it on the key press. The menu's actions only show
// their shortcut, so two items on one key never cancel each other out.

#include <QKeyCombination>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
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
