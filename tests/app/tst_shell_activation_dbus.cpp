// The single-instance service on a private session bus over the demo shell,
// called from a second connection as another process would: Activate and
// Open bring the studio forward, ActivateAction("quick-capture") opens the
// capture panel (keeping one already open as it is), any other action only
// brings the studio forward, and a caller running as another user is
// refused without anything happening. The startup id a launcher gave the
// later start, else the activation token it was handed, reaches the shell
// with each call, and the press time in it is read as a launcher writes it.

#include "ShellFixture.h"

#include "controllers/QuickCapturePanelController.h"
#include "controllers/TaskStudioWindowController.h"
#include "shell/PelkTaskActivationService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QtTest>

#include <unistd.h>

using PelkTest::ShellFixture;

namespace {

const QString launcherId = QStringLiteral("launcher/PelkTask-7-host_TIME4242");

// The methods of org.freedesktop.Application as a caller sends them, with
// the platform data a later start sends when a launcher gave it an id.
QDBusMessage applicationCall(const QString &method, const QString &action)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                       PelkTaskActivationService::objectPath(),
                                                       PelkTaskActivationService::interfaceName(), method);
    const QVariantMap platformData{{QStringLiteral("desktop-startup-id"), launcherId}};
    if (method == u"Activate")
        call << platformData;
    else if (method == u"Open")
        call << QStringList{QStringLiteral("file:///tmp/x.json")} << platformData;
    else
        call << action << QVariantList() << platformData;
    return call;
}

// The shell launched in the tray only, its service published on the bus.
struct PublishedShell {
    explicit PublishedShell(uint trustedUid = uint(::getuid()))
        : service(PelkTaskActivationService::Routes{[this](const QString &startupId) {
                                                        startupIds << startupId;
                                                        shell.delegate().reopenForLaunch(startupId);
                                                    },
                                                    [this](const QString &startupId) {
                                                        startupIds << startupId;
                                                        shell.delegate().openQuickCaptureForLaunch(startupId);
                                                    }},
                  trustedUid)
    {
        shell.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = true; });
        shell.launch();
    }
    bool studioShown() { return shell.delegate().studioWindowController()->isVisible(); }
    bool captureShown() { return shell.delegate().quickCaptureController()->isVisible(); }

    ShellFixture shell;
    PelkTaskActivationService service;
    QStringList startupIds;
};

} // namespace

class TestShellActivation : public QObject {
    Q_OBJECT

