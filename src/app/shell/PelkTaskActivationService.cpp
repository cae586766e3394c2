#include "PelkTaskActivationService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <unistd.h>

PelkTaskActivationService::PelkTaskActivationService(std::function<void()> onActivate, QObject *parent)
    : QObject(parent), m_onActivate(std::move(onActivate))
{
}

bool PelkTaskActivationService::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    return bus.registerObject(objectPath(), interfaceName(), this, QDBusConnection::ExportScriptableSlots);
}

bool PelkTaskActivationService::activateRunningInstance(int timeoutMilliseconds)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.quespoon.pelktask"), objectPath(),
                                                       interfaceName(), QStringLiteral("Activate"));
    call << QVariantMap();
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool PelkTaskActivationService::callerIsTrusted() const
{
    if (!calledFromDBus())
        return true;
    QDBusConnectionInterface *bus = connection().interface();
    if (!bus)
        return false;
    const auto uid = bus->serviceUid(message().service());
    return uid.isValid() && uid.value() == uint(::getuid());
}

void PelkTaskActivationService::Activate(const QVariantMap &platformData)
{
    (void)platformData;
    if (!callerIsTrusted()) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed."));
        return;
    }
    if (m_onActivate)
        m_onActivate();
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
    (void)actionName;
    (void)parameter;
    Activate(platformData);
}
