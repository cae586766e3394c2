/*
 * Drives the suite's command bus over a real session bus with real processes: it finds out whether
 * an application runs, launches it, chooses between tool, command file and launch, and hands
 * waiting commands to a listener. The program plays two parts: started plainly it runs the tests,
 * and started again by FakeRunningApp it just owns a bus name until its input is closed. init()
 * gives each case or row a fresh folder and points the data variables at it before any bus is
 * made. Work on the bus's command thread is made visible by jobs queued there, which either hold
 * the thread or mark that all earlier work has ended.
 */
#include "TestSupport.h"
#include "ThreadGate.h"
#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandBus.h"
#include "util/AtomicFile.h"

#include <QtTest>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

class SuiteBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void runningAndLaunching();
    void routing_data();
    void routing();
    void listenerDeliversFreshOwnCommandsOnce();
    void listenerTakesWaitingCommandAfterStart_data();
    void listenerTakesWaitingCommandAfterStart();
    void takesRunInOrderOffTheListenersThread();
    void peekLeavesTheFile();
    void newerCommandReplacesUnconsumedOne();
    void commandFilesAreOwnerOnlyAndNeverFollowLinks();
    void dataChangedObserver();
};

namespace {

// The situation of the target in a routing row. The table keeps it as an int, so no metatype is
// needed.
enum State { neither, installed, running };

// Launching the fake app goes through the desktop's launcher and a shell; with
// the whole suite running in parallel on a small machine that has taken longer
// than QTRY's five seconds. The wait ends as soon as the launch shows.
constexpr int kLaunchWaitMs = 30000;

// A suite application that owns its bus name in a process of its own.
class FakeRunningApp {
public:
    explicit FakeRunningApp(PelkSuiteApp app)
        : m_app(app)
    {
        // The child starts from a copy of this process's environment, so it reaches the same
        // session bus; the added variable turns it into the helper that main() describes.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELK_TEST_OWN_BUS_NAME"), app.rawValue());
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        m_process.waitForStarted();
        // Data may arrive in pieces, so the loop goes on until a whole line is there. It also ends
        // when nothing more comes in time or the child is gone; the answer is then not "ready",
        // and the destructor does not wait for a name.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(PelkTest::stateWaitMs)) {
        }
        m_answer = m_process.readLine().trimmed();
    }
    // The next case must not find the name still owned: on a loaded machine
    // the process, and then the bus daemon's release of its name, lag behind.
    // Only the owner waits for that: one that found the name taken would wait
    // for an owner that is still alive.
    ~FakeRunningApp()
    {
        // Closing the child's input is the signal to leave: its read() returns 0 and it ends on
        // its own. Killing it is the way out if that does not happen in time.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kLaunchWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(kLaunchWaitMs);
        }
        if (m_answer != "ready")
            return;
        QDeadlineTimer deadline(kLaunchWaitMs);
        // The deadline keeps a name that is never released from hanging the whole run, and qWait()
        // lets events through between two looks.
        while (m_app.isRunning() && !deadline.hasExpired())
            QTest::qWait(20);
    }
    QByteArray answer() const { return m_answer; }

private:
    PelkSuiteApp m_app;
    QProcess m_process;
    // "ready" when the child got the name, "taken" when it did not, and empty if it never
    // answered.
    QByteArray m_answer;
};

// The time stamp is made from whole seconds, so there is no fraction to lose on the way through
// the JSON file and envelopes can be compared for equality. A negative age lies in the future: -3
// gives a stamp three seconds ahead.
PelkSuiteCommandEnvelope envelopeFor(PelkSuiteApp target, qint64 ageSeconds, PelkSuiteCommandKind kind = PelkSuiteCommandKind::taskOpenToday)
{
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - ageSeconds, Qt::UTC);
    return PelkSuiteCommandEnvelope(QUuid::createUuid(), stamp, PelkSuiteApp::pelkFocus, target, kind);
}

