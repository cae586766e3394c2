// The live status and tile the suite reads, and the status item's title that
// must never go stale.
#include "StudioFixture.h"
#include "TestSupport.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "engine/TaskSchedulingEngine.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

using namespace std::chrono_literals;
using PelkTest::StudioFixture;

namespace {

// A status the sibling focus application wrote just now, from this (living) process.
void publishSiblingStatus(StudioFixture &fixture, bool isRunning, qint64 remaining)
{
    // A `remaining` of 754 out of a 1500-second session is what the badge test later reads as
    // 12:34. The stamp comes from the fixture's clock, not the machine's, because that clock is
    // the one the tests read at and move by hand.
    const PelkFocusLiveStatus status(fixture.timers().now(), qint32(::getpid()), isRunning, false,
                                     QStringLiteral("pomodoro25"), remaining, 1500, QString(), std::nullopt,
                                     std::nullopt, std::nullopt, false, 0, 0, false, false, 0, 0, 0, 0, false);
    // Publishing only leaves the status on the bus. The bridge has to be told to read it, and that
    // refresh must come second, or the badge checked right after this helper would still show the
    // previous state.
    fixture.telemetryBus().publishFocusStatus(status, false);
    fixture.viewModel().focusBridge()->refreshPelkFocusStatus();
}

} // namespace

// Each test builds its own StudioFixture, with its own clock, bus and live files, so no state
// passes from one test to the next and they can run in any order.
class StudioTelemetryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusAndTileOfTheDemo();
    void filtersLeaveWhatIsPublishedAlone_data();
    void filtersLeaveWhatIsPublishedAlone();
    void framesAreWrittenAndRepublishedOnChange();
    void badgePrecedence();
    void badgeFollowsEveryInput();
    void statusFileReadsAsPlainJson();
    void bridgeCallbacksReachToastAndStatus();
};

// Checks the first publication, made without any change by the test. Counts that the demo fixes
// are literals; those that depend on the scheduling rules are worked out again from the engine or
// the view model.
void StudioTelemetryTest::statusAndTileOfTheDemo()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // One moment is used for the bus read, the engine's list and the tiles, so all the expected
    // values belong to the same day.
    const QDateTime now = fixture.timers().now();
    const auto status = fixture.telemetryBus().readTaskStatus(now, 60);
    QVERIFY(status);
    // The expected list comes straight from the engine over the whole workspace, not from the view
    // model's filtered list, which would follow the studio's search and lens.
    const QList<PelkTaskItem> today = TaskSchedulingEngine::todayTasks(vm.workspace().tasks, now, PelkTest::demoCalendar());
    QCOMPARE(status->openTodayCount, today.size());
    QCOMPARE(status->completedTodayCount, 2);
    QCOMPARE(status->overdueCount, 2);
    QCOMPARE(status->inProgressCount, 2);
    QCOMPARE(status->plannedMinutesToday, vm.metrics().plannedMinutesToday);
    QCOMPARE(status->dailyCapacityMinutes, 360);
    // Must stay ahead of the lines below, which dereference the task: a failed QVERIFY returns
    // from the test here.
    QVERIFY(vm.nextBestTask());
    // The published ID is upper case and without braces, while QUuid prints lower case, hence the
    // conversion. A missing ID becomes an empty string and fails the comparison instead of being
    // dereferenced.
    QCOMPARE(status->nextBestTaskID.value_or(QString()), vm.nextBestTask()->id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(status->nextBestTaskTitle.value_or(QString()), vm.nextBestTask()->title);
    QCOMPARE(status->nextBestTaskMinutes, vm.nextBestTask()->remainingEstimatedMinutes());
    // No window has reported its geometry yet, so both frames are absent rather than empty
    // rectangles.
    QVERIFY(!status->miniPanelFrame && !status->studioWindowFrame);
    QVERIFY(!status->isFocusDockedInside);

    const auto tiles = fixture.telemetryBus().readLiveTiles(now, 60);
    QCOMPARE(tiles.size(), 1);
    const PelkLiveActivityTile &tile = tiles.first();
    QCOMPARE(tile.titleEN, vm.nextBestTask()->title);
    QCOMPARE(tile.titleTR, vm.nextBestTask()->title);
    // The metric is done over done plus open: with 5 tasks open and 2 completed it would read
    // "2/7", and the progress below would be 2/7 as well.
    QCOMPARE(tile.primaryMetric, QStringLiteral("2/%1").arg(2 + today.size()));
    QCOMPARE(tile.secondaryMetric.value_or(QString()), QStringLiteral("!2"));
    QCOMPARE(tile.tone, PelkLiveActivityTile::Tone::warning);
    // The cast keeps this a floating-point division; in whole numbers the quotient would be 0 as
    // soon as a task is open.
    QCOMPARE(*tile.progress, 2.0 / double(2 + today.size()));
    QCOMPARE(vm.menuBarBadgeTitle(), QString::number(today.size()));
}

