// The single-instance service on a private session bus over the demo shell,
// called from a second connection as another process would: Activate and
// Open bring the studio forward, ActivateAction("quick-capture") opens the
// capture panel (keeping one already open as it is), any other action only
// brings the studio forward, and a caller running as another user is
// refused without anything happening.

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

// The methods of org.freedesktop.Application as a caller sends them.
QDBusMessage applicationCall(const QString &method, const QString &action)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                       PelkTaskActivationService::objectPath(),
                                                       PelkTaskActivationService::interfaceName(), method);
    if (method == u"Activate")
        call << QVariantMap();
    else if (method == u"Open")
        call << QStringList{QStringLiteral("file:///tmp/x.json")} << QVariantMap();
    else
        call << action << QVariantList() << QVariantMap();
    return call;
}

// The shell launched in the tray only, its service published on the bus.
struct PublishedShell {
    explicit PublishedShell(uint trustedUid = uint(::getuid()))
        : service(PelkTaskActivationService::Routes{[this] { shell.delegate().applicationShouldHandleReopen(true); },
                                                    [this] { shell.delegate().openQuickCapture(); }},
                  trustedUid)
    {
        shell.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = true; });
        shell.launch();
    }
    bool studioShown() { return shell.delegate().studioWindowController()->isVisible(); }
    bool captureShown() { return shell.delegate().quickCaptureController()->isVisible(); }

    ShellFixture shell;
    PelkTaskActivationService service;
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