int modeOf(const QString &path)
{
    struct stat st;
    // The mask removes the file type and leaves the permission bits with setuid, setgid and
    // sticky. A path that cannot be examined gives -1, which equals no mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Waits a fixed time with the event loop running. It is meant for showing that something does not
// happen, where there is no event to wait for; things that should happen are awaited with QTRY
// instead.
void settle(int ms = 300)
{
    QTest::qWait(ms);
}

// A job that holds the bus's command thread until the gate opens (ten
// seconds at most: a take done on the test's own thread fails the test
// rather than hanging it).
std::shared_ptr<PelkTest::ThreadGate> holdCommandThread(PelkSuiteCommandBus &bus)
{
    auto gate = std::make_shared<PelkTest::ThreadGate>(std::chrono::seconds(10));
    gate->close();
    // The job keeps its own share of the gate, so the gate outlives a test that returns early
    // while the command thread still stands in it.
    bus.runOnCommandThread([gate] { gate->pass(); });
    return gate;
}

// Every take asked so far has ended and what it took has been handed over.
bool takesEnded(PelkSuiteCommandBus &bus)
{
    // Shared with the queued jobs, because they may still run after the wait below has given up
    // and this function has returned.
    auto done = std::make_shared<std::atomic<bool>>(false);
    QObject *mainThread = QCoreApplication::instance();
    // Works by order in two queues. The job runs after the takes queued before it, and the call it
    // posts lines up behind what those takes posted to the main thread. Once the flag is set,
    // earlier commands have been delivered.
    bus.runOnCommandThread([done, mainThread] {
        QMetaObject::invokeMethod(mainThread, [done] { *done = true; }, Qt::QueuedConnection);
    });
    return QTest::qWaitFor([&] { return done->load(); }, PelkTest::stateWaitMs);
}

} // namespace

// The folder tree of one case. userApps() has to lie below the path that init() puts into
// XDG_DATA_HOME, or an installed entry would not be found.
struct Fixture {
    QTemporaryDir root;
    // The launched application does nothing but create this file, so its existence is the proof of
    // a launch.
    QString marker() const { return root.filePath(QStringLiteral("launched")); }
    QString userApps() const { return root.filePath(QStringLiteral("data/applications")); }

    void install(PelkSuiteApp app) const
    {
        QDir().mkpath(userApps());
        QFile f(userApps() + u'/' + app.desktopEntryName());
        // A failed check inside a helper returns from the helper alone. The case is marked as
        // failed but its next lines still run.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Fake\nExec=touch \"" + QFile::encodeName(marker()) + "\" %U\n");
    }
};

// Belongs to init() and cleanup() and is valid just between them.
static Fixture *fx = nullptr;

