// PelkTask as a real process on a private X server and session bus, with a
// private home: set to start in the tray on a server without one, it shows
// its studio; the global hot key captures a task typed through XTEST (and
// Escape drops one); the desktop's ways to quick capture (the bus's
// ActivateAction and `PelkTask --quick-capture`) open the panel, another
// action only brings the studio forward; a change made by the command-line
// tool reaches the live status, a second start hands over to the first and
// leaves, the mini companion takes a task typed into its quick-add field and
// docks the sibling's timer (this process plays the sibling), and SIGTERM
// leaves cleanly.
// What happened is read back from the files (with python3's json) and from
// `pelktask list`.

#include "SiblingFocusFixture.h"
#include "AppProcessProbe.h"
#include "TestSupport.h"

#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace PelkTest;

namespace {

const QString appPath = QStringLiteral(PELK_BINARY_DIR "/src/app/PelkTask");

} // namespace

class TestShellProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = missingForRealApp(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(QFile::exists(appPath));
        QVERIFY(m_home.isValid());
        m_environment = {QStringLiteral("HOME=") + m_home.path(),
                         QStringLiteral("XDG_DATA_HOME=") + dataHome(),
                         QStringLiteral("XDG_CONFIG_HOME=") + m_home.path() + QStringLiteral("/config"),
                         QStringLiteral("XDG_CACHE_HOME=") + m_home.path() + QStringLiteral("/cache"),
                         QStringLiteral("XDG_DATA_DIRS=") + m_home.path() + QStringLiteral("/sysdata"),
                         QStringLiteral("TZ=Europe/Istanbul"),
                         QStringLiteral("LC_ALL=C.UTF-8"),
                         QStringLiteral("QT_QPA_PLATFORM=xcb"),
                         QStringLiteral("QT_QUICK_BACKEND=software"),
                         // An X11 session, whatever session runs the tests.
                         QStringLiteral("XDG_SESSION_TYPE=x11"),
                         QStringLiteral("WAYLAND_DISPLAY=")};
        // A workspace that starts in the tray only; the private server has none.
        SharedProductivityStore store(workspaceDirectory());
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.settings.startInMenuBarOnly = true; });
        QVERIFY(QFile::exists(workspacePath()));
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    void withoutATrayTheStudioShowsAtStart()
    {
        startApp();
        // Keys can be pressed once the app has written its start-up entry.
        QVERIFY2(waitFor([this] { return PelkTest::readFile(logPath()).contains("launched"); }),
                 qPrintable(QString::fromUtf8(m_app.readAllStandardError())));
        QVERIFY(waitFor([this] { return studioShown(); }));
        QVERIFY(PelkTest::readFile(logPath()).contains("No system tray on this desktop"));
    }

    void hotKeyCapturesATask()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        openCaptureAndType(QStringLiteral("Call the bank tomorrow 10:00 #Admin !2"));
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        // The capture and its pin land in one write: the first file that
        // holds the task holds it pinned to Today.
        QString pins;
        QVERIFY(waitFor([&] {
            pins = pythonJson(workspacePath(), "[t['isPinnedToday'] for t in d['tasks'] if t['title'] == 'Call the bank']");
            return pins != QStringLiteral("[]");
        }));
        QCOMPARE(pins, QStringLiteral("[True]"));
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
        const PelkTest::ProcessResult list = PelkTest::runProcess(QStringLiteral(PELKTASK_CLI_PATH), {QStringLiteral("list")}, m_environment);
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains("Call the bank"), list.out.constData());
    }

    void hotKeyCaptureReadsTheWholeLine()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        openCaptureAndType(QStringLiteral("Deploy auth fix #Backend @security !1 ~45m today 15:00"));
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        QVERIFY(waitFor([this] { return pythonJson(workspacePath(), "d['tasks'][0]['title']") == QStringLiteral("Deploy auth fix"); }));
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
        QCOMPARE(pythonJson(workspacePath(),
                            "[(t['priority'], t['estimatedMinutes'], t['isPinnedToday'], t['tags'], "
                            "[p['name'] for p in d['projects'] if p['id'] == t.get('projectID')]) for t in d['tasks'][:1]]"),
                 QStringLiteral("[('urgent', 45, True, ['security'], ['Backend'])]"));
        const PelkTest::ProcessResult list =
            PelkTest::runProcess(QStringLiteral(PELKTASK_CLI_PATH), {QStringLiteral("list"), QStringLiteral("--json")}, m_environment);
        QCOMPARE(list.exitCode, 0);
        const PelkTest::ProcessResult listed = PelkTest::runProcess(
            PelkTest::systemPython(),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys; d=json.loads(sys.argv[1]); "
                            "assert [t['title'] for t in d].count('Deploy auth fix') == 1, d"),
             QString::fromUtf8(list.out)});
        QVERIFY2(listed.exitCode == 0, listed.err.constData());
    }

    void escapeDropsTheTypedLine()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        const QByteArray before = PelkTest::readFile(workspacePath());
        openCaptureAndType(QStringLiteral("Never saved ~5m"));
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Escape")}).exitCode, 0);
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
        // The app takes keys and writes in turn: once a line saved after the
        // Escape is in the file, a save of the dropped one would be too.
        const QString titles = pythonJson(workspacePath(), "[t['title'] for t in d['tasks']]");
        openCaptureAndType(QStringLiteral("Saved after the dropped one"));
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        QVERIFY(waitFor([this] { return pythonJson(workspacePath(), "d['tasks'][0]['title']") == QStringLiteral("Saved after the dropped one"); }));
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
        QCOMPARE(pythonJson(workspacePath(), "[t['title'] for t in d['tasks'][1:]]"), titles);
        QVERIFY(!PelkTest::readFile(workspacePath()).contains("Never saved"));
        QVERIFY(PelkTest::readFile(workspacePath()) != before);
    }

    // What the desktop entry's action and a shortcut bound in the desktop's
    // keyboard settings send; the panel takes the typed line as the hot key's does.
    void quickCaptureActionOverTheBus()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        QVERIFY(!capturePanelVisible());
        const QDBusMessage reply = activateAction(QStringLiteral("quick-capture"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitFor(&capturePanelVisible));
        typeAndSave(QStringLiteral("Book the dentist ~15m"));
    }

    void quickCaptureOptionHandsOverAndLeaves()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        QVERIFY(!capturePanelVisible());
        const PelkTest::ProcessResult second =
            PelkTest::runProcess(appPath, {QStringLiteral("--quick-capture")}, m_environment, {}, PelkTest::stateWaitMs);
        QCOMPARE(second.exitCode, 0);
        QVERIFY(waitFor(&capturePanelVisible));
        typeAndSave(QStringLiteral("Order printer ink"));
        QVERIFY(m_app.state() == QProcess::Running);
    }

    void anotherActionOnlyBringsTheStudioForward()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        closeStudio();
        QCOMPARE(activateAction(QStringLiteral("open-settings")).type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitFor([this] { return studioShown(); }));
        QTest::qWait(300);
        QVERIFY(!capturePanelVisible());
    }

    void changesFromTheCommandLineReachTheLiveStatus()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        const int before = pythonJson(statusPath(), QStringLiteral("d['openTodayCount']")).toInt();
        const PelkTest::ProcessResult add =
            PelkTest::runProcess(QStringLiteral(PELKTASK_CLI_PATH), {QStringLiteral("add"), QStringLiteral("Water plants today")}, m_environment);
        QCOMPARE(add.exitCode, 0);
        QVERIFY(waitFor([&] { return pythonJson(statusPath(), QStringLiteral("d['openTodayCount']")).toInt() == before + 1; }));
    }

    void aSecondStartHandsOverAndLeaves()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        closeStudio();
        const PelkTest::ProcessResult second = PelkTest::runProcess(appPath, {}, m_environment, {}, PelkTest::stateWaitMs);
        QCOMPARE(second.exitCode, 0);
        QVERIFY(waitFor([this] { return studioShown(); }));
        QVERIFY(m_app.state() == QProcess::Running);
    }

    void miniCompanionQuickAddAndDocking()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        // This process plays the sibling: it holds the sibling's bus name and
        // publishes a running session without a task.
        QVERIFY(PelkSuiteApp(PelkSuiteApp::pelkFocus).claimBusName());
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        PelkSuiteTelemetryBus(telemetryDirectory())
            .publishFocusStatus(PelkFocusLiveStatus(now, qint32(QCoreApplication::applicationPid()), true, false,
                                                    QStringLiteral("pomodoro25"), 754, 1500, QString(), std::nullopt,
                                                    std::nullopt, std::nullopt, false, 0, 0, false, false, 0, 0, 0, 0,
                                                    false),
                                true);
        PelkSuiteCommandBus commands(telemetryDirectory());
        QVERIFY(commands.send(PelkSuiteCommandKind::taskOpenMiniCompanion, PelkSuiteApp::pelkFocus, PelkSuiteApp::pelkTask,
                              std::nullopt, std::nullopt, std::nullopt, false, false));
        QVERIFY(waitFor([this] { return pythonJson(statusPath(), QStringLiteral("'miniPanelFrame' in d")) == QStringLiteral("True"); }));
        const QStringList frame =
            pythonJson(statusPath(), QStringLiteral("' '.join(str(int(d['miniPanelFrame'][k])) for k in ('x','y','width','height'))"))
                .split(u' ');
        QCOMPARE(frame.size(), 4);
        QCOMPARE(frame.at(3), QStringLiteral("356"));

        // A click into the quick-add field, a capture and Return, all through XTEST.
        const QPoint click(frame.at(0).toInt() + int(PelkTest::miniQuickAddClickPoint.x()),
                           frame.at(1).toInt() + int(PelkTest::miniQuickAddClickPoint.y()));
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("mousemove"), QString::number(click.x()),
                                                  QString::number(click.y()), QStringLiteral("click"), QStringLiteral("1")})
                     .exitCode,
                 0);
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                                  QStringLiteral("Renew passport ~20m")})
                     .exitCode,
                 0);
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        QVERIFY2(waitFor([this] { return pythonJson(workspacePath(), "[t['title'] for t in d['tasks']]").contains("Renew passport"); }),
                 qPrintable(pythonJson(workspacePath(), "[t['title'] for t in d['tasks']][:5]")));
        const PelkTest::ProcessResult today = PelkTest::runProcess(
            QStringLiteral(PELKTASK_CLI_PATH), {QStringLiteral("list"), QStringLiteral("--today")}, m_environment);
        QCOMPARE(today.exitCode, 0);
        QVERIFY2(today.out.contains("Renew passport"), today.out.constData());

        // The sibling's timer hovers over the panel and docks inside it.
        PelkSuiteTelemetryBus(telemetryDirectory()).postFocusDockHoverTarget(QStringLiteral("mini"));
        QVERIFY(commands.send(PelkSuiteCommandKind::taskDockFocusHUD, PelkSuiteApp::pelkFocus, PelkSuiteApp::pelkTask,
                              std::nullopt, std::nullopt, QStringLiteral("mini"), false, false));
        QVERIFY(waitFor([this] { return pythonJson(statusPath(), QStringLiteral("d['isFocusDockedInside']")) == QStringLiteral("True"); }));
        QVERIFY(waitFor([this] { return pythonJson(statusPath(), QStringLiteral("int(d['miniPanelFrame']['height'])")) == QStringLiteral("438"); }));
    }

    void sigtermLeavesCleanly()
    {
        QVERIFY(m_app.state() == QProcess::Running);
        const QByteArray workspace = PelkTest::readFile(workspacePath());
        QVERIFY(QFile::exists(statusPath()));
        QVERIFY(QFile::exists(tilePath()));
        ::kill(pid_t(m_app.processId()), SIGTERM);
        QVERIFY(m_app.waitForFinished(PelkTest::stateWaitMs));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
        QVERIFY(!QFile::exists(statusPath()));
        QVERIFY(!QFile::exists(tilePath()));
        QCOMPARE(PelkTest::readFile(workspacePath()), workspace);
        const QStringList aside = QDir(workspaceDirectory()).entryList({QStringLiteral("*unreadable*")}, QDir::Files);
        QVERIFY2(aside.isEmpty(), qPrintable(aside.join(u' ')));
    }

