// The application delegate on the demo fixture: start-up decisions, the
// suite commands addressed to the app, reopening and the one way out.

#include "ShellFixture.h"
#include "TaskBuilder.h"

#include "controllers/FloatingMiniTaskPanelController.h"
#include "controllers/MenuBarTaskController.h"
#include "controllers/QuickCapturePanelController.h"
#include "controllers/TaskStudioWindowController.h"

#include <QSignalSpy>
#include <QtTest>

using PelkTest::ShellFixture;

namespace {

// A missing controller counts as not shown, so a false answer covers both a studio that was never
// built and one that is hidden.
bool studioShown(ShellFixture &shell)
{
    auto *studio = shell.delegate().studioWindowController();
    return studio && studio->isVisible();
}

// Treats a missing controller like a hidden panel, as the studio check does, so tests can ask
// before anything has opened the mini window.
bool miniShown(ShellFixture &shell)
{
    auto *mini = shell.delegate().miniCompanionController();
    return mini && mini->isVisible();
}

// Goes through updateSettings on the view model. The tests call it before launch(), since the
// start-up decision about showing the studio reads the setting then.
void setMenuBarOnly(ShellFixture &shell, bool on)
{
    shell.viewModel().updateSettings([on](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = on; });
}

} // namespace

// Qt Test runs the private slots and feeds each one from the slot of the same name ending in
// _data, where there is one. Every test builds its own ShellFixture, so windows, settings and sent
// commands do not carry over from one row to the next.
class TestShellDelegate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a raw command name and payload, then the state expected afterwards. The rows
    // start with the studio hidden and the board tab active, so "board" means the command left the
    // tab alone. An empty docked column means no timer is docked.
    void commands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("studio");
        QTest::addColumn<bool>("mini");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("docked");
        // One spelling, upper case without braces, serves as both the payload and the expected
        // selection, because the texts are compared exactly.
        const QString id = PelkTest::demoTaskID(7).toString(QUuid::WithoutBraces).toUpper();
        QTest::newRow("quick capture") << "taskOpenQuickCapture" << QString() << false << false << true << "board"
                                       << QString() << QString() << QString();
        QTest::newRow("mini with a task") << "taskOpenMiniCompanion" << id << false << true << false << "board" << id
                                          << QString() << QString();
        // A payload that is no UUID costs only the selection: the mini window still opens.
        QTest::newRow("mini with a non-UUID payload") << "taskOpenMiniCompanion" << "not-a-task" << false << true
                                                      << false << "board" << QString() << QString() << QString();
        // Docking into the studio switches to the today tab and raises a toast, but does not bring
        // the hidden studio window forward.
        QTest::newRow("dock into the studio") << "taskDockFocusHUD" << "studio" << false << false << false << "today"
                                              << QString() << "PelkFocus docked inside PelkTask Studio!" << "studio";
        // The surface name is case-sensitive. "Studio" does not match "studio" and ends up in the
        // mini window, just as a missing payload does in the next row.
        QTest::newRow("Studio is not studio") << "taskDockFocusHUD" << "Studio" << false << true << false << "board"
                                              << QString() << QString() << "mini";
        QTest::newRow("dock without payload") << "taskDockFocusHUD" << QString() << false << true << false << "board"
                                              << QString() << QString() << "mini";
        QTest::newRow("select a task") << "taskSelectTask" << id << true << false << false << "board" << id << QString()
                                       << QString();
        QTest::newRow("select with a non-UUID payload") << "taskSelectTask" << "nope" << true << false << false
                                                        << "board" << QString() << QString() << QString();
        QTest::newRow("complete") << "taskCompleteTask" << "D00007" << false << false << false << "board" << QString()
                                  << "Task completed and synced live from PelkFocus!" << QString();
        // Nothing visible changes here, so this row rests on the reload checks that are made for
        // every command.
        QTest::newRow("refresh") << "taskRefreshFromFocus" << QString() << false << false << false << "board"
                                 << QString() << QString() << QString();
        QTest::newRow("today") << "taskOpenToday" << QString() << true << false << false << "today" << QString()
                               << QString() << QString();
    }
    void commands()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payload);
        QFETCH(bool, studio);
        QFETCH(bool, mini);
        QFETCH(bool, capture);
        QFETCH(QString, tab);
        QFETCH(QString, selected);
        QFETCH(QString, toast);
        QFETCH(QString, docked);
        ShellFixture shell;
        // Starting in the tray only keeps the studio hidden, so a studio seen at the end was
        // opened by the command.
        setMenuBarOnly(shell, true);
        shell.launch();
        // Set after launch, so a row that expects "today" can get it only from the command.
        shell.viewModel().setActiveTab(TaskStudioTab::board);
        // Another process changed the file: every command reloads first.
        shell.studio().store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
            // Appended through the store rather than the view model, whose own copy lacks this
            // task until it reloads.
            w.tasks.append(PelkTest::TaskBuilder(900, QStringLiteral("Written elsewhere")).build());
        });
        // Read after the outside write and just before the command, so a higher number afterwards
        // comes from handling the command.
        const int before = shell.viewModel().workspaceRevision();

        // fromRaw returns an optional that is dereferenced unchecked, so a row's kind must be a
        // known raw name. A null payload is sent as no payload at all, while an empty but non-null
        // string would be sent as an empty one.
        shell.delegate().handleSuiteCommand(
            shell.command(*PelkSuiteCommandKind::fromRaw(kind), payload.isNull() ? std::nullopt : std::optional(payload)));

        QVERIFY(shell.viewModel().workspaceRevision() > before);
        // A higher revision alone could come from any change; finding the title shows that the
        // file's content was really taken in.
        QVERIFY(std::any_of(shell.viewModel().workspace().tasks.begin(), shell.viewModel().workspace().tasks.end(),
                            [](const PelkTaskItem &t) { return t.title == QStringLiteral("Written elsewhere"); }));
        QCOMPARE(studioShown(shell), studio);
        QCOMPARE(miniShown(shell), mini);
        QCOMPARE(shell.delegate().quickCaptureController()->isVisible(), capture);
        QCOMPARE(shell.viewModel().activeTabText(), tab);
        // Qt compares null and empty strings as equal, so an expected QString() also matches an
        // empty text.
        QCOMPARE(shell.viewModel().selectedTaskIDText(), selected);
        QCOMPARE(shell.viewModel().toastMessageText(), toast);
        QCOMPARE(shell.viewModel().focusBridge()->isFocusDockedInside(), !docked.isEmpty());
        if (!docked.isEmpty())
            QCOMPARE(shell.viewModel().focusBridge()->dockedSurface(), docked);
        if (docked == QStringLiteral("mini"))
            QCOMPARE(shell.delegate().miniCompanionController()->panel()->height(), 438);
    }

    // A command left waiting before launch makes the start silent: the studio stays hidden and a
    // flag is set. While the flag is set, a mini command keeps an open panel open; that command
    // clears the flag, and the next one toggles the panel as usual.
    void miniCommandAfterASilentLaunchShows()
    {
        ShellFixture shell;
        // Has to be in place before launch(), which decides on it whether to start silently.
        shell.leaveCommand(PelkSuiteCommandKind::taskRefreshFromFocus, 1);
        shell.launch();
        QVERIFY(shell.delegate().launchedSilentlyForMini());
        QVERIFY(!studioShown(shell));
        // Opened directly, so the coming command meets a panel that is already shown, the case
        // where a plain toggle would hide it.
        shell.delegate().miniCompanionController()->show();
        QVERIFY(miniShown(shell));
        // Shown, not toggled away; the flag is spent.
        shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskOpenMiniCompanion));
        QVERIFY(miniShown(shell));
        QVERIFY(!shell.delegate().launchedSilentlyForMini());
        shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskOpenMiniCompanion));
        QVERIFY(!miniShown(shell));
    }

    // After an ordinary launch the mini command is a toggle. The view model's live frame follows
    // the panel: it has a value while the panel is shown and none once it is hidden.
    void twoMiniCommandsShowThenHide()
    {
        ShellFixture shell;
        shell.launch();
        QVERIFY(studioShown(shell));
        shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskOpenMiniCompanion));
        QVERIFY(miniShown(shell));
        QVERIFY(shell.viewModel().liveMiniPanelFrame());
        shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskOpenMiniCompanion));
        QVERIFY(!miniShown(shell));
        QVERIFY(!shell.viewModel().liveMiniPanelFrame());
    }

    // The board tab is set before launch, so "today" can come only from the command picked up from
    // disk. Both checks wait with the event loop running, since pickup and delivery happen at
    // separate moments.
    void waitingCommandIsTakenByTheListener()
    {
        ShellFixture shell;
        shell.leaveCommand(PelkSuiteCommandKind::taskOpenToday, 2, true);
        shell.viewModel().setActiveTab(TaskStudioTab::board);
        shell.launch();
        QTRY_VERIFY(!QFile::exists(shell.bus().commandFilePath(PelkSuiteApp::pelkTask)));
        // Taken off the window's thread: the command reaches the window a
        // moment after its file is gone.
        QTRY_COMPARE(shell.viewModel().activeTabText(), QStringLiteral("today"));
    }

    // Reopening swaps the mini window for the studio without undocking. The empty list of sent
    // commands shows that the timer was not sent back, unlike at teardown, which sends
    // focusUndockFromTask.
    void reopenShowsTheStudioAndKeepsADockedTimer()
    {
        ShellFixture shell;
        setMenuBarOnly(shell, true);
        shell.launch();
        shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskDockFocusHUD, QStringLiteral("mini")));
        QVERIFY(miniShown(shell));
        QVERIFY(shell.delegate().applicationShouldHandleReopen(false));
        QVERIFY(studioShown(shell));
        QVERIFY(!miniShown(shell));
        QVERIFY(shell.viewModel().focusBridge()->isFocusDockedInside());
        QVERIFY(shell.studio().commandSender->kinds().isEmpty());
        QVERIFY(shell.viewModel().liveStudioWindowFrame());
    }

    // The answer is the index of the alert's button: 0 keeps the session going, 1 saves and quits,
    // 2 cancels, and -1 is an alert closed without a choice. The studio stays visible in the rows
    // that terminate, because quitting is counted by the fixture and hides no studio window.
    void quitWithTheTimer_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("terminates");
        QTest::addColumn<bool>("studioAfter");
        QTest::addColumn<bool>("miniAfter");
        // With no timer running nobody is asked, so the -1 is not used and the quit goes straight
        // through.
        QTest::newRow("no timer") << true << false << -1 << false << true << true << false;
        QTest::newRow("keep in the tray") << true << true << 0 << true << false << false << false;
        QTest::newRow("save and quit") << true << true << 1 << true << true << true << false;
        QTest::newRow("cancel") << true << true << 2 << true << false << true << false;
        QTest::newRow("alert closed") << true << true << -1 << true << false << true << false;
        // Without a tray host, hiding every window would leave the running
        // session with nothing on screen.
        QTest::newRow("no tray: keep in the mini window") << false << true << 0 << true << false << false << true;
        QTest::newRow("no tray: save and quit") << false << true << 1 << true << true << true << false;
        QTest::newRow("no tray: cancel") << false << true << 2 << true << false << true << false;
    }
    void quitWithTheTimer()
    {
        QFETCH(bool, tray);
        QFETCH(bool, running);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, terminates);
        QFETCH(bool, studioAfter);
        QFETCH(bool, miniAfter);
        ShellFixture shell({.language = PelkLanguage::tr});
        // Set before launch, like the tray-only setting, so the shell is started with the tray
        // host present or absent.
        shell.hasSystemTray = tray;
        shell.launch();
        if (running)
            shell.viewModel().focusBridge()->startStandaloneTimer(std::nullopt, QStringLiteral("Deep work"), 25,
                                                                   shell.viewModel().workspace().settings);
        shell.alertAnswer = answer;
        const QString statusPath = shell.studio().liveStatusPath();
        // Checked first, because the file's absence after the quit would prove nothing if it had
        // never been written.
        QVERIFY(QFile::exists(statusPath));
        // Taken after launch and the timer's start, so only loads made by the quit are counted.
        const quint64 loads = shell.studio().store().loadCount();

        shell.delegate().requestQuit();

        QCOMPARE(shell.alerts.size(), asked ? 1 : 0);
        // The tray host changes the question and the first button, while the other two buttons
        // stay the same. The fixture runs in Turkish, so the texts are compared in that language.
        if (asked && tray)
            QCOMPARE(shell.alerts.first(),
                     (QStringList{"Devam Eden Odak Oturumu Var",
                                  "PelkTask dahili odak sayacı şu anda çalışıyor. Sistem tepsisinde devam etmek mi, yoksa "
                                  "durdurup çıkmak mı istersiniz?",
                                  "Sistem Tepsisinde Devam Et", "Kaydet ve Çık", "Vazgeç"}));
        else if (asked)
            QCOMPARE(shell.alerts.first(),
                     (QStringList{"Devam Eden Odak Oturumu Var",
                                  "PelkTask dahili odak sayacı şu anda çalışıyor. Mini pencerede devam etmek mi, yoksa "
                                  "durdurup çıkmak mı istersiniz?",
                                  "Mini Pencerede Devam Et", "Kaydet ve Çık", "Vazgeç"}));
        QCOMPARE(shell.exits, terminates ? 1 : 0);
        QCOMPARE(shell.delegate().hasTerminated(), terminates);
        // The quit's work runs once: with nothing unsaved, its one look at
        // whether the file is still ours.
        QCOMPARE(shell.studio().store().loadCount(), loads + (terminates ? 1 : 0));
        // The live status file goes only with a real termination; keeping the session or
        // cancelling leaves it in place.
        QCOMPARE(QFile::exists(statusPath), !terminates);
        QCOMPARE(studioShown(shell), studioAfter);
        QCOMPARE(miniShown(shell), miniAfter);
        QCOMPARE(shell.viewModel().liveStudioWindowFrame().has_value(), studioAfter);
        // For "save and quit" this is true && !true, so the timer must have stopped; for "cancel"
        // it is true && !false, so it must still run.
        QCOMPARE(shell.viewModel().focusBridge()->isStandaloneTimerRunning(), running && !terminates);
    }

    // Docks a timer, opens the mini window and the capture panel and starts a session, so the
    // teardown has something to take down at its steps. Three termination calls must then yield
    // one sequence of steps and one exit.
    void teardownRunsOnceInOrder()
    {
        ShellFixture shell;
        shell.launch();
        shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskDockFocusHUD, QStringLiteral("mini")));
        shell.delegate().quickCaptureController()->show();
        // Attached before the first termination call, since a spy records only signals emitted
        // after it is created.
        QSignalSpy steps(&shell.delegate(), &PelkTaskAppDelegate::teardownStep);

        // A signal: nobody is asked, even with the timer running.
        shell.viewModel().focusBridge()->startStandaloneTimer(std::nullopt, QStringLiteral("Deep work"), 25,
                                                               shell.viewModel().workspace().settings);
        shell.delegate().terminateNow();
        shell.delegate().terminateNow();
        shell.delegate().applicationWillTerminate();

        QStringList order;
        for (const QList<QVariant> &step : steps)
            order << step.first().toString();
        // Comparing the whole list checks order and repetition together: a step run again by a
        // later call would make it longer than seven entries.
        QCOMPARE(order, (QStringList{"undock", "hotkeys", "commands", "tray", "capture", "mini", "shutdown"}));
        QVERIFY(shell.alerts.isEmpty());
        QCOMPARE(shell.exits, 1);
        // Exactly one command leaves the app, so the docked timer is handed back once, without a
        // payload.
        QCOMPARE(shell.studio().commandSender->kinds(), QList<PelkSuiteCommandKind>{PelkSuiteCommandKind::focusUndockFromTask});
        QCOMPARE(shell.studio().commandSender->calls.first().payload, std::nullopt);
        QCOMPARE(shell.hotkeys->unregistered, 1);
        QVERIFY(!shell.delegate().isListeningForCommands());
        QVERIFY(!shell.delegate().menuBarController()->statusItem());
        QVERIFY(!shell.delegate().quickCaptureController()->isVisible());
        QVERIFY(!miniShown(shell));
        QVERIFY(!QFile::exists(shell.studio().liveStatusPath()));
        QVERIFY(!QFile::exists(shell.studio().liveTilePath()));
        QVERIFY(!shell.viewModel().focusBridge()->isStandaloneTimerRunning());
    }

    // Calls the view model's request callbacks directly and checks the windows they move. The
    // quick-capture request toggles, so a second call closes the panel, unlike the quick-capture
    // action on the bus, which leaves an open panel as it is.
    void viewModelRequestsReachTheControllers()
    {
        ShellFixture shell;
        shell.launch();
        TaskStudioViewModel &vm = shell.viewModel();
        vm.onOpenQuickCaptureRequested();
        QVERIFY(shell.delegate().quickCaptureController()->isVisible());
        vm.onOpenQuickCaptureRequested();
        QVERIFY(!shell.delegate().quickCaptureController()->isVisible());

        // Docked through the bridge rather than by a command, so that switching windows has a
        // docked timer it could wrongly send away.
        vm.focusBridge()->dockPelkFocusInside(QStringLiteral("studio"));
        vm.onSwitchToMiniCompanionRequested();
        QVERIFY(!studioShown(shell));
        QVERIFY(!vm.liveStudioWindowFrame());
        QVERIFY(miniShown(shell));
        // Ordered out, not closed: the docked timer was not sent away.
        QVERIFY(shell.studio().commandSender->kinds().isEmpty());

        vm.onToggleMiniCompanionRequested();
        QVERIFY(!miniShown(shell));
        vm.onToggleMiniCompanionRequested();
        QVERIFY(miniShown(shell));

        // Docking into the shown panel asks for its docked size.
        vm.focusBridge()->dockPelkFocusInside(QStringLiteral("mini"));
        // The same height the docking command gives, here reached by a panel that was already open
        // when the timer was docked.
        QCOMPARE(shell.delegate().miniCompanionController()->panel()->height(), 438);
        vm.onHideDockIconChanged(true);
    }
};

// Supplies main(), which creates the application object and runs the slots. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestShellDelegate)
#include "tst_shell_delegate.moc"