void SuiteBusTest::init()
{
    fx = new Fixture;
    // Both variables are set, so neither the user's nor the system's desktop entries on the
    // machine can make an application count as installed.
    qputenv("XDG_DATA_HOME", fx->root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_DATA_DIRS", fx->root.filePath(QStringLiteral("sys")).toUtf8());
}

void SuiteBusTest::cleanup()
{
    // Deleting the fixture removes its folder with all command files, entries and markers, also
    // after a failed case.
    delete fx;
    fx = nullptr;
}

void SuiteBusTest::runningAndLaunching()
{
    const PelkSuiteApp music = PelkSuiteApp::pelkMusic;
    QVERIFY(!music.isRunning());
    QVERIFY(!music.launch()); // neither running nor installed: nothing opens
    {
        // At the end of this block the second helper goes first and, having been told "taken",
        // waits for no name. Then this one goes and waits until its own name is free, so the part
        // that follows starts without an owner.
        FakeRunningApp app(music);
        QCOMPARE(app.answer(), QByteArray("ready"));
        QVERIFY(music.isRunning());
        // Running: true, and nothing is started even without an installed copy.
        QVERIFY(music.launch());
        settle();
        QVERIFY(!QFile::exists(fx->marker()));
        // The name belongs to one process at a time: the single-instance basis.
        FakeRunningApp second(music);
        QCOMPARE(second.answer(), QByteArray("taken"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!music.isRunning(), PelkTest::stateWaitMs);

    // Without the bus name a process running the application's executable
    // counts; the name must match exactly, so the "pelktask" tool is never
    // mistaken for the "PelkTask" app.
    const QString other = fx->root.filePath(QStringLiteral("pelkmusic"));
    // QFile::copy() keeps the permissions, so the copy can be executed, and the process then runs
    // under the file name chosen here.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), other));
    QProcess tool;
    tool.start(other, {QStringLiteral("30")});
    QVERIFY(tool.waitForStarted());
    // The name differs from "PelkMusic" in its capitals alone, which is enough for it not to
    // count.
    QVERIFY(!music.isRunning());
    tool.kill();
    tool.waitForFinished();
    const QString copy = fx->root.filePath(QStringLiteral("PelkMusic"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QProcess sleeper;
    sleeper.start(copy, {QStringLiteral("30")});
    QVERIFY(sleeper.waitForStarted());
    // Started means the exec has begun; the new program's environment is in
    // /proc a moment later, on a busy machine many moments.
    QTRY_VERIFY_WITH_TIMEOUT(music.isRunning(), PelkTest::stateWaitMs);
    sleeper.kill();
    sleeper.waitForFinished();
    // No waiting is needed here: once waitForFinished() has returned, the process has been
    // collected and its entry in /proc is gone.
    QVERIFY(!music.isRunning());
    // The same executable started for another session bus (another login,
    // another test's private bus) is not ours: it cannot hear our commands.
    QProcess elsewhere;
    QProcessEnvironment otherSession = QProcessEnvironment::systemEnvironment();
    // This variable is the one thing that sets this process apart from the sleeper above; the
    // executable is the same copy.
    otherSession.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/other-bus"));
    elsewhere.setProcessEnvironment(otherSession);
    elsewhere.start(copy, {QStringLiteral("30")});
    QVERIFY(elsewhere.waitForStarted());
    QVERIFY(!music.isRunning());
    elsewhere.kill();
    elsewhere.waitForFinished();

    // Installed this late on purpose: every launch() before this line had no entry to start, so
    // the marker cannot stem from one of them.
    fx->install(music);
    QVERIFY(music.launch());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fx->marker()), kLaunchWaitMs);

    // This process claims the name for itself and does not give it back, so an application is used
    // that no other case here relies on.
    QVERIFY(PelkSuiteApp(PelkSuiteApp::pelkVault).claimBusName());
    QVERIFY(PelkSuiteApp(PelkSuiteApp::pelkVault).isRunning());
}

void SuiteBusTest::routing_data()
{
    // The first six columns are the request and the situation; the rest is what must come of them.
    // The last four, from exit code to summary, are seen by execute() alone, as send() reports
    // just whether the command went out.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("launchIfNeeded");
    QTest::addColumn<bool>("bringToFront");
    QTest::addColumn<int>("targetPID"); // 0: none
    QTest::addColumn<bool>("toolAvailable");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("fileWritten");
    QTest::addColumn<bool>("notified");
    QTest::addColumn<bool>("launched");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("summary");

    using K = PelkSuiteCommandKind;
    using T = PelkSuiteCommandTransport;
    // Stored as int to fit the "kind" column; routing() turns the number back into a kind.
    const int O = K::taskOpenMiniCompanion, U = K::taskOpenToday, H = K::taskRefreshFromFocus;
    const QString notInstalled = QStringLiteral("PelkTask is not installed or unavailable.");
    // clang-format off
    QTest::newRow("overlay, running, front asked") << O << int(running) << true << true << 0 << false
        << true << true << true << false << 0 << int(T::liveDaemonSilentIPC) << "" << "Dispatched taskOpenMiniCompanion to PelkTask.";
    // For a running target the command file is written and a notice posted. The request to come to
    // the front changes neither the route nor the reported transport.
    QTest::newRow("window, running, front") << U << int(running) << false << true << 0 << false
        << true << true << true << false << 0 << int(T::liveDaemonSilentIPC) << "" << "Dispatched taskOpenToday to PelkTask.";
    // A target that does not run gets the file and is started, but no notice, as nobody could hear
    // it. The file waits until the application looks for it after its start.
    QTest::newRow("overlay, installed, launch") << O << int(installed) << true << false << 0 << false
        << true << true << false << true << 0 << int(T::guiLaunch) << "" << "Dispatched taskOpenMiniCompanion to PelkTask.";
    QTest::newRow("window, installed, launch, front") << U << int(installed) << true << true << 0 << false
        << true << true << false << true << 0 << int(T::guiLaunch) << "" << "Dispatched taskOpenToday to PelkTask.";
    // Without leave to launch there is no way to the application, and no file is written either: a
    // command left lying could surprise the user at a later start.
    QTest::newRow("window, installed, no launch") << U << int(installed) << false << true << 0 << false
        << false << false << false << false << 1 << int(T::unavailable) << notInstalled << "PelkTask is not installed.";
    QTest::newRow("overlay, neither") << O << int(neither) << true << true << 0 << false
        << false << false << false << false << 1 << int(T::unavailable) << notInstalled << "PelkTask is not installed.";
    QTest::newRow("headless, running, no tool") << H << int(running) << false << false << 0 << false
        << true << true << true << false << 0 << int(T::liveDaemonSilentIPC) << "" << "Sent taskRefreshFromFocus silently to running PelkTask.";
    // A headless kind does not open an application even when launching is allowed, so without a
    // tool and a running target it fails with 127 instead of the 1 used for window kinds.
    QTest::newRow("headless, installed only: never launched") << H << int(installed) << true << true << 0 << false
        << false << false << false << false << 127 << int(T::unavailable)
        << "PelkTask CLI is unavailable and PelkTask is not running." << "PelkTask CLI not found and app is not running in background.";
    // The tool comes before a running target. Neither file nor notice may follow, or the command
    // would be carried out twice.
    QTest::newRow("headless, tool, running target") << H << int(running) << true << false << 0 << true
        << true << false << false << false << 0 << int(T::cli) << "" << "tool ran";
    QTest::newRow("headless, tool, neither") << H << int(neither) << false << false << 0 << true
        << true << false << false << false << 0 << int(T::cli) << "" << "tool ran";
    QTest::newRow("pid 1 refused") << O << int(running) << true << false << 1 << false
        << false << false << false << false << 2 << int(T::unavailable) << "Invalid target PID." << "Invalid target process ID.";
    // The process id is checked before any route is chosen: a tool is available here, and the
    // command is refused all the same.
    QTest::newRow("negative pid refused") << H << int(running) << true << false << -5 << true
        << false << false << false << false << 2 << int(T::unavailable) << "Invalid target PID." << "Invalid target process ID.";
    // The lowest process id that passes; the row with 1 sits just on the other side of the limit.
    QTest::newRow("pid 2 accepted") << O << int(running) << true << false << 2 << false
        << true << true << true << false << 0 << int(T::liveDaemonSilentIPC) << "" << "Dispatched taskOpenMiniCompanion to PelkTask.";
    // clang-format on
}

void SuiteBusTest::routing()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(bool, launchIfNeeded);
    QFETCH(bool, bringToFront);
    QFETCH(int, targetPID);
    QFETCH(bool, toolAvailable);
    QFETCH(bool, sent);
    QFETCH(bool, fileWritten);
    QFETCH(bool, notified);
    QFETCH(bool, launched);
    QFETCH(int, exitCode);
    QFETCH(int, transport);
    QFETCH(QString, error);
    QFETCH(QString, summary);

    const PelkSuiteApp target = PelkSuiteApp::pelkTask;
    // Zero stands for "none" in the table and becomes an empty optional. The refused values 1 and
    // -5 go through unchanged, so it is the bus that has to turn them down.
    const std::optional<qint32> pid = targetPID ? std::optional<qint32>(targetPID) : std::nullopt;
    // Whatever else runs on the machine must not count as the target: a row
    // that finds it running ends here rather than waiting for a launch.
    QVERIFY2(!target.isRunning(), "PelkTask already counts as running before the row starts");
    std::unique_ptr<FakeRunningApp> app;
    if (state == running)
        app = std::make_unique<FakeRunningApp>(target);
    if (state == installed)
        fx->install(target);

    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    // Atomic because the route may run on a thread other than this one.
    std::atomic<int> toolRuns{0};
    if (toolAvailable) {
        PelkSuiteCommandLineRoute route;
        // Accepts every envelope, so a row in which the tool must not run depends on the bus's own
        // decision and not on this route.
        route.isAvailable = [](const PelkSuiteCommandEnvelope &) { return true; };
        route.run = [&toolRuns](const PelkSuiteCommandEnvelope &, const QStringList &, double) {
            ++toolRuns;
            return std::optional<PelkSuiteCommandResult>(PelkSuiteCommandResult(
                true, 0, QStringLiteral("{}"), {}, PelkSuiteCommandTransport::viaCLI(QStringLiteral("pelktask")), QStringLiteral("tool ran")));
        };
        bus.setCommandLineRoute(route);
    }
    int notifications = 0;
    // Listens under the name on which the bus wakes the target, and so counts notices whether or
    // not an application is there to hear them.
    PelkDistributedNotification observer(PelkSuiteCommandBus::notificationName(target), [&](const auto &) { ++notifications; });
    const QString file = bus.commandFilePath(target);

    // First send, then execute: the same decisions, the second with a result.
    for (const bool viaExecute : {false, true}) {
        // Traces of the first round are removed, or the second would pass on the file and marker
        // that send() left behind.
        QFile::remove(file);
        QFile::remove(fx->marker());
        notifications = 0;
        toolRuns = 0;
        if (!viaExecute) {
            QCOMPARE(bus.send(PelkSuiteCommandKind::Case(kind), PelkSuiteApp::pelkFocus, target, pid, std::nullopt,
                              QStringLiteral("p"), launchIfNeeded, bringToFront),
                     sent);
        } else {
            QFuture<PelkSuiteCommandResult> future = bus.execute(PelkSuiteCommandKind::Case(kind), PelkSuiteApp::pelkFocus, target,
                                                                 pid, std::nullopt, QStringLiteral("p"), launchIfNeeded,
                                                                 bringToFront, {}, 45);
            QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), kLaunchWaitMs);
            const PelkSuiteCommandResult r = future.result();
            QCOMPARE(r.succeeded, exitCode == 0);
            QCOMPARE(r.exitCode, exitCode);
            QCOMPARE(int(r.transport.kind), transport);
            QCOMPARE(r.stderr, error);
            QCOMPARE(r.summary, summary);
        }
        QCOMPARE(QFile::exists(file), fileWritten);
        if (fileWritten) {
            // Peeking leaves the file in place. Reading it back shows that kind, process id and
            // payload survived the way to disk, including the absence of a process id.
            const auto written = bus.peekPendingCommand(target, QDateTime::currentDateTimeUtc());
            QVERIFY(written);
            QCOMPARE(written->kind, PelkSuiteCommandKind(PelkSuiteCommandKind::Case(kind)));
            QCOMPARE(written->targetPID, pid);
            QCOMPARE(written->payload, std::optional<QString>(QStringLiteral("p")));
        }
        // The send() call returns before the tool has run, so the count has to be awaited in that
        // round.
        if (toolAvailable && sent)
            QTRY_COMPARE_WITH_TIMEOUT(toolRuns.load(), 1, PelkTest::stateWaitMs);
        if (launched)
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fx->marker()), kLaunchWaitMs);
        if (notified)
            QTRY_COMPARE_WITH_TIMEOUT(notifications, 1, PelkTest::stateWaitMs);
        // The waits above end at the first launch or notice. The pause gives a surplus one time to
        // arrive, and the exact comparisons then also cover the rows that expect none.
        settle();
        QCOMPARE(notifications, notified ? 1 : 0);
        QCOMPARE(QFile::exists(fx->marker()), launched);
    }
}

