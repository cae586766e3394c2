#pragma once
// Makes PelkTask one instance per session. The first process owns the
// session-bus name com.quespoon.pelktask and serves
// org.freedesktop.Application on /com/quespoon/pelktask; a later start asks
// it to Activate (the studio comes forward), or to run the "quick-capture"
// action, and leaves. The desktop entry's Quick Capture action and a
// keyboard shortcut bound in the desktop's settings reach the panel the
// same way.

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
    static QString serviceName() { return QStringLiteral("com.quespoon.pelktask"); }
    static QString objectPath() { return QStringLiteral("/com/quespoon/pelktask"); }
    static QString interfaceName() { return QStringLiteral("org.freedesktop.Application"); }
    static QString quickCaptureAction() { return QStringLiteral("quick-capture"); }

    // Each route is given the startup id a launcher handed the later start
    // (DESKTOP_STARTUP_ID), else the activation token the starting program
    // handed it (XDG_ACTIVATION_TOKEN), which it passed on; empty when it
    // had neither.
    struct Routes {
        std::function<void(const QString &startupId)> activate;     // the studio comes forward
        std::function<void(const QString &startupId)> quickCapture; // the capture panel opens
    };

    // Callers on the bus are trusted when they run as `trustedUid`, this
    // process's user unless a test says otherwise.
    explicit PelkTaskActivationService(Routes routes, QObject *parent = nullptr);
    PelkTaskActivationService(Routes routes, uint trustedUid, QObject *parent = nullptr);

    // Publishes the object on the session bus; false without a bus.
    bool publish();
    // Asks the running instance to come forward, or to run `action` when one
    // is named; false when nobody answered or the call was refused. The
    // startup id a launcher gave this process and the activation token the
    // program that started it passed on go along (read before Qt starts,
    // which takes the id out of the environment).
    static bool activateRunningInstance(const QString &action = QString(), const QString &startupId = QString(),
                                        const QString &activationToken = QString(), int timeoutMilliseconds = 5000);
    // The X server time of the launcher's press a startup id carries
    // ("…_TIME<time>"); 0 when it carries none.
    static quint32 launchTime(const QString &startupId);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &actionName, const QVariantList &parameter,
                                     const QVariantMap &platformData);

private:
    // Only processes of this user may steer the app; others get an error reply.
    bool refuseUntrustedCaller();

    Routes m_routes;
    uint m_trustedUid;
};