// The suite and the status item are told the workspace's day, whatever the
// studio's search, lens or filters narrow its own lists to: a search left in
// the field must not tell the focus app that nothing is left today.
void StudioTelemetryTest::filtersLeaveWhatIsPublishedAlone_data()
{
    // The column holds a tag that the test body turns into one setter call. A new row needs its
    // own branch there, as the final else treats an unknown tag as the project filter.
    QTest::addColumn<QString>("narrowing");
    QTest::newRow("a search that finds nothing") << QStringLiteral("search");
    QTest::newRow("the Inbox lens") << QStringLiteral("lens");
    QTest::newRow("a priority filter") << QStringLiteral("priority");
    QTest::newRow("a project filter") << QStringLiteral("project");
}

void StudioTelemetryTest::filtersLeaveWhatIsPublishedAlone()
{
    QFETCH(QString, narrowing);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // Reads afresh on each call and is empty while no status can be read. The wait further down
    // relies on that, since it removes the file and polls until a value is back.
    const auto published = [&] { return fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60); };
    const auto before = published();
    // With nothing open today, a narrowed list and an untouched one would both count 0 and the
    // comparisons below would prove nothing.
    QVERIFY(before && before->openTodayCount > 0);
    const PelkLiveActivityTile tileBefore = vm.buildLiveTile();
    const QString badgeBefore = vm.menuBarBadgeTitle();
    QCOMPARE(badgeBefore, QString::number(before->openTodayCount));

    // Kept so that each row can show its setter really hid something. The check after the branches
    // is a strict less-than, so a narrowing that matches every task fails the row.
    const qsizetype shownBefore = vm.todayTasksOfFiltered().size();
    if (narrowing == u"search")
        vm.setSearchQuery(QStringLiteral("qqxqqz"));
    else if (narrowing == u"lens")
        vm.setSelectedLens(TaskSmartLens::inbox);
    else if (narrowing == u"priority")
        vm.setSelectedPriorityFilter(TaskPriority::low);
    else
        vm.setSelectedProjectFilterID(vm.workspace().projects.last().id);
    // The studio's own list is narrowed ...
    QVERIFY(vm.todayTasksOfFiltered().size() < shownBefore);
    // ... what is published, by the store's thread as after every change,
    // and the status item are not.
    QFile::remove(fixture.liveStatusPath());
    vm.publishTaskTelemetry();
    // The old file is gone, so a value can only come from the publication just asked for. It is
    // written on another thread, so the test has to wait rather than read at once.
    QTRY_VERIFY_WITH_TIMEOUT(published().has_value(), PelkTest::stateWaitMs);
    const auto after = published();
    QCOMPARE(after->openTodayCount, before->openTodayCount);
    QCOMPARE(after->completedTodayCount, before->completedTodayCount);
    QCOMPARE(after->overdueCount, before->overdueCount);
    QCOMPARE(after->nextBestTaskID, before->nextBestTaskID);
    // The status and tile are also built directly, which covers the calculation without the file
    // and its thread.
    QCOMPARE(vm.buildLiveStatus().openTodayCount, before->openTodayCount);
    QCOMPARE(vm.buildLiveTile().primaryMetric, tileBefore.primaryMetric);
    QCOMPARE(vm.menuBarBadgeTitle(), badgeBefore);
}

