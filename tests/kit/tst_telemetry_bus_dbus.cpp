/*
 * Checks how telemetry behaves across process boundaries: files read by another process, a status
 * whose writer has exited, and notifications sent between processes. The program starts its own
 * executable again with an environment variable set; main sees the variable and runs a single
 * command in place of the tests. A folder shared by parent and child is named in that command, and
 * the child answers through its output and exit code. Notifications arrive while the event loop
 * runs, so the tests wait for counters to change before they compare.
 */
#include "TestSupport.h"
#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteCLIBridge.h"
#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <iostream>

#include <unistd.h>

// The test program doubles as the other process: with PELK_TELEMETRY_CHILD
// set it does one thing on the bus and exits.
//   hover[=TARGET]   posts the focus-dock hover notification
//   announce=DIR     publishes a task status with the notification
//   read=DIR         prints the task status it reads, or "absent"
//   hold=DIR         publishes a focus status, says "ready", waits for its input to close

namespace {

const QString kChild = QStringLiteral("PELK_TELEMETRY_CHILD");

QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

PelkTaskLiveStatus taskStatus(qint32 pid)
{
    return PelkTaskLiveStatus(now(), pid, 5, 1, 0, 2, 180, 420, QStringLiteral("6B0E3A55-8B0A-4F4C-9E61-0A1B2C3D4E5F"),
                              QString::fromUtf8("Sunum hazırla"), 30, PelkScreenRect(-1280, 40, 360, 520),
                              PelkScreenRect(0, 0, 1440, 900), true);
}

PelkFocusLiveStatus focusStatus(qint32 pid)
{
    return PelkFocusLiveStatus(now(), pid, true, false, QStringLiteral("pomodoro25"), 900, 1500, QStringLiteral("Draft"),
                               std::nullopt, std::nullopt, std::nullopt, true, 2, 5, false, true, 64, 3, 4, 3600, false);
}

// The mode is split at its first equals sign, so a path may contain more of them: read=/tmp/a=b
// gives read and /tmp/a=b. Whether there was a sign at all is kept apart, because hover without
// one means no target while hover= would post an empty text.
int runChild(const QString &mode)
{
    const QString command = mode.section(u'=', 0, 0);
    const bool hasArgument = mode.contains(u'=');
    const QString argument = mode.section(u'=', 1);
    if (command == u"hover") {
        PelkSuiteTelemetryBus(QStringLiteral("/nonexistent")).postFocusDockHoverTarget(hasArgument ? std::optional(argument) : std::nullopt);
        return 0;
    }
    const PelkSuiteTelemetryBus bus(argument);
    if (command == u"announce") {
        bus.publishTaskStatus(taskStatus(qint32(::getpid())), true);
        return 0;
    }
    if (command == u"read") {
        const auto status = bus.readTaskStatus(now(), 30);
        std::cout << (status ? status->toJson()->toStdString() : std::string("absent")) << std::flush;
        return 0;
    }
    if (command == u"hold") {
        bus.publishFocusStatus(focusStatus(qint32(::getpid())), false);
        // endl flushes; without that the word would sit in the output buffer while the parent
        // waits for it and this process waits for its input.
        std::cout << "ready" << std::endl;
        char buffer[64];
        // Discards input and blocks until fread returns 0, which happens when the parent closes
        // its end of the pipe. Until then the pid in the status belongs to a running process.
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        return 0;
    }
    return 2;
}

// Returns after the child has exited, so its files are complete and calls in a row do not overlap.
PelkTest::ProcessResult child(const QString &mode)
{
    return PelkTest::runProcess(QCoreApplication::applicationFilePath(), {}, {kChild + u'=' + mode});
}

} // namespace

class TelemetryBusDBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void anotherProcessReadsThePublishedStatus();
    void writerThatExitsTakesItsStatusWithIt();
    void whichPublishesAreAnnounced();
    void hoverTargetsReachAnotherProcess();
    void dataChangedReachesItsObserver();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TelemetryBusDBusTest::anotherProcessReadsThePublishedStatus()
{
    const PelkSuiteTelemetryBus bus(m_dir->path());
    const PelkTaskLiveStatus status = taskStatus(qint32(::getpid()));
    bus.publishTaskStatus(status, false);
    const auto read = child(u"read=" + m_dir->path());
    QCOMPARE(read.exitCode, 0);
    const auto seen = PelkTaskLiveStatus::fromJson(read.out);
    QVERIFY2(seen, read.out.constData());
    QVERIFY(*seen == status);

    bus.clearStatus(PelkSuiteApp::pelkTask);
    QCOMPARE(child(u"read=" + m_dir->path()).out, QByteArray("absent"));
}

// QProcess is driven by hand because the status must be read once while its writer runs and once
// after it has gone; child() would return too late for the first.
void TelemetryBusDBusTest::writerThatExitsTakesItsStatusWithIt()
{
    const PelkSuiteTelemetryBus bus(m_dir->path());
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChild, u"hold=" + m_dir->path());
    writer.setProcessEnvironment(env);
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForReadyRead(30000));
    QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));

    const auto alive = bus.readFocusStatus(now(), 30);
    QVERIFY(alive);
    // Compared while the writer runs: processId() returns 0 once the process has finished.
    QCOMPARE(alive->senderPID, qint32(writer.processId()));
    QCOMPARE(alive->remainingSeconds, 900);

    writer.closeWriteChannel();
    // Waiting also collects the finished child, whose pid would otherwise linger in the process
    // table.
    QVERIFY(writer.waitForFinished(30000));
    // The file is still there and young, but its writer is gone.
    QVERIFY(QFileInfo::exists(*bus.statusFilePath(PelkSuiteApp::pelkFocus)));
    QVERIFY(!bus.readFocusStatus(now(), 30));
}

