#pragma once
// The real PelkTask in its windows, as a user has it: on the test's private
// X server under a window manager (openbox, or the one
// PELK_TEST_WINDOW_MANAGER names) that frames, places and maximises them,
// in a fresh private home over the demo workspace, at the
// demo's moment (libfaketime, the clock running on from there), drawn as
// the machine draws without a test's forced renderer.

#include "AppProcessProbe.h"
#include "AppProcessRun.h"
#include "HelperProcess.h"
#include "StudioFixture.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>

#include <csignal>
#include <functional>
#include <memory>

namespace PelkTest {

inline const QString fakeTimeLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");

// The window manager the windowed tests run under: openbox, as CI has it,
// or the command line in PELK_TEST_WINDOW_MANAGER (e.g. "mutter --x11",
// "xfwm4 --compositor=off", "metacity", "kwin_x11") to see the app under
// another desktop's.
inline QStringList windowManagerCommand()
{
    const QString chosen = qEnvironmentVariable("PELK_TEST_WINDOW_MANAGER").trimmed();
    return chosen.isEmpty() ? QStringList{QStringLiteral("openbox")} : QProcess::splitCommand(chosen);
}

// Why the app cannot be run in its windows here (a test skips with it), or
// empty.
inline QString missingForWindowedApp()
{
    if (const QString missing = missingForRealApp(); !missing.isEmpty())
        return missing;
    const QString windowManager = windowManagerCommand().value(0);
    if (QStandardPaths::findExecutable(windowManager).isEmpty() || !QFile::exists(fakeTimeLibrary))
        return QStringLiteral("needs %1 and libfaketime").arg(windowManager);
    return {};
}

// A key chord (xdotool's names, "ctrl+shift+d") pressed through XTEST, as
// from the keyboard: whatever has the focus gets it.
inline bool pressKeys(const QString &keys)
{
    return runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}).exitCode == 0;
}

// Text typed through XTEST into whatever has the focus.
inline bool typeText(const QString &text)
{
    return runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--clearmodifiers"), text}).exitCode == 0;
}

class WindowManager {
public:
    // Starts the window manager (see windowManagerCommand); true once
    // `tookTheScreen` (the X server's word that a window manager announced
    // itself) holds, so that the app's first windows are already managed.
    // It reads its theme and settings from the system's folders.
    bool start(const std::function<bool()> &tookTheScreen)
    {
        return m_process.start(windowManagerCommand(), {QStringLiteral("XDG_CONFIG_DIRS=/etc/xdg")}) && waitFor(tookTheScreen);
    }
    void stop() { m_process.stop(); }

private:
    HelperProcess m_process;
};

// The desktop a windowed test's initTestCase sets up once the app can run
// here (see missingForWindowedApp): the built app, the test's X server
// reached, and `windowManager` holding the screen as `tookTheScreen` sees it.
// Empty, or what is wrong for the test to fail with.
inline QString startWindowedDesktop(WindowManager &windowManager, bool xServerReached,
                                    const std::function<bool()> &tookTheScreen)
{
    if (!QFile::exists(appPath()))
        return QStringLiteral("no app at %1").arg(appPath());
    if (!xServerReached)
        return QStringLiteral("the test's X server cannot be reached");
    if (!windowManager.start(tookTheScreen))
        return windowManagerCommand().first() + QStringLiteral(" did not take the screen");
    return {};
}

// A windowed test's initTestCase: skips where the app cannot run in its
// windows here (see missingForWindowedApp), and fails where the desktop does
// not come up (see startWindowedDesktop) under `windowManager`, as `eyes`
// (the test's X11Eyes) sees the X server.
#define PELK_START_WINDOWED_DESKTOP(windowManager, eyes)                                                  \
    do {                                                                                                  \
        if (const QString missing = PelkTest::missingForWindowedApp(); !missing.isEmpty())                \
            QSKIP(qPrintable(missing));                                                                   \
        const QString failed = PelkTest::startWindowedDesktop(windowManager, (eyes).isConnected(),        \
                                                              [&] { return (eyes).hasWindowManager(); }); \
        QVERIFY2(failed.isEmpty(), qPrintable(failed));                                                   \
    } while (false)

// How one start of the windowed app differs from the next.
struct WindowedAppStart {
    QString language = QStringLiteral("en"); // LANGUAGE
    bool openGL = false;                     // Qt Quick through OpenGL (Mesa) instead of the default
    bool focusHistory = false;               // the focus app's demo history beside the workspace
    QVariantMap settings;                    // the app's stored settings, as a run before left them
    QStringList environment;                 // further "NAME=value" entries (a scale, a font size)
    // workspace.json a symbolic link to the file, which lies in the home's
    // "Sync" folder (as a synced folder a user links the workspace into).
    bool workspaceLinked = false;
    // The app's standard error: kept for a test's messages, or passed on.
    QProcess::ProcessChannelMode channels = QProcess::SeparateChannels;
};

class WindowedApp {
public:
    WindowedApp() = default;
    WindowedApp(const WindowedApp &) = delete;
    WindowedApp &operator=(const WindowedApp &) = delete;
    ~WindowedApp() { stop(); }

    // Stops the app started before, then starts it anew in a fresh home;
    // false when it did not start. Its windows are for the test to wait for.
    bool start(const WindowedAppStart &how)
    {
        stop();
        m_home = std::make_unique<QTemporaryDir>();
        if (!m_home->isValid())
            return false;
        const PrivateHome place = home();
        copyTree(testFixture(QStringLiteral("app/SharedProductivity")), place.workspaceDirectory());
        if (how.workspaceLinked) {
            const QString synced = linkedWorkspacePath();
            if (!QDir().mkpath(QFileInfo(synced).path()) || !QFile::rename(place.workspacePath(), synced)
                || !QFile::link(synced, place.workspacePath()))
                return false;
        }
        if (how.focusHistory)
            copyTree(testFixture(QStringLiteral("app/PelkFocus")), place.data() + QStringLiteral("/PelkFocus"));
        if (!how.settings.isEmpty()) {
            QSettings settings(place.settingsPath(), QSettings::IniFormat);
            for (auto it = how.settings.cbegin(); it != how.settings.cend(); ++it)
                settings.setValue(it.key(), it.value());
        }
        QProcessEnvironment environment = withEntries(QProcessEnvironment::systemEnvironment(), place.environment());
        environment.insert(QStringLiteral("LANGUAGE"), how.language);
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        if (how.openGL)
            environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        environment.insert(QStringLiteral("LD_PRELOAD"), fakeTimeLibrary);
        environment.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2025-03-12 10:30:00"));
        environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        environment.insert(QStringLiteral("FAKETIME_DONT_RESET"), QStringLiteral("1"));
        environment = withEntries(environment, how.environment);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(how.channels);
        m_process.start(appPath(), {});
        return m_process.waitForStarted();
    }

    // Asks the app to quit as the session does, and ends it if it will not.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QProcess &process() { return m_process; }
    QString standardError() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // Only while a start's home is there.
    PrivateHome home() const { return {m_home->path()}; }
    // Where the workspace lies when the start linked it.
    QString linkedWorkspacePath() const { return m_home->path() + QStringLiteral("/Sync/workspace.json"); }

private:
    QProcess m_process;
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace PelkTest