    // Served by the test's own event loop while it waits.
    QDBusMessage callFromAnotherConnection(const QDBusMessage &call)
    {
        QDBusPendingCall pending = m_caller.asyncCall(call, PelkTest::stateWaitMs);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 2 * PelkTest::stateWaitMs))
            return QDBusMessage();
        return pending.reply();
    }

    QDBusConnection m_caller{QString()};

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus");
        m_caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("another process"));
        QVERIFY(m_caller.isConnected());
        QVERIFY(m_caller.baseService() != QDBusConnection::sessionBus().baseService());
    }

    void callsReachTheShell_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("studio");
        QTest::addColumn<bool>("capture");
        QTest::newRow("Activate") << "Activate" << QString() << true << false;
        QTest::newRow("Open") << "Open" << QString() << true << false;
        QTest::newRow("the quick-capture action") << "ActivateAction" << "quick-capture" << false << true;
        QTest::newRow("another action") << "ActivateAction" << "open-settings" << true << false;
        QTest::newRow("a near miss") << "ActivateAction" << "Quick-Capture" << true << false;
        QTest::newRow("no action name") << "ActivateAction" << "" << true << false;
    }
    void callsReachTheShell()
    {
        QFETCH(QString, method);
        QFETCH(QString, action);
        QFETCH(bool, studio);
        QFETCH(bool, capture);
        PublishedShell app;
        QVERIFY(app.service.publish());
        QVERIFY(!app.studioShown());
        QVERIFY(!app.captureShown());

        const QDBusMessage reply = callFromAnotherConnection(applicationCall(method, action));

        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(app.studioShown(), studio);
        QCOMPARE(app.captureShown(), capture);
        QCOMPARE(app.startupIds, QStringList{launcherId});
    }

    // What a later start hands on: a launcher's startup id, else the
    // activation token the program that started it passed on.
    void theLaterStartsIdReachesTheShell_data()
    {
        QTest::addColumn<QString>("startupId");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("reaching");
        QTest::newRow("a startup id") << launcherId << QString() << launcherId;
        QTest::newRow("an activation token") << QString() << "token_TIME77" << "token_TIME77";
        QTest::newRow("both: the launcher's id") << launcherId << "token_TIME77" << launcherId;
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void theLaterStartsIdReachesTheShell()
    {
        QFETCH(QString, startupId);
        QFETCH(QString, token);
        QFETCH(QString, reaching);
        PublishedShell app;
        QVERIFY(app.service.publish());
        QVariantMap platformData;
        if (!startupId.isEmpty())
            platformData.insert(QStringLiteral("desktop-startup-id"), startupId);
        if (!token.isEmpty())
            platformData.insert(QStringLiteral("activation-token"), token);
        QDBusMessage call = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                           PelkTaskActivationService::objectPath(),
                                                           PelkTaskActivationService::interfaceName(),
                                                           QStringLiteral("Activate"));
        call << platformData;
        QCOMPARE(callFromAnotherConnection(call).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(app.startupIds, QStringList{reaching});
        QVERIFY(app.studioShown());
    }

    void aStartupIdGivesTheLaunchersPressTime_data()
    {
        QTest::addColumn<QString>("startupId");
        QTest::addColumn<quint32>("time");
        QTest::newRow("a launcher's") << launcherId << quint32(4242);
        QTest::newRow("the largest server time") << "x_TIME4294967295" << quint32(4294967295U);
        QTest::newRow("none") << QString() << quint32(0);
        QTest::newRow("no time in it") << "launcher/PelkTask-7-host" << quint32(0);
        QTest::newRow("a time not at the end") << "x_TIME12-more" << quint32(0);
        QTest::newRow("no digits") << "x_TIME" << quint32(0);
        QTest::newRow("past 32 bits") << "x_TIME4294967296" << quint32(0);
        QTest::newRow("far past 32 bits") << "x_TIME99999999999999999999" << quint32(0);
    }
    void aStartupIdGivesTheLaunchersPressTime()
    {
        QFETCH(QString, startupId);
        QFETCH(quint32, time);
        QCOMPARE(PelkTaskActivationService::launchTime(startupId), time);
    }

    void quickCaptureKeepsAnOpenPanelAsItIs()
    {
        PublishedShell app;
        QVERIFY(app.service.publish());
        const QDBusMessage call = applicationCall(QStringLiteral("ActivateAction"), QStringLiteral("quick-capture"));
        QCOMPARE(callFromAnotherConnection(call).type(), QDBusMessage::ReplyMessage);
        QQuickItem *view = app.shell.delegate().quickCaptureController()->root();
        QVERIFY(view);
        // A second press of the desktop's shortcut neither closes the panel
        // nor gives it a fresh, empty view.
        QCOMPARE(callFromAnotherConnection(call).type(), QDBusMessage::ReplyMessage);
        QVERIFY(app.captureShown());
        QCOMPARE(app.shell.delegate().quickCaptureController()->root(), view);
        QVERIFY(!app.studioShown());
    }

    void anotherUsersCallerIsRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("action");
        QTest::newRow("Activate") << "Activate" << QString();
        QTest::newRow("Open") << "Open" << QString();
        QTest::newRow("quick capture") << "ActivateAction" << "quick-capture";
        QTest::newRow("another action") << "ActivateAction" << "open-settings";
    }
    void anotherUsersCallerIsRefused()
    {
        QFETCH(QString, method);
        QFETCH(QString, action);
        // The service trusts a user other than the one every caller here runs as.
        PublishedShell app(uint(::getuid()) + 1);
        QVERIFY(app.service.publish());

        const QDBusMessage reply = callFromAnotherConnection(applicationCall(method, action));

        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QVERIFY(!app.studioShown());
        QVERIFY(!app.captureShown());
    }
};

QTEST_MAIN(TestShellActivation)
#include "tst_shell_activation_dbus.moc"