// The status file is deleted before the steps that matter, so its presence or absence afterwards
// tells whether that step published. The frame updates write before they return, which is why
// nothing here waits.
void StudioTelemetryTest::framesAreWrittenAndRepublishedOnChange()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // The file information is made anew on each call, so no cached state is used. A missing file
    // has no valid modification time, which makes the check below a test that the file is back.
    const auto statusModified = [&] { return QFileInfo(fixture.liveStatusPath()).lastModified(); };
    QFile::remove(fixture.liveStatusPath());

    // The negative x is a legal position, left of the screen's origin, and is kept. The height of
    // -8 is not a size and is published as 0.
    vm.updateLiveStudioWindowFrame(QRectF(-120, 40.5, 1320, -8));
    auto status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
    QVERIFY(status && status->studioWindowFrame);
    QCOMPARE(*status->studioWindowFrame, PelkScreenRect(-120, 40.5, 1320, 0));

    // The same frame again is not republished.
    QFile::remove(fixture.liveStatusPath());
    // Compares what was handed in, -8 included: a frame already reported must not cause another
    // write.
    vm.updateLiveStudioWindowFrame(QRectF(-120, 40.5, 1320, -8));
    QVERIFY(!QFile::exists(fixture.liveStatusPath()));

    vm.updateLiveMiniPanelFrame(QRectF(10, 20, -1, 356));
    status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
    QCOMPARE(*status->miniPanelFrame, PelkScreenRect(10, 20, 0, 356));
    QVERIFY(statusModified().isValid());

    // Going away clears the frame, with a republication.
    QFile::remove(fixture.liveStatusPath());
    // An empty optional means the panel is gone. The studio window's frame was not touched by this
    // call and has to survive in the republished status.
    vm.updateLiveMiniPanelFrame(std::nullopt);
    status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
    QVERIFY(!status->miniPanelFrame);
    QVERIFY(status->studioWindowFrame);
}

// Walks the order of precedence up and down again: open count, built-in timer, the sibling's
// running session, then back to the timer and the count.
void StudioTelemetryTest::badgePrecedence()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    TaskFocusBridgeCoordinator &bridge = *vm.focusBridge();
    const QString count = vm.menuBarBadgeTitle();

    // The length is in minutes: 60 gives 3600 seconds, shown with an hours part. One second later
    // 3599 seconds are left and the hours part is dropped, giving 59:59.
    bridge.startStandaloneTimer(std::nullopt, QStringLiteral("Deep work"), 60, vm.workspace().settings);
    QCOMPARE(vm.menuBarBadgeTitle(), QString::fromUtf8("\u23F1 1:00:00"));
    // U+FE0F is the variation selector that asks for the colour emoji form; the title must carry
    // the bare stopwatch character.
    QVERIFY(!vm.menuBarBadgeTitle().contains(QChar(0xFE0F)));
    fixture.timers().advance(1s);
    QCOMPARE(vm.menuBarBadgeTitle(), QString::fromUtf8("\u23F1 59:59"));

    // The sibling's running session beats the built-in timer.
    fixture.siblingProbe->installed = fixture.siblingProbe->running = true;
    // 754 seconds are 12 minutes and 34 seconds.
    publishSiblingStatus(fixture, true, 754);
    QCOMPARE(vm.menuBarBadgeTitle(), QString::fromUtf8("🔥 12:34"));

    // A sibling that is not counting down leaves the stopwatch.
    publishSiblingStatus(fixture, false, 754);
    // The fixture's clock has not moved since the last tick, so the built-in timer still has 59:59
    // left.
    QCOMPARE(vm.menuBarBadgeTitle(), QString::fromUtf8("\u23F1 59:59"));
    bridge.stopStandaloneTimer();
    QCOMPARE(vm.menuBarBadgeTitle(), count);
}

// Counts change signals input by input, clearing the spy before each step so that the count
// belongs to that step alone.
void StudioTelemetryTest::badgeFollowsEveryInput()
{
    StudioFixture fixture({.now = PelkTest::utc("2025-03-12T20:59:00Z")}); // 23:59 in Istanbul
    TaskStudioViewModel &vm = fixture.viewModel();
    TaskFocusBridgeCoordinator &bridge = *vm.focusBridge();
    QSignalSpy badge(&vm, &TaskStudioViewModel::menuBarBadgeTitleChanged);

    bridge.startStandaloneTimer(std::nullopt, QStringLiteral("Deep work"), 25, vm.workspace().settings);
    // Starting may signal more than once, so only a lower bound is checked; the later steps must
    // signal exactly once.
    QVERIFY(badge.count() >= 1);
    badge.clear();
    fixture.timers().advance(1s); // a tick
    QCOMPARE(badge.count(), 1);
    badge.clear();
    // Pausing hands the badge back to the open count. It also keeps the timer from ticking during
    // the 61 seconds advanced below, where each tick would add a signal.
    bridge.toggleStandaloneTimer(vm.workspace().settings); // pause
    QCOMPARE(badge.count(), 1);
    QCOMPARE(vm.menuBarBadgeTitle(), QString::number(vm.todayTasksOfFiltered().size()));

    badge.clear();
    // The lens signals although the published count does not depend on it: the signal says an
    // input changed, not that the text differs.
    vm.setSelectedLens(TaskSmartLens::inbox);
    QCOMPARE(badge.count(), 1);

    // Midnight: today's list and the counts change with the day, and the
    // live files are rewritten for the new day.
    badge.clear();
    QFile::remove(fixture.liveStatusPath());
    // The clock stands at 20:59:01 UTC after the earlier tick, so this ends at 21:00:02, two
    // seconds into the new day in Istanbul.
    fixture.timers().advance(61s);
    QCOMPARE(badge.count(), 1);
    const auto status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
    QVERIFY(status);
    // The stamp is midnight itself and not 21:00:02, so the rewrite ran when the day changed, not
    // at the end of the advance.
    QCOMPARE(status->timestamp, PelkTest::utc("2025-03-12T21:00:00Z"));
    QCOMPARE(status->completedTodayCount, 0);
    QVERIFY(QFile::exists(fixture.liveTilePath()));
}