void SuiteBusTest::listenerDeliversFreshOwnCommandsOnce()
{
    const PelkSuiteApp me = PelkSuiteApp::pelkTask;
    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    QList<PelkSuiteCommandEnvelope> got;
    auto token = bus.startListening(me, [&](const PelkSuiteCommandEnvelope &e) { got << e; });
    settle(500); // past the first consumption, which finds nothing
    const QString wake = PelkSuiteCommandBus::notificationName(me);

    const PelkSuiteCommandEnvelope fresh = envelopeFor(me, 2);
    QVERIFY(bus.enqueue(fresh));
    PelkDistributedNotification::post(wake);
    PelkDistributedNotification::post(wake); // a second wake-up finds no file
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, PelkTest::stateWaitMs);
    QCOMPARE(got.first(), fresh);
    // The file is removed as part of the take, which is what makes the second wake-up harmless.
    QVERIFY(!QFile::exists(bus.commandFilePath(me)));

    // Stale, or addressed to someone else inside our file: deleted, ignored.
    const PelkSuiteCommandEnvelope stale = envelopeFor(me, 26);
    PelkSuiteCommandEnvelope foreign = envelopeFor(PelkSuiteApp::pelkFocus, 1);
    // The three differ in the reason for refusal: too old at 26 seconds, meant for another
    // application, and not readable at all. None may stay behind, since it would be looked at
    // again on each wake-up.
    for (const QByteArray &json : {stale.toJson(), foreign.toJson(), QByteArray("{not json")}) {
        // Written directly, because enqueue() picks the file by the addressee and would put the
        // foreign command into the other application's file.
        QVERIFY(AtomicFile::write(bus.commandFilePath(me), json));
        PelkDistributedNotification::post(wake);
        // Waiting for the file to vanish shows that this command was dealt with before the next
        // one replaces it.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(bus.commandFilePath(me)), PelkTest::stateWaitMs);
    }
    settle();
    QCOMPARE(got.size(), 1);

    // A stopped listener takes nothing.
    token.reset();
    QVERIFY(bus.enqueue(envelopeFor(me, 0)));
    PelkDistributedNotification::post(wake);
    settle();
    QVERIFY(QFile::exists(bus.commandFilePath(me)));
    QCOMPARE(got.size(), 1);
}

