/*
 * Backs the session-bus calls with Qt D-Bus: file-local functions are handed out as one table by
 * overDBus(). A notification travels as a signal on a fixed path, interface and member, carrying a
 * name, an object and a flag; observers subscribe to that same triple, filtered on the name.
 * Posting only queues the signal, and flush() waits until it is written.
 */
#include "PelkSessionBusDBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace PelkSessionBus {

namespace {

// Two strings and a bool, in the order post() appends them; a change there must be made here too,
// or observers stop matching.
const QString kSignature = QStringLiteral("ssb");

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

bool flush()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // A round trip to the bus: replies come back in order, so everything
    // queued before the call has been written once its reply is in.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    // Only the arrival of a reply counts, not the id in it. This blocks the caller for up to five
    // seconds; a timeout or an error reply gives false.
    return bus.call(ping, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool post(const QString &name, const QString &object, bool hasObject)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal =
        QDBusMessage::createSignal(text(kNotificationPath), text(kNotificationInterface), text(kNotificationMember));
    signal << name << object << hasObject;
    // True means queued, not delivered.
    return bus.send(signal);
}

bool observe(const QString &name, QObject *receiver, const char *slot)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Matching on the first argument keeps other notifications from waking us.
    return bus.connect(QString(), text(kNotificationPath), text(kNotificationInterface), text(kNotificationMember),
                       {name}, kSignature, receiver, slot);
}

void stopObserving(const QString &name, QObject *receiver, const char *slot)
{
    // The arguments must equal those given to observe(), or the subscription stays in place.
    QDBusConnection::sessionBus().disconnect(QString(), text(kNotificationPath), text(kNotificationInterface),
                                             text(kNotificationMember), {name}, kSignature, receiver, slot);
}

std::optional<bool> nameHasOwner(const QString &name)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the owner is unknown, which differs from false, "nobody owns it".
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    return bus.interface()->isServiceRegistered(name).value();
}

bool claimName(const QString &name)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    // Since queueing is refused, a name held by another connection gives false at once.
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

} // namespace

const Calls &overDBus()
{
    // Filled by position, so the order must follow the fields of Calls.
    static const Calls calls{post, flush, observe, stopObserving, nameHasOwner, claimName};
    return calls;
}

} // namespace PelkSessionBus