private:
    QString dataHome() const { return m_home.path() + QStringLiteral("/data"); }
    QString workspaceDirectory() const { return dataHome() + QStringLiteral("/QuespoOn/SharedProductivity"); }
    QString workspacePath() const { return workspaceDirectory() + QStringLiteral("/workspace.json"); }
    QString telemetryDirectory() const { return dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry"); }
    QString statusPath() const { return *PelkSuiteTelemetryBus(telemetryDirectory()).statusFilePath(PelkSuiteApp::pelkTask); }
    QString tilePath() const { return PelkSuiteTelemetryBus(telemetryDirectory()).liveTilePath(PelkSuiteApp::pelkTask); }
    QString logPath() const { return dataHome() + QStringLiteral("/QuespoOn/PelkTask/logs/pelktask.log"); }

    bool studioShown() const
    {
        return pythonJson(statusPath(), QStringLiteral("'studioWindowFrame' in d")) == QStringLiteral("True");
    }

    // Ctrl+W in the studio, which leaves the live status without its frame.
    void closeStudio()
    {
        QVERIFY(studioShown());
        const PelkTest::ProcessResult focused = PelkTest::runProcess(
            xdotool(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^PelkTask — by QuespoOn$"), QStringLiteral("windowfocus"), QStringLiteral("--sync")});
        QCOMPARE(focused.exitCode, 0);
        // The focus change reaches the app before the keys sent after it.
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("ctrl+w")}).exitCode, 0);
        QVERIFY(waitFor([this] { return !studioShown(); }));
    }

    // org.freedesktop.Application.ActivateAction on the running instance.
    static QDBusMessage activateAction(const QString &action)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("com.quespoon.pelktask"), QStringLiteral("/com/quespoon/pelktask"),
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
        call << action << QVariantList() << QVariantMap();
        // A busy app answers late, not never.
        return QDBusConnection::sessionBus().call(call, QDBus::Block, PelkTest::stateWaitMs);
    }

    // Types into the open capture panel and saves with Return.
    void typeAndSave(const QString &title)
    {
        QVERIFY(waitFor(&capturePanelHasKeyboard));
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), title})
                     .exitCode,
                 0);
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        const QString expected = title.section(u'~', 0, 0).trimmed();
        QVERIFY2(waitFor([&] { return pythonJson(workspacePath(), "[t['title'] for t in d['tasks']]").contains(expected); }),
                 qPrintable(pythonJson(workspacePath(), "[t['title'] for t in d['tasks']][:5]")));
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
    }

    // The hot key until the panel shows, then the text through XTEST.
    void openCaptureAndType(const QString &text)
    {
        QVERIFY(!capturePanelVisible());
        // Keys typed before the panel holds the keyboard are lost.
        QVERIFY(PelkTest::openCapturePanelWithKeyboard());
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text})
                     .exitCode,
                 0);
    }

    void startApp()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : std::as_const(m_environment)) {
            const qsizetype eq = entry.indexOf(u'=');
            env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        m_app.setProcessEnvironment(env);
        m_app.start(appPath, {});
        QVERIFY(m_app.waitForStarted());
    }

    QTemporaryDir m_home;
    QStringList m_environment;
    QProcess m_app;
};

QTEST_GUILESS_MAIN(TestShellProcess)
#include "tst_shell_process_xvfb_dbus.moc"
