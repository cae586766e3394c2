#pragma once
// The application delegate over the demo studio fixture, with every seam
// steered: a private command folder, hot keys that only record, one made-up
// 1440 x 900 screen (available area 0, 25, 1440 x 875), a scripted quit
// alert, a counted exit, hand-driven timers, a prepared QML engine and an
// X11 desktop with a tray unless a test says otherwise.
// Header only: only tests that link the application include it.
//
//   PelkTest::ShellFixture shell;                  // nothing launched yet
//   shell.launch();                                // start-up as the program runs it
//   shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskOpenToday));

#include "StudioFixture.h"

#include "controllers/QuickCapturePanelController.h"
#include "controllers/TaskStudioWindowController.h"
#include "shell/PelkTaskAppDelegate.h"

#include "design/PelkEngineSetup.h"
#include "desktop/PelkGlobalHotkeyManager.h"
#include "desktop/PelkHotkeySystem.h"
#include "suite/PelkSuiteCommandBus.h"

#include <QQmlEngine>
#include <QTest>

namespace PelkTest {

// Registers every combination and remembers what happened to it.
class RecordingHotkeySystem final : public PelkHotkeySystem {
public:
    struct Log {
        QList<QPair<quint32, quint32>> registered; // key code, modifiers
        int unregistered = 0;
        Handler handler;
    };
    explicit RecordingHotkeySystem(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    int installHandler(Handler handler) override
    {
        m_log->handler = std::move(handler);
        return 0;
    }
    std::optional<Reference> registerHotKey(quint32 keyCode, quint32 carbonModifiers, PelkHotkeyIdentity) override
    {
        m_log->registered.append({keyCode, carbonModifiers});
        return Reference(m_log->registered.size());
    }
    void unregisterHotKey(Reference) override { ++m_log->unregistered; }

private:
    std::shared_ptr<Log> m_log;
};

inline TaskScreenLayout demoScreen()
{
    return {{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
}

class ShellFixture {
public:
    explicit ShellFixture(StudioFixture::Options options = {}) : m_studio(std::move(options))
    {
        m_bus = std::make_unique<PelkSuiteCommandBus>(m_studio.telemetryDirectory());
        // The sibling runs, so a docked timer stays docked (its status file
        // is absent, which leaves the docked state as it is).
        m_studio.siblingProbe->installed = true;
        m_studio.siblingProbe->running = true;
        PelkEngineSetup::prepare(m_engine);
        createDelegate();
    }

    // A fresh delegate (the previous one is gone first); not launched.
    PelkTaskAppDelegate &createDelegate()
    {
        m_delegate.reset();
        PelkTaskShellSeams seams;
        seams.commandBus = m_bus.get();
        seams.hotkeys = std::make_unique<PelkGlobalHotkeyManager>(std::make_unique<RecordingHotkeySystem>(hotkeys));
        seams.logger = &m_studio.logger();
        seams.engine = &m_engine;
        seams.clock = m_studio.timers().clock();
        seams.screens = [this] { return screens; };
        seams.timerFactory = m_studio.timers().factory();
        seams.alert = [this](const QString &message, const QString &informative, const QStringList &buttons) {
            alerts.append(QStringList{message, informative} + buttons);
            return alertAnswer;
        };
        seams.exitEventLoop = [this] { ++exits; };
        seams.settingsPath = m_studio.home() + QStringLiteral("/config/studio.ini");
        seams.studioRoot = studioRoot;
        seams.version = PelkAppVersion{QStringLiteral("1.2.3"), QStringLiteral("45")};
        seams.hasSystemTray = [this] { return hasSystemTray; };
        seams.isWaylandSession = [this] { return waylandSession; };
        m_delegate = std::make_unique<PelkTaskAppDelegate>(m_studio.viewModel(), std::move(seams));
        return *m_delegate;
    }

    // Launches and lets the window system settle: a studio shown alone at
    // launch has taken the focus before the test goes on, as on a desktop.
    // (The offscreen platform activates every window it shows, the studio's
    // embedded scene too, which a window manager never does: with the
    // capture panel shown as well, waiting would let that take its focus.)
    void launch()
    {
        m_delegate->applicationDidFinishLaunching();
        waitForStudio();
    }
    // Waits until a studio shown at start is active (nothing when it is not
    // shown, or the capture panel has the keyboard). Events run meanwhile, so
    // the command listener's first look may come first.
    void waitForStudio()
    {
        QuickCapturePanelController *capture = m_delegate->quickCaptureController();
        TaskStudioWindowController *studio = m_delegate->studioWindowController();
        if (studio && studio->isVisible() && !(capture && capture->isVisible()))
            (void)QTest::qWaitForWindowActive(studio->window()->windowHandle());
    }

    PelkSuiteCommandEnvelope command(PelkSuiteCommandKind kind, std::optional<QString> payload = std::nullopt,
                                     qint64 ageSeconds = 0)
    {
        return PelkSuiteCommandEnvelope(QUuid::createUuid(), m_studio.timers().now().addSecs(-ageSeconds),
                                        PelkSuiteApp::pelkFocus, PelkSuiteApp::pelkTask, kind, std::nullopt,
                                        std::nullopt, std::move(payload));
    }
    // Leaves the command in the app's command file, as a sibling would; aged
    // by the fixture's clock, or by the real one for the bus's listener,
    // which judges age by the real clock.
    void leaveCommand(PelkSuiteCommandKind kind, qint64 ageSeconds, bool realClock = false)
    {
        PelkSuiteCommandEnvelope envelope = command(kind, std::nullopt, ageSeconds);
        if (realClock)
            envelope.timestamp = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
        if (!m_bus->enqueue(envelope))
            qFatal("cannot write the command file");
    }

    StudioFixture &studio() { return m_studio; }
    TaskStudioViewModel &viewModel() { return m_studio.viewModel(); }
    PelkTaskAppDelegate &delegate() { return *m_delegate; }
    PelkSuiteCommandBus &bus() { return *m_bus; }
    QQmlEngine &engine() { return m_engine; }

    std::shared_ptr<RecordingHotkeySystem::Log> hotkeys = std::make_shared<RecordingHotkeySystem::Log>();
    TaskScreenLayout screens = demoScreen();
    QList<QStringList> alerts;
    int alertAnswer = -1;
    int exits = 0;
    QUrl studioRoot;
    bool hasSystemTray = true;
    bool waylandSession = false;

private:
    StudioFixture m_studio;
    std::unique_ptr<PelkSuiteCommandBus> m_bus;
    QQmlEngine m_engine;
    std::unique_ptr<PelkTaskAppDelegate> m_delegate;
};

} // namespace PelkTest
