#pragma once
// Makes PelkTask one instance per session. The first process owns the
// session-bus name com.quespoon.pelktask and serves
// org.freedesktop.Application on /com/quespoon/pelktask; a later start asks
// it to Activate (the studio comes forward) and leaves.

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class PelkTaskActivationService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    static QString objectPath() { return QStringLiteral("/com/quespoon/pelktask"); }
    static QString interfaceName() { return QStringLiteral("org.freedesktop.Application"); }

    explicit PelkTaskActivationService(std::function<void()> onActivate, QObject *parent = nullptr);

    // Publishes the object on the session bus; false without a bus.
    bool publish();
    // Asks the running instance to come forward; false when nobody answered.
    static bool activateRunningInstance(int timeoutMilliseconds = 5000);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &actionName, const QVariantList &parameter,
                                     const QVariantMap &platformData);

private:
    // Only processes of this user may steer the app.
    bool callerIsTrusted() const;

    std::function<void()> m_onActivate;
};