void SuiteBusTest::listenerTakesWaitingCommandAfterStart_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("delivered");
    // The age limit lies between these rows: 20 seconds is still delivered and 30 is not. The
    // stamp three seconds ahead is accepted, so clocks that differ a little do not cost a command.
    QTest::newRow("written 20 s before") << 20 << true;
    QTest::newRow("written 30 s before") << 30 << false;
    QTest::newRow("slightly in the future") << -3 << true;
}

void SuiteBusTest::listenerTakesWaitingCommandAfterStart()
{
    QFETCH(int, age);
    QFETCH(bool, delivered);
    const PelkSuiteApp me = PelkSuiteApp::pelkTask;
    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    // Written before anyone listens and without a notice, so the listener's own look after its
    // start is what has to find it.
    QVERIFY(bus.enqueue(envelopeFor(me, age)));
    int got = 0;
    auto token = bus.startListening(me, [&](const PelkSuiteCommandEnvelope &) { ++got; });
    QCOMPARE(got, 0); // not before the delay
    // The file goes before the command is handed over. Its absence alone would be too early a
    // moment to count deliveries, so the takes are awaited as well.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(bus.commandFilePath(me)), PelkTest::stateWaitMs);
    QVERIFY(takesEnded(bus));
    QCOMPARE(got, delivered ? 1 : 0);
}