void TelemetryBusDBusTest::whichPublishesAreAnnounced()
{
    const PelkSuiteTelemetryBus bus(m_dir->path());
    int updates = 0;
    bool onMainThread = true;
    auto observer = bus.observeTelemetryUpdates([&] {
        ++updates;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    QVERIFY(observer->isObserving());
    const qint32 self = qint32(::getpid());
    const QDateTime t = now();

    // Everything posted before a marker has been handled once the marker
    // has: one sender's notifications arrive in order, and both handlers are
    // queued onto this thread the same way.
    int markers = 0;
    PelkDistributedNotification marker(QStringLiteral("com.quespoon.test.marker"), [&](const std::optional<QString> &) {
        // Queued, so the count changes in this thread's event loop, behind updates already waiting
        // there.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++markers; }, Qt::QueuedConnection);
    });
    auto settle = [&] {
        const int expected = markers + 1;
        PelkDistributedNotification::post(QStringLiteral("com.quespoon.test.marker"));
        QTRY_COMPARE_WITH_TIMEOUT(markers, expected, PelkTest::stateWaitMs);
    };

    bus.publishPulseStatus(PelkPulseLiveStatus(t, self, 1, 1, 1, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, 1, QString(), std::nullopt));
    bus.publishKillStatus(PelkKillLiveStatus(t, self, 1, 0, 0, {}, 0, {}, std::nullopt, 0, 0));
    bus.publishTaskStatus(taskStatus(self), false);
    bus.publishLiveTile(PelkLiveActivityTile(PelkSuiteApp::pelkTask, t, self, {}, {}, {}), false);
    // Pulse and kill have no flag and post nothing; the task and the tile were told not to. The
    // four publishes leave the counter at 0.
    settle();
    QCOMPARE(updates, 0);
    bus.publishFocusStatus(focusStatus(self), true);
    settle();
    QCOMPARE(updates, 1);

    // A tile that cannot be written is not announced; a status that cannot
    // be written still is.
    PelkLiveActivityTile unwritable(PelkSuiteApp::pelkTask, t, self, {}, {}, {});
    unwritable.progress = std::numeric_limits<double>::infinity();
    bus.publishLiveTile(unwritable, true);
    settle();
    QCOMPARE(updates, 1);
    bus.publishLiveTile(PelkLiveActivityTile(PelkSuiteApp::pelkFocus, t, self, {}, {}, {}), true);
    settle();
    QCOMPARE(updates, 2);
    PelkTaskLiveStatus broken = taskStatus(self);
    broken.miniPanelFrame->x = std::numeric_limits<double>::quiet_NaN();
    bus.publishTaskStatus(broken, true);
    settle();
    QCOMPARE(updates, 3);

    // Another process's announcement arrives too.
    QCOMPARE(child(u"announce=" + m_dir->filePath(QStringLiteral("other"))).exitCode, 0);
    // settle() would not do, as its ordering holds for notifications from a single sender.
    QTRY_COMPARE_WITH_TIMEOUT(updates, 4, PelkTest::stateWaitMs);
    QVERIFY(onMainThread);
}

void TelemetryBusDBusTest::hoverTargetsReachAnotherProcess()
{
    QList<std::optional<QString>> seen;
    // The bus is a temporary that is gone after this statement; the observer goes on receiving
    // without it.
    auto observer = PelkSuiteTelemetryBus(m_dir->path()).observeFocusDockHover([&](const std::optional<QString> &target) {
        seen << target;
    });
    // Exactly written, mini and studio are reported as targets. A different case, a trailing space
    // or the word none arrives as an empty optional, yet still causes a call, so six posts give
    // six entries.
    for (const QString &mode : {QStringLiteral("hover=mini"), QStringLiteral("hover=studio"), QStringLiteral("hover"),
                                QStringLiteral("hover=Mini"), QStringLiteral("hover=none"), QStringLiteral("hover=studio ")})
        QCOMPARE(child(mode).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 6, PelkTest::stateWaitMs);
    QCOMPARE(seen, (QList<std::optional<QString>>{QStringLiteral("mini"), QStringLiteral("studio"), std::nullopt, std::nullopt,
                                                  std::nullopt, std::nullopt}));

    // What travels is "none" when there is no target, and any text unchanged.
    QList<std::optional<QString>> raw;
    // Listens below the bus and so sees the text as sent: Mini passes unchanged here, which places
    // the filtering on the observer's side.
    PelkDistributedNotification spy(QLatin1String(PelkSuiteTelemetryBus::focusDockHoverNotification),
                                    [&](const std::optional<QString> &object) { raw << object; });
    QCOMPARE(child(QStringLiteral("hover")).exitCode, 0);
    QCOMPARE(child(QStringLiteral("hover=Mini")).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(raw.size(), 2, PelkTest::stateWaitMs);
    QCOMPARE(raw, (QList<std::optional<QString>>{QStringLiteral("none"), QStringLiteral("Mini")}));
}

void TelemetryBusDBusTest::dataChangedReachesItsObserver()
{
    PelkSuiteCommandBus bus(m_dir->path());
    int ram = 0, other = 0;
    auto ramObserver = bus.observeDataChanged(PelkSuiteApp::pelkRAM, [&] { ++ram; });
    auto otherObserver = bus.observeDataChanged(PelkSuiteApp::pelkKill, [&] { ++other; });
    PelkSuiteCLIBridge::postDataChanged(PelkSuiteApp::pelkRAM);
    QTRY_COMPARE_WITH_TIMEOUT(ram, 1, PelkTest::stateWaitMs);
    QCOMPARE(other, 0);
}

// Written out because the mode has to be looked at before the tests start; a child that ran them
// would start children of its own. The application object is created first and serves both
// branches.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = qEnvironmentVariable("PELK_TELEMETRY_CHILD");
    if (!mode.isEmpty())
        return runChild(mode);
    TelemetryBusDBusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_telemetry_bus_dbus.moc"
