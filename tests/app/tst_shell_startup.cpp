// Start-up on the demo fixture: what waits in the command file, how old it
// is, the menu-bar-only setting, a desktop without a tray and a request for
// quick capture decide whether the studio shows; a Wayland session gets no
// hot key.

#include "ShellFixture.h"

#include "controllers/MenuBarTaskController.h"
#include "controllers/QuickCapturePanelController.h"
#include "controllers/TaskStudioWindowController.h"
#include "shell/PelkTaskMainMenu.h"
#include "shell/PelkTaskRenderer.h"

#include "PelkMenuDump.h"
#include "appshell/PelkAppMenuController.h"
#include "foundation/PelkLogEntry.h"

#include <QProcessEnvironment>
#include <QtTest>

using PelkTest::ShellFixture;

// Feeds PelkTask's launch decisions with made-up machine states and checks what comes out. Two
// tests hand plain values to static functions, one choosing the renderer and one detecting a
// Wayland session, and need no running shell. The others build a fresh ShellFixture, so no
// settings or waiting commands carry over between rows. They put the preconditions in place first
// (settings, a command left in the file, early requests, the faked desktop), then run start-up and
// read the result back from the delegate's controllers, the view model or the log. That order
// matters, because start-up is the step under test.
class TestShellStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected value follows three rules: without a render node software is preferred, Mesa's
    // "1" forces it even with a GPU, and a backend named in either of the first two columns turns
    // it off even without a GPU. Mesa's "0" counts as not asking, so a GPU with "0" gives false.
    void rendererFollowsTheMachine_data()
    {
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<QString>("mesaSoftware");
        QTest::addColumn<QStringList>("renderNodes");
        QTest::addColumn<bool>("software");
        // Named as Linux names a DRM render node. An empty list stands for a machine without a
        // GPU, so the result doesn't depend on the hardware the tests run on.
        const QStringList gpu{QStringLiteral("renderD128")};
        QTest::newRow("no GPU") << QString() << QString() << QString() << QStringList() << true;
        QTest::newRow("a GPU") << QString() << QString() << QString() << gpu << false;
        QTest::newRow("a GPU, Mesa told to draw in software") << QString() << QString() << "1" << gpu << true;
        QTest::newRow("a GPU, Mesa software off") << QString() << QString() << "0" << gpu << false;
        QTest::newRow("no GPU, backend chosen") << "rhi" << QString() << QString() << QStringList() << false;
        QTest::newRow("no GPU, OpenGL chosen") << QString() << "opengl" << QString() << QStringList() << false;
    }

    void rendererFollowsTheMachine()
    {
        // QFETCH looks a column up by name and needs the exact type given to addColumn, so a
        // renamed or retyped column has to change in both functions.
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(QString, mesaSoftware);
        QFETCH(QStringList, renderNodes);
        QFETCH(bool, software);
        // The first three members are all strings filled by position, so swapping two would still
        // compile and test the wrong setting.
        QCOMPARE(PelkTaskRenderer::prefersSoftware({quickBackend, rhiBackend, mesaSoftware, renderNodes}), software);
    }

    void startUpDecidesTheStudio_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("menuBarOnly");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("studio");
        // With nothing waiting the setting alone decides, which gives the baseline for the command
        // rows below.
        QTest::newRow("nothing waiting") << QString() << 0 << false << false << true;
        QTest::newRow("nothing waiting, menu bar only") << QString() << 0 << true << false << false;
        const QStringList silentKinds{"taskOpenMiniCompanion", "taskDockFocusHUD", "taskOpenQuickCapture",
                                      "taskCompleteTask", "taskRefreshFromFocus"};
        // The ages sit on both sides of the limit for a silent launch. At 24 s the launch is
        // silent and the studio stays hidden whatever the setting. At 26 s the command no longer
        // counts and the setting decides again: taskDockFocusHUD at 26 s shows the studio by
        // default and hides it with menu-bar-only. Five kinds, two ages and two settings make 20
        // rows.
        for (const QString &kind : silentKinds) {
            for (int age : {24, 26}) {
                for (bool menuBarOnly : {false, true}) {
                    QTest::addRow("%s %ds%s", qPrintable(kind), age, menuBarOnly ? " menu-bar-only" : "")
                        << kind << age << menuBarOnly << (age == 24) << (age == 26 && !menuBarOnly);
                }
            }
        }
        // These kinds don't make a launch silent at either age, so the studio follows the setting
        // alone: taskOpenToday at 24 s still shows it unless menu-bar-only is on.
        for (const QString &kind : {QStringLiteral("taskSelectTask"), QStringLiteral("taskOpenToday")}) {
            for (int age : {24, 26}) {
                for (bool menuBarOnly : {false, true})
                    QTest::addRow("%s %ds%s", qPrintable(kind), age, menuBarOnly ? " menu-bar-only" : "")
                        << kind << age << menuBarOnly << false << !menuBarOnly;
            }
        }
    }
    void startUpDecidesTheStudio()
    {
        QFETCH(QString, kind);
        QFETCH(int, age);
        QFETCH(bool, menuBarOnly);
        QFETCH(bool, silent);
        QFETCH(bool, studio);
        ShellFixture shell;
        shell.viewModel().updateSettings([&](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = menuBarOnly; });
        // The result of fromRaw is dereferenced unchecked, so a kind in the table must be a raw
        // name it knows. An empty kind leaves no command file at all.
        if (!kind.isEmpty())
            shell.leaveCommand(*PelkSuiteCommandKind::fromRaw(kind), age);
        shell.delegate().applicationDidFinishLaunching();
        // Start-up only peeks: the listener takes the command later.
        QCOMPARE(QFile::exists(shell.bus().commandFilePath(PelkSuiteApp::pelkTask)), !kind.isEmpty());
        // Visibility is read after this wait in every row, including those that expect the studio
        // to stay hidden.
        shell.waitForStudio();
        QCOMPARE(shell.delegate().launchedSilentlyForMini(), silent);
        QCOMPARE((shell.delegate().studioWindowController()->isVisible()), studio);
        QVERIFY(shell.delegate().isListeningForCommands());
        // One registration is expected in every row: a silent or menu-bar-only start still gets
        // its hot key.
        QCOMPARE(shell.hotkeys->registered, (QList<QPair<quint32, quint32>>{{17u, 2304u}}));
        QVERIFY(shell.delegate().menuBarController()->statusItem());
    }

    // "Start in the tray only" where there is no tray would leave nothing on
    // screen: the studio shows, and the tray's popover is in the Window menu.
    void withoutATrayTheStudioShows_data()
    {
        // The first row differs from the same setting with a tray, where the studio stays hidden.
        // The last row leaves a command 3 s old, well inside the silent limit, and there the
        // missing tray doesn't bring the studio up.
        QTest::addColumn<bool>("menuBarOnly");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<bool>("studio");
        QTest::newRow("menu bar only") << true << QString() << true;
        QTest::newRow("the default") << false << QString() << true;
        // A sibling's silent launch stays silent: its command shows the mini panel.
        QTest::newRow("silent launch for the mini panel") << true << "taskOpenMiniCompanion" << false;
    }
    void withoutATrayTheStudioShows()
    {
        QFETCH(bool, menuBarOnly);
        QFETCH(QString, waiting);
        QFETCH(bool, studio);
        ShellFixture shell;
        shell.hasSystemTray = false;
        shell.viewModel().updateSettings([&](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = menuBarOnly; });
        if (!waiting.isEmpty())
            shell.leaveCommand(*PelkSuiteCommandKind::fromRaw(waiting), 3);
        shell.launch();
        QCOMPARE(shell.delegate().studioWindowController()->isVisible(), studio);
        QVERIFY(!shell.viewModel().desktopSupport().hasSystemTray);
        QCOMPARE(shell.viewModel().desktopSupport().quickCaptureHotKey, TaskDesktopSupport::HotKey::registered);

        QMenu *window = shell.delegate().menuController()->controller()->windowsMenu();
        PelkTest::openMenu(window);
        QAction *glance = PelkTest::menuItem(window, "Today at a Glance");
        QVERIFY(glance);
        window->close();
        shell.delegate().menuController()->controller()->perform(glance);
        MenuBarTaskController *tray = shell.delegate().menuBarController();
        // The popover is tested for null first, so a popover that was never made fails the check
        // instead of crashing the test.
        QVERIFY(tray->popover() && tray->popover()->isVisible());
        QVERIFY(tray->popoverRoot());
    }

    void waylandSessionGetsNoHotKey()
    {
        ShellFixture shell;
        shell.waylandSession = true;
        shell.launch();
        // The refusal must show in three places: nothing registered, a status the interface can
        // read, and a warning in the log.
        QVERIFY(shell.hotkeys->registered.isEmpty());
        QCOMPARE(shell.viewModel().desktopSupport().quickCaptureHotKey, TaskDesktopSupport::HotKey::unavailableOnWayland);
        const QList<PelkLogEntry> entries = shell.studio().logger().recentEntries(50, PelkLogLevel::warn);
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const PelkLogEntry &e) {
            return e.message.startsWith(QStringLiteral("Global hot key Alt+Super+T is unavailable on a Wayland session"));
        }));
        // The menu's Quick Capture item still opens the panel.
        shell.delegate().menuController()->action(QStringLiteral("Quick Capture Task…"))->trigger();
        QVERIFY(shell.delegate().quickCaptureController()->isVisible());
    }

    // A null string means the variable is left unset. Either variable is enough: "tty" with a
    // display of wayland-0 counts as Wayland, and the session type is compared without regard to
    // case.
    void waylandSessionIsReadFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("wayland");
        QTest::newRow("X11") << "x11" << QString() << false;
        QTest::newRow("nothing set") << QString() << QString() << false;
        QTest::newRow("Wayland session") << "wayland" << QString() << true;
        QTest::newRow("Wayland session, upper case") << "Wayland" << QString() << true;
        QTest::newRow("XWayland in a session that says tty") << "tty" << "wayland-0" << true;
        QTest::newRow("both") << "wayland" << "wayland-1" << true;
    }
    void waylandSessionIsReadFromTheEnvironment()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(bool, wayland);
        // Starts empty rather than from the system environment, so the session running the tests
        // can't sway the result. DISPLAY is set in every row because XWayland sets it too, so it
        // must not decide the answer.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        if (!sessionType.isNull())
            environment.insert(QStringLiteral("XDG_SESSION_TYPE"), sessionType);
        if (!waylandDisplay.isNull())
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        QCOMPARE(PelkTaskAppDelegate::isWaylandSession(environment), wayland);
    }

    // `PelkTask --quick-capture` with no instance running, or a request that
    // came over the bus before start-up finished.
    void requestsBeforeStartUpAreDoneByIt_data()
    {
        // The "both" row shows that the two requests are kept side by side and neither replaces
        // the other.
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("studio");
        QTest::newRow("quick capture") << true << false << false;
        QTest::newRow("reopen") << false << true << true;
        QTest::newRow("both") << true << true << true;
    }
    void requestsBeforeStartUpAreDoneByIt()
    {
        QFETCH(bool, capture);
        QFETCH(bool, reopen);
        QFETCH(bool, studio);
        ShellFixture shell;
        // With menu-bar-only on, start-up would keep the studio hidden by itself, so a visible
        // studio can only come from the reopen request.
        shell.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = true; });
        if (capture)
            shell.delegate().openQuickCapture();
        if (reopen)
            shell.delegate().applicationShouldHandleReopen(false);
        shell.launch();
        QCOMPARE(shell.delegate().studioWindowController()->isVisible(), studio);
        QCOMPARE(shell.delegate().quickCaptureController()->isVisible(), capture);
    }

    void startUpLogsTheLaunch()
    {
        ShellFixture shell;
        shell.leaveCommand(PelkSuiteCommandKind::taskDockFocusHUD, 3);
        shell.launch();
        const QList<PelkLogEntry> entries = shell.studio().logger().recentEntries(50, PelkLogLevel::info);
        // Searches the entries instead of expecting a position, since start-up may log other
        // lines. The message is compared whole, so a change to its wording or its flags fails
        // here; silentMini=true comes from the 3 s old command.
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const PelkLogEntry &e) {
            return e.category == QStringLiteral("lifecycle")
                && e.message == QStringLiteral("PelkTask v1.2.3 (45) launched (pelkFocusInstalled=false, silentMini=true)");
        }));
    }

};

// QTEST_MAIN rather than the guiless variant, because these tests open real menus and windows
// inside this process and need a GUI application object.
QTEST_MAIN(TestShellStartup)
#include "tst_shell_startup.moc"