void SuiteBusTest::takesRunInOrderOffTheListenersThread()
{
    const PelkSuiteApp me = PelkSuiteApp::pelkTask;
    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    const QString file = bus.commandFilePath(me);
    QObject listener;
    QList<PelkSuiteCommandEnvelope> got;
    // The context object ties a take to its listener: once it is gone, the take must leave the
    // file alone.
    auto take = [&](QObject *context) {
        bus.takePendingCommand(me, context, [&](const PelkSuiteCommandEnvelope &e) { got << e; });
    };

    // A notice, and a second one queued behind a job that holds the thread.
    const PelkSuiteCommandEnvelope a = envelopeFor(me, 1);
    QVERIFY(bus.enqueue(a));
    // From here the command thread's queue is built up in this order: hold, take, hold, take. Each
    // gate opened later lets exactly one take through, which makes the order of events certain.
    const auto first = holdCommandThread(bus);
    take(&listener);
    const auto second = holdCommandThread(bus);
    take(&listener);
    // This thread went on; the file waits for the command thread.
    QVERIFY(QFile::exists(file));
    QVERIFY(got.isEmpty());

    first->open();
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, PelkTest::stateWaitMs);
    // The command thread now stands at the second gate, so nothing can touch the file while the
    // next command is written.
    QCOMPARE(got[0], a);
    // Written while the second take waits: that take finds it, and the
    // notice of its own finds nothing more.
    const PelkSuiteCommandEnvelope b = envelopeFor(me, 0, PelkSuiteCommandKind::taskOpenMiniCompanion);
    QVERIFY(bus.enqueue(b));
    take(&listener);
    second->open();
    // Two takes are waiting for one command. The earlier one gets b, the later one finds no file,
    // and the list ends as a, b without a repeat.
    QVERIFY(takesEnded(bus));
    QCOMPARE(got, (QList<PelkSuiteCommandEnvelope>{a, b}));
    QVERIFY(!QFile::exists(file));

    // A listener gone before its take began takes nothing.
    QVERIFY(bus.enqueue(envelopeFor(me, 0)));
    // The gate keeps the take waiting until its listener has been destroyed, so the take begins
    // with no one left to receive the command.
    const auto third = holdCommandThread(bus);
    auto stopped = std::make_unique<QObject>();
    take(stopped.get());
    stopped.reset();
    third->open();
    QVERIFY(takesEnded(bus));
    // Removing the file here would lose the command, as nobody could be given it.
    QVERIFY(QFile::exists(file));
    QCOMPARE(got.size(), 2);
}

