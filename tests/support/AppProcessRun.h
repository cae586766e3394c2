#pragma once
// The real PelkTask started by a test on a private X server and session bus,
// in a home of its own over the 30-task demo workspace (started in the tray
// only): its folders and files, starting and stopping it, quick capture
// through the hot key, and writes refused by turning the lock file into a
// folder (no privilege writes past that, so tests hold when run as root).
// Test classes derive from it and call setUpHome() and tearDown() from their
// init() and cleanup().

#include "AppProcessProbe.h"
#include "HelperProcess.h"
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

// The app the tests start: this build's, or the one PELK_TEST_APP names
// (another build, to see a test fail on the code before a fix).
inline QString appPath()
{
    const QString chosen = qEnvironmentVariable("PELK_TEST_APP");
    return chosen.isEmpty() ? QStringLiteral(PELK_BINARY_DIR "/src/app/PelkTask") : chosen;
}

// Where the real app keeps its things in a private home at `root`, and the
// environment that sends it there, in the tests' time zone and locale, on X.
struct PrivateHome {
    QString root;

    QString data() const { return root + QStringLiteral("/data"); }
    QString workspaceDirectory() const { return data() + QStringLiteral("/QuespoOn/SharedProductivity"); }
    QString workspacePath() const { return workspaceDirectory() + QStringLiteral("/workspace.json"); }
    QString settingsPath() const { return root + QStringLiteral("/config/QuespoOn/PelkTask.conf"); }
    QString logPath() const { return data() + QStringLiteral("/QuespoOn/PelkTask/logs/pelktask.log"); }

    // Every folder the app keeps copies in, or merges and removes an earlier
    // session's from, is in the home too (made here): a real session's wait
    // in the machine's own.
    QStringList environment() const
    {
        QDir().mkpath(CopyFoldersInHome::temporary(root));
        QDir().mkpath(CopyFoldersInHome::runtime(root));
        QFile::setPermissions(CopyFoldersInHome::runtime(root), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return {QStringLiteral("HOME=") + root,
                QStringLiteral("PELKTASK_PERSISTENT_TMPDIR=") + root,
                QStringLiteral("XDG_RUNTIME_DIR=") + CopyFoldersInHome::runtime(root),
                QStringLiteral("TMPDIR=") + CopyFoldersInHome::temporary(root),
                QStringLiteral("XDG_DATA_HOME=") + data(),
                QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/config"),
                QStringLiteral("XDG_CACHE_HOME=") + root + QStringLiteral("/cache"),
                QStringLiteral("XDG_DATA_DIRS=") + root + QStringLiteral("/sysdata"),
                QStringLiteral("TZ=Europe/Istanbul"),
                QStringLiteral("LC_ALL=C.UTF-8"),
                QStringLiteral("QT_QPA_PLATFORM=xcb")};
    }
};

class AppProcessRun : public QObject {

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
        m_environment = home().environment()
            + QStringList{QStringLiteral("PELKTASK_PERSISTENT_TMPDIR=") + m_home->path(), QStringLiteral("QT_QUICK_BACKEND=software")}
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

    PrivateHome home() const { return {m_home->path()}; }
    QString dataHome() const { return home().data(); }
    QString workspaceDirectory() const { return home().workspaceDirectory(); }
    QString workspacePath() const { return home().workspacePath(); }
    QString lockPath() const { return workspacePath() + QStringLiteral(".lock"); }
    QString telemetryDirectory() const { return dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry"); }
    QString statusPath() const { return *PelkSuiteTelemetryBus(telemetryDirectory()).statusFilePath(PelkSuiteApp::pelkTask); }
    QString logPath() const { return home().logPath(); }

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
        m_stderr.clear();
        m_app.setProcessEnvironment(withEntries(QProcessEnvironment::systemEnvironment(), m_environment));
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
