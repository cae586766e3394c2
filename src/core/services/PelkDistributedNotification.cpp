#include "PelkDistributedNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>

const QString PelkDistributedNotification::path = QStringLiteral("/com/quespoon/DistributedNotification");
const QString PelkDistributedNotification::interface = QStringLiteral("com.quespoon.DistributedNotification");
const QString PelkDistributedNotification::member = QStringLiteral("Posted");

namespace {
const QString kSignature = QStringLiteral("ssb");
const char *const kSlot = SLOT(deliver(QString, QString, bool));
} // namespace

PelkDistributedNotification::PelkDistributedNotification(const QString &name, Handler handler, QObject *parent)
    : QObject(parent), m_name(name), m_handler(std::move(handler))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Matching on the first argument keeps other notifications from waking us.
    m_observing = bus.connect(QString(), path, interface, member, {name}, kSignature, this, kSlot);
}

PelkDistributedNotification::~PelkDistributedNotification()
{
    if (m_observing)
        QDBusConnection::sessionBus().disconnect(QString(), path, interface, member, {m_name}, kSignature, this, kSlot);
}

void PelkDistributedNotification::deliver(const QString &name, const QString &object, bool hasObject)
{
    if (name != m_name || !m_handler)
        return;
    m_handler(hasObject ? std::optional<QString>(object) : std::nullopt);
}

bool PelkDistributedNotification::post(const QString &name, const std::optional<QString> &object)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, member);
    signal << name << object.value_or(QString()) << object.has_value();
    if (!bus.send(signal))
        return false;
    return flush();
}

bool PelkDistributedNotification::flush()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    return bus.call(ping, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}
