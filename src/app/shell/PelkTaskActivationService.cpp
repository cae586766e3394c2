#include "PelkTaskActivationService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <unistd.h>

PelkTaskActivationService::PelkTaskActivationService(Routes routes, QObject *parent)
    : PelkTaskActivationService(std::move(routes), uint(::getuid()), parent)
{
}

PelkTaskActivationService::PelkTaskActivationService(Routes routes, uint trustedUid, QObject *parent)
    : QObject(parent), m_routes(std::move(routes)), m_trustedUid(trustedUid)
{
}

bool PelkTaskActivationService::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    return bus.registerObject(objectPath(), interfaceName(), this, QDBusConnection::ExportScriptableSlots);
}

bool PelkTaskActivationService::activateRunningInstance(const QString &action, int timeoutMilliseconds)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call;
    if (action.isEmpty()) {
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(), QStringLiteral("Activate"));
        call << QVariantMap();
    } else {
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(),
                                              QStringLiteral("ActivateAction"));
        call << action << QVariantList() << QVariantMap();
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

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
    (void)platformData;
    if (refuseUntrustedCaller())
        return;
    if (m_routes.activate)
        m_routes.activate();
}

void PelkTaskActivationService::Open(const QStringList &uris, const QVariantMap &platformData)
{
    // The app opens no files: opening it again brings it forward.
    (void)uris;
    Activate(platformData);
}

void PelkTaskActivationService::ActivateAction(const QString &actionName, const QVariantList &parameter,
                                               const QVariantMap &platformData)
{
    (void)parameter;
    (void)platformData;
    if (refuseUntrustedCaller())
        return;
    // An action the app does not know still brings it forward, as a plain
    // activation would.
    const std::function<void()> &route =
        actionName == quickCaptureAction() ? m_routes.quickCapture : m_routes.activate;
    if (route)
        route();
}