void SuiteBusTest::peekLeavesTheFile()
{
    const PelkSuiteApp me = PelkSuiteApp::pelkTask;
    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    // One moment serves for all checks, so an envelope's age does not grow while the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QCOMPARE(bus.peekPendingCommand(me, now), std::optional<PelkSuiteCommandEnvelope>());

    const PelkSuiteCommandEnvelope e = envelopeFor(me, 1);
    QVERIFY(bus.enqueue(e));
    QCOMPARE(bus.peekPendingCommand(me, now), e);
    // The second look must give the same answer, which shows that the first changed nothing.
    QCOMPARE(bus.peekPendingCommand(me, now), e);
    QCOMPARE(bus.peekPendingCommand(PelkSuiteApp::pelkFocus, now), std::optional<PelkSuiteCommandEnvelope>());
    QCOMPARE(bus.consumePendingCommand(me, now), e);
    QVERIFY(!QFile::exists(bus.commandFilePath(me)));

    QVERIFY(bus.enqueue(envelopeFor(me, 26)));
    QCOMPARE(bus.peekPendingCommand(me, now), std::optional<PelkSuiteCommandEnvelope>());
    // Both calls report no command when it is stale, but they differ in what they leave: peeking
    // keeps the file, while consuming removes it below.
    QVERIFY(QFile::exists(bus.commandFilePath(me)));
    QCOMPARE(bus.consumePendingCommand(me, now), std::optional<PelkSuiteCommandEnvelope>());
    QVERIFY(!QFile::exists(bus.commandFilePath(me)));
}

void SuiteBusTest::newerCommandReplacesUnconsumedOne()
{
    const PelkSuiteApp target = PelkSuiteApp::pelkTask;
    // The helper owns the name and so counts as running, yet it never reads commands. Both sends
    // therefore go out, and the first stays unread until the second arrives.
    FakeRunningApp app(target);
    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    QVERIFY(bus.send(PelkSuiteCommandKind::taskSelectTask, PelkSuiteApp::pelkFocus, target, std::nullopt, std::nullopt, QStringLiteral("first")));
    // Each target has one command file, so this one overwrites "first". The second consume below
    // finds nothing, which shows that no queue is kept.
    QVERIFY(bus.send(PelkSuiteCommandKind::taskSelectTask, PelkSuiteApp::pelkFocus, target, std::nullopt, std::nullopt, QStringLiteral("second")));
    const auto got = bus.consumePendingCommand(target, QDateTime::currentDateTimeUtc());
    QVERIFY(got);
    QCOMPARE(got->payload, std::optional<QString>(QStringLiteral("second")));
    QCOMPARE(bus.consumePendingCommand(target, QDateTime::currentDateTimeUtc()), std::optional<PelkSuiteCommandEnvelope>());
}

