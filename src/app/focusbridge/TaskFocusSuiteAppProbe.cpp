#include "TaskFocusSuiteAppProbe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

std::optional<qint32> TaskFocusSuiteAppProbe::busOwnerPID() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    // GetConnectionUnixProcessID: the daemon answers from the credentials the
    // kernel gave it when the owner connected.
    const QDBusReply<uint> reply = bus.interface()->servicePid(m_app.bundleIdentifier());
    if (!reply.isValid() || reply.value() < 2 || reply.value() > uint(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(reply.value());
}
