#pragma once
// The real PelkTask started by a test on a private X server and session bus,
// in a home of its own over the 30-task demo workspace (started in the tray
// only): its folders and files, starting and stopping it, quick capture
// through the hot key, and writes refused by turning the lock file into a
// folder (no privilege writes past that, so tests hold when run as root).
// Test classes derive from it and call setUpHome() and tearDown() from their
// init() and cleanup().

#include "AppProcessProbe.h"
#include "TestSupport.h"

#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace PelkTest {

class AppProcessRun : public QObject {
public:
    static QString appPath() { return QStringLiteral(PELK_BINARY_DIR "/src/app/PelkTask"); }

protected:
    // For initTestCase: skips where the real app cannot be driven.
    void requireRealApp()
    {
        if (const QString missing = missingForRealApp(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(QFile::exists(appPath()));
    }

    void setUpHome(const QStringList &extraEnvironment = {})
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_environment = QStringList{QStringLiteral("HOME=") + m_home->path(),
                                    QStringLiteral("XDG_DATA_HOME=") + dataHome(),
                                    QStringLiteral("XDG_CONFIG_HOME=") + m_home->path() + QStringLiteral("/config"),
                                    QStringLiteral("XDG_CACHE_HOME=") + m_home->path() + QStringLiteral("/cache"),
                                    QStringLiteral("XDG_DATA_DIRS=") + m_home->path() + QStringLiteral("/sysdata"),
                                    QStringLiteral("PELKTASK_PERSISTENT_TMPDIR=") + m_home->path(),
                                    QStringLiteral("TZ=Europe/Istanbul"),
                                    QStringLiteral("LC_ALL=C.UTF-8"),
                                    QStringLiteral("QT_QPA_PLATFORM=xcb"),
                                    QStringLiteral("QT_QUICK_BACKEND=software")}
            + extraEnvironment;
        QDir().mkpath(workspaceDirectory());
        writeFile(workspacePath(), readFile(testFixture(QStringLiteral("app/SharedProductivity/workspace.json"))));
        SharedProductivityStore store(workspaceDirectory());
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.settings.startInMenuBarOnly = true; });
    }

    void tearDown()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
        QDir(lockPath()).removeRecursively();
        m_home.reset();
    }

    QString dataHome() const { return m_home->path() + QStringLiteral("/data"); }
    QString workspaceDirectory() const { return dataHome() + QStringLiteral("/QuespoOn/SharedProductivity"); }
    QString workspacePath() const { return workspaceDirectory() + QStringLiteral("/workspace.json"); }
    QString lockPath() const { return workspacePath() + QStringLiteral(".lock"); }
    QString telemetryDirectory() const { return dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry"); }
    QString statusPath() const { return *PelkSuiteTelemetryBus(telemetryDirectory()).statusFilePath(PelkSuiteApp::pelkTask); }
    QString logPath() const { return dataHome() + QStringLiteral("/QuespoOn/PelkTask/logs/pelktask.log"); }

    void refuseWrites()
    {
        QFile::remove(lockPath());
        QVERIFY(QDir().mkpath(lockPath()));
    }

    void capture(const QString &text)
    {
        QVERIFY(!capturePanelVisible());
        QVERIFY(openCapturePanelWithKeyboard());
        QCOMPARE(runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}).exitCode, 0);
        QCOMPARE(runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
    }

    // `program` runs the app under another one (strace) when given.
    void startApp(bool waitForLaunch = true, const QString &program = appPath(), const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : std::as_const(m_environment)) {
            const qsizetype eq = entry.indexOf(u'=');
            env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        m_stderr.clear();
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        m_app.start(program, arguments);
        QVERIFY(m_app.waitForStarted());
        if (waitForLaunch)
            QVERIFY2(waitFor([this] { return readFile(logPath()).contains("launched"); }),
                     qPrintable(QString::fromUtf8(m_app.readAllStandardError())));
    }

    void stopApp()
    {
        ::kill(pid_t(m_app.processId()), SIGTERM);
        QVERIFY(m_app.waitForFinished(stateWaitMs));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
        m_stderr = m_app.readAllStandardError();
    }

    std::unique_ptr<QTemporaryDir> m_home;
    QStringList m_environment;
    QProcess m_app;
    QByteArray m_stderr;
};

} // namespace PelkTest