void SuiteBusTest::commandFilesAreOwnerOnlyAndNeverFollowLinks()
{
    const PelkSuiteApp me = PelkSuiteApp::pelkTask;
    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    QCOMPARE(bus.commandsDirectory(), fx->root.filePath(QStringLiteral("suite/Commands")));
    QVERIFY(bus.enqueue(envelopeFor(me, 0)));
    QCOMPARE(modeOf(bus.commandsDirectory()), 0700);
    QCOMPARE(modeOf(bus.commandFilePath(me)), 0600);
    // Hidden files are listed too, so a temporary file left over from writing would be seen.
    QCOMPARE(QDir(bus.commandsDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pelktask-cmd.json")});

    // A link planted at a command file is neither read nor written through.
    const QString victim = fx->root.filePath(QStringLiteral("victim.json"));
    // The linked file holds a fresh command meant for this very application, so the link is the
    // one reason left to refuse it.
    const QByteArray valid = envelopeFor(me, 0).toJson();
    QVERIFY(AtomicFile::write(victim, valid));
    const QString file = bus.commandFilePath(me);
    // A link cannot be created over an existing file, so the command written above has to go
    // first.
    QFile::remove(file);
    QVERIFY(QFile::link(victim, file));
    QCOMPARE(bus.peekPendingCommand(me, QDateTime::currentDateTimeUtc()), std::optional<PelkSuiteCommandEnvelope>());
    QCOMPARE(bus.consumePendingCommand(me, QDateTime::currentDateTimeUtc()), std::optional<PelkSuiteCommandEnvelope>());
    // QFile::exists() follows links and would also say no to a link that leads nowhere, so both
    // questions are needed to show that the link itself is gone.
    QVERIFY(!QFileInfo(file).isSymLink() && !QFile::exists(file));
    QCOMPARE(PelkTest::readFile(victim), valid);

    QVERIFY(QFile::link(victim, file));
    // This command is five seconds old and the one in the linked file is new, so their texts
    // differ and writing through the link would show in the comparison below.
    QVERIFY(bus.enqueue(envelopeFor(me, 5)));
    QVERIFY(!QFileInfo(file).isSymLink());
    QCOMPARE(PelkTest::readFile(victim), valid);

    // The standard folder sits in the suite's data folder.
    PelkSuiteCommandBus standard;
    // A bus made without a folder derives its place from XDG_DATA_HOME, which init() pointed at
    // this case's folder.
    QCOMPARE(standard.commandsDirectory(), fx->root.filePath(QStringLiteral("data/QuespoOn/SuiteTelemetry/Commands")));
}

void SuiteBusTest::dataChangedObserver()
{
    PelkSuiteCommandBus bus(fx->root.filePath(QStringLiteral("suite")));
    int calls = 0;
    auto token = bus.observeDataChanged(PelkSuiteApp::pelkRAM, [&] { ++calls; });
    // The names are spelled out instead of built, which pins the text that separate programs have
    // to agree on. A notice about another application is not meant for this observer.
    PelkDistributedNotification::post(QStringLiteral("com.quespoon.suite.datachanged.pelkmusic"));
    PelkDistributedNotification::post(QStringLiteral("com.quespoon.suite.datachanged.pelkram"));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, PelkTest::stateWaitMs);
}

// Written by hand because the choice between helper and test has to be made before any test object
// exists.
int main(int argc, char **argv)
{
    // Helper mode: own an application's bus name until the test closes our input.
    const QString name = qEnvironmentVariable("PELK_TEST_OWN_BUS_NAME");
    if (!name.isEmpty()) {
        QCoreApplication application(argc, argv);
        const auto app = PelkSuiteApp::fromRaw(name);
        // A name that stands for no application gives an empty optional and so the same answer as
        // a name that is already owned.
        const bool ok = app && app->claimBusName();
        // Both answers are six bytes long with their line break, so one length fits. Writing to
        // the descriptor skips stdio's buffer, which would otherwise hold the answer back from the
        // waiting parent.
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, ok ? "ready\n" : "taken\n", 6);
        char c;
        // Blocks until the parent closes the pipe or ends, which both make read() return 0.
        // Leaving the process then drops its bus connection, and the daemon releases the name.
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    SuiteBusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_suitebus_dbus.moc"
