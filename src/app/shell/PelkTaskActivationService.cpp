/*
 * Lets a second start of the app hand its request to the running one over the session bus. The
 * later process calls activateRunningInstance(), which sends Activate or ActivateAction with the
 * launcher's ids; in the running process, after publish(), the matching slot checks the caller and
 * passes one startup id to a route. Open takes the same path as Activate.
 */
#include "PelkTaskActivationService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QRegularExpression>

#include <unistd.h>

PelkTaskActivationService::PelkTaskActivationService(Routes routes, QObject *parent)
    : PelkTaskActivationService(std::move(routes), uint(::getuid()), parent)
{
}

PelkTaskActivationService::PelkTaskActivationService(Routes routes, uint trustedUid, QObject *parent)
    : QObject(parent), m_routes(std::move(routes)), m_trustedUid(trustedUid)
{
}

// Exports the slots marked Q_SCRIPTABLE and nothing else of the object. It registers the object
// only and requests no bus name.
bool PelkTaskActivationService::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    return bus.registerObject(objectPath(), interfaceName(), this, QDBusConnection::ExportScriptableSlots);
}

// Blocks the caller until a reply comes or the timeout passes, five seconds by default.
bool PelkTaskActivationService::activateRunningInstance(const QString &action, const QString &startupId,
                                                        const QString &activationToken, int timeoutMilliseconds)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // An empty id is left out rather than sent as an empty string.
    QVariantMap platformData;
    if (!startupId.isEmpty())
        platformData.insert(QStringLiteral("desktop-startup-id"), startupId);
    if (!activationToken.isEmpty())
        platformData.insert(QStringLiteral("activation-token"), activationToken);
    QDBusMessage call;
    if (action.isEmpty()) {
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(), QStringLiteral("Activate"));
        call << platformData;
    } else {
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(),
                                              QStringLiteral("ActivateAction"));
        call << action << QVariantList() << platformData;
    }
    // An error reply and a timeout both have another type than ReplyMessage, so both give false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// "host_TIME123456" gives 123456; an id with text after the digits gives 0.
quint32 PelkTaskActivationService::launchTime(const QString &startupId)
{
    // The time is the id's last part; anything else in it is the launcher's.
    static const QRegularExpression stamped(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch match = stamped.match(startupId);
    bool ok = false;
    // Ten digits can exceed 32 bits, so the number is read as 64 bits and then checked: 4294967295
    // passes, 4294967296 gives 0.
    const qulonglong time = match.hasMatch() ? match.captured(1).toULongLong(&ok) : 0;
    return ok && time <= 0xffffffffULL ? quint32(time) : 0;
}

namespace {

QString launcherStartupId(const QVariantMap &platformData)
{
    // A Wayland compositor's activation token is, to its X11 side, the id of
    // a startup it tracks: either one hands the user's press on.
    const QString startupId = platformData.value(QStringLiteral("desktop-startup-id")).toString();
    return startupId.isEmpty() ? platformData.value(QStringLiteral("activation-token")).toString() : startupId;
}

} // namespace

// True means the error reply has been sent and the slot must return at once. A direct call from
// within the process has no bus caller and passes.
bool PelkTaskActivationService::refuseUntrustedCaller()
{
    if (!calledFromDBus())
        return false;
    const QDBusConnectionInterface *bus = connection().interface();
    const auto uid = bus ? bus->serviceUid(message().service()) : QDBusReply<uint>();
    if (uid.isValid() && uid.value() == m_trustedUid)
        return false;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed."));
    return true;
}

void PelkTaskActivationService::Activate(const QVariantMap &platformData)
{
    if (refuseUntrustedCaller())
        return;
    if (m_routes.activate)
        m_routes.activate(launcherStartupId(platformData));
}

// The caller check is left to Activate, which still sees the same D-Bus call.
void PelkTaskActivationService::Open(const QStringList &uris, const QVariantMap &platformData)
{
    // The app opens no files: opening it again brings it forward.
    (void)uris;
    Activate(platformData);
}

// The caller is checked before the action name is looked at, so a refused caller learns nothing
// about which actions exist.
void PelkTaskActivationService::ActivateAction(const QString &actionName, const QVariantList &parameter,
                                               const QVariantMap &platformData)
{
    (void)parameter;
    if (refuseUntrustedCaller())
        return;
    // An action the app does not know still brings it forward, as a plain
    // activation would.
    const std::function<void(const QString &)> &route =
        actionName == quickCaptureAction() ? m_routes.quickCapture : m_routes.activate;
    // An unset route makes the call do nothing, yet the caller still gets a normal reply.
    if (route)
        route(launcherStartupId(platformData));
}
