#pragma once
// The session-bus calls the suite makes, behind one table. Programs that live
// on the bus (the app, the tests) link the Qt D-Bus implementation of it; the
// command-line tool reaches the bus only when a command announces something,
// so it links a stand-in that loads the same implementation from a module on
// first use, and a command that never posts never maps Qt D-Bus at all.
//
// Without a session bus every call does nothing and reports failure.

#include <QString>

#include <optional>

class QObject;

namespace PelkSessionBus {

// The suite's notification signal: (s name, s object, b hasObject).
inline constexpr const char *kNotificationPath = "/com/quespoon/DistributedNotification";
inline constexpr const char *kNotificationInterface = "com.quespoon.DistributedNotification";
inline constexpr const char *kNotificationMember = "Posted";

struct Calls {
    // Sends the notification signal; false without a bus.
    bool (*post)(const QString &name, const QString &object, bool hasObject);
    // Waits until everything this process queued on the bus was written.
    bool (*flush)();
    // Delivers the notifications named `name` to `slot` of `receiver`
    // (QString name, QString object, bool hasObject) on its thread.
    bool (*observe)(const QString &name, QObject *receiver, const char *slot);
    void (*stopObserving)(const QString &name, QObject *receiver, const char *slot);
    // Whether a bus name has an owner; nothing without a bus.
    std::optional<bool> (*nameHasOwner)(const QString &name);
    // Takes a bus name for this process unless another process holds it.
    bool (*claimName)(const QString &name);
};

// The calls of this program: defined by the implementation it links.
const Calls &calls();

} // namespace PelkSessionBus