void StudioTelemetryTest::statusFileReadsAsPlainJson()
{
    StudioFixture fixture;
    // Puts a frame into the status, since the script reads its width and would end with a KeyError
    // without one. It also writes the file before Python starts.
    fixture.viewModel().updateLiveStudioWindowFrame(QRectF(12, 34, 1320, 820));
    QProcess python;
    python.start(PelkTest::systemPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys\n"
                                 "s=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                                 "print(s['senderPID'],s['openTodayCount'],s['overdueCount'],s['nextBestTaskMinutes'],"
                                 "s['studioWindowFrame']['width'],s['timestamp'],s['isFocusDockedInside'])"),
                  fixture.liveStatusPath()});
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    // The fields follow the order of the script's print, split at its single spaces. Reading them
    // with value() gives an empty array for a missing one, so a short output fails a comparison
    // instead of an index.
    const QList<QByteArray> fields = python.readAllStandardOutput().trimmed().split(' ');
    const PelkTaskLiveStatus status = fixture.viewModel().buildLiveStatus();
    QCOMPARE(fields.value(0), QByteArray::number(QCoreApplication::applicationPid()));
    QCOMPARE(fields.value(1).toLongLong(), status.openTodayCount);
    QCOMPARE(fields.value(2), QByteArray("2"));
    QCOMPARE(fields.value(3).toLongLong(), status.nextBestTaskMinutes);
    // Compared as a number because Python prints 1320 or 1320.0 depending on how the width was
    // written.
    QCOMPARE(fields.value(4).toDouble(), 1320.0);
    QCOMPARE(fields.value(5), QByteArray("2025-03-12T07:30:00Z"));
    // Python prints False for a JSON false; a flag written as the number 0 would show up as 0.
    QCOMPARE(fields.value(6), QByteArray("False"));
}

void StudioTelemetryTest::bridgeCallbacksReachToastAndStatus()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    fixture.siblingProbe->installed = fixture.siblingProbe->running = true;
    QStringList order;
    // Reads the bus at the very moment the resize is asked for, so the recorded text shows whether
    // the docked status was already out. Comparing the whole list afterwards also proves there was
    // exactly one call.
    vm.onMiniPanelSizeNeedsUpdate = [&] {
        const auto status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
        order << (status && status->isFocusDockedInside ? QStringLiteral("resize after docked status")
                                                        : QStringLiteral("resize before status"));
    };
    vm.focusBridge()->dockPelkFocusInside(QStringLiteral("studio"));
    QCOMPARE(order, QStringList({"resize after docked status"}));

    // The bridge's feedback becomes the one toast.
    fixture.commandSender->sendSucceeds = false;
    // Sending now fails while the probe still reports the focus app as installed and running.
    // Undocking must take effect in the published status all the same, and the fallback to the
    // built-in timer is told as a plain toast, not an error.
    vm.focusBridge()->undockPelkFocus();
    vm.focusBridge()->openPelkFocusMiniHUD();
    QCOMPARE(vm.toastMessageText(), QString::fromUtf8("PelkFocus is not installed — using built-in PelkFocusCore timer."));
    QVERIFY(!vm.toastIsError());
    const auto status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
    QVERIFY(status && !status->isFocusDockedInside);
}

QTEST_MAIN(StudioTelemetryTest)
#include "tst_studio_telemetry.moc"
