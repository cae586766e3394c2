// Planning days: rescheduling overdue work, the end-of-day rollover across
// time zones and DST, auto-timebox and blocks placed by hand. Each row checks
// the file as a second store reads it, undo and redo, the toast in English
// and Turkish, and how often the workspace file was replaced.
#include "StudioOperationRun.h"
#include "TaskBuilder.h"

#include <QtTest>

using namespace PelkTest;

namespace {

TaskStudioViewModel &vm(StudioFixture &f)
{
    return f.viewModel();
}

// Takes the first match in stored order and returns a copy, so the result stays valid after the
// snapshot is gone. With no block for the task the optional is empty, and callers must test it
// before use.
std::optional<TimeBlockSlot> blockOf(const TaskWorkspaceSnapshot &w, const QUuid &taskID)
{
    for (const TimeBlockSlot &b : w.timeBlocks)
        if (b.taskID == taskID)
            return b;
    return std::nullopt;
}

// A block for a task with the given estimate, asked for at hour:minute.
StudioOperationRow manualBlock(int n, qint64 estimate, int hour, int minute, qint64 expectedStart, qint64 expectedDuration)
{
    return {addTasks({TaskBuilder(n, QStringLiteral("Stretch")).estimate(estimate).build()}),
            [=](StudioFixture &f) {
                // This is a different day from the demo clock's 2025-03-12, so the dayKey check
                // below proves that the block goes to the selected day and not to today.
                vm(f).setSelectedDayKey(QStringLiteral("2025-03-14"));
                // The lookup is dereferenced unchecked, so the arrange step must already have put
                // the task in the workspace.
                vm(f).addManualTimeBlock(*findTask(vm(f).workspace(), fixedId(n)), hour, minute);
            },
            [=](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                const auto block = blockOf(file, fixedId(n));
                // On failure QVERIFY returns from this lambda, which keeps the lines below from
                // dereferencing an empty optional. It does not leave the test function itself.
                QVERIFY(block);
                QCOMPARE(block->startMinuteOfDay, expectedStart);
                QCOMPARE(block->durationMinutes, expectedDuration);
                QCOMPARE(block->dayKey, QStringLiteral("2025-03-14"));
                QCOMPARE(block->title, QStringLiteral("Stretch"));
            }};
}

} // namespace

// Qt Test pairs each slot with the one of the same name plus _data and calls it once per row.
// Renaming one of a pair without the other leaves the test without its table. No fixture is kept
// between tests, so rows do not depend on their order.
class StudioDayOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operation_data();
    void operation();
    void rolloverLandsAtFivePmTomorrow_data();
    void rolloverLandsAtFivePmTomorrow();
    void autoTimeboxTomorrowShowsTomorrow();
};

void StudioDayOperationsTest::operation_data()
{
    // Names and types here must match the QFETCH lines in operation(), and each row streams its
    // values in this order. After the row come the last toast in both languages, whether it is an
    // error, the number of file replacements, and what undo and redo offer afterwards.
    QTest::addColumn<StudioOperationRow>("row");
    QTest::addColumn<QString>("toastEN");
    QTest::addColumn<QString>("toastTR");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");

    // The filter decides whether the rollover runs, not which tasks it moves. Under project 1 one
    // overdue task is visible, yet tasks 2 and 3 both move and the toast counts 2.
    QTest::newRow("overdue under a project filter: all move, all counted")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).setSelectedProjectFilterID(demoProjectID(1));
                                  QCOMPARE(vm(f).overdueTasks().size(), 1);
                                  vm(f).rolloverOverdueTasksToToday();
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  for (int n : {2, 3}) {
                                      const auto t = findTask(file, demoTaskID(n));
                                      // The new due date is the clock's exact instant, not the
                                      // start or end of the day.
                                      QCOMPARE(t->dueDate, std::optional<QDateTime>(demoNow()));
                                      QVERIFY(t->isPinnedToday);
                                  }
                              }}
        << QStringLiteral("Rescheduled 2 overdue task(s) cleanly to Today.")
        << QStringLiteral("Gecikmiş 2 görev bugüne aktarıldı.") << false << 1 << true << false;

    // The counterpart of the row above: with no overdue task visible under project 3 the call does
    // nothing, although task 2 is still overdue elsewhere. No toast, no write and no undo step may
    // appear.
    QTest::newRow("no overdue task under the filter: nothing at all")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).setSelectedProjectFilterID(demoProjectID(3));
                                  vm(f).rolloverOverdueTasksToToday();
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QVERIFY(findTask(file, demoTaskID(2))->isOverdue(demoNow(), demoCalendar()));
                              }}
        << QString() << QString() << false << 0 << false << false;

    // 05:30 is minute 330 and is raised to 360; the estimate of 5 is raised to 15. The block
    // therefore ends at minute 375, which the toast prints as 06:15.
    QTest::newRow("block before the day starts at 06:00, short estimate 15 min")
        << manualBlock(301, 5, 5, 30, 360, 15) << QStringLiteral("Scheduled \"Stretch\" at 06:00 – 06:15.")
        << QStringLiteral("\"Stretch\" 06:00 – 06:15 aralığına yerleştirildi.") << false << 1 << true << false;

    // 23:00 is minute 1380 and is pulled back to 1320; the estimate of 300 is cut to 120. The end
    // is then minute 1440, which must read 24:00 and not wrap to 00:00.
    QTest::newRow("block late in the day starts at 22:00, long estimate 120 min")
        << manualBlock(302, 300, 23, 0, 1320, 120) << QStringLiteral("Scheduled \"Stretch\" at 22:00 – 24:00.")
        << QStringLiteral("\"Stretch\" 22:00 – 24:00 aralığına yerleştirildi.") << false << 1 << true << false;

    // Without the demo workspace there is nothing to schedule. This is reported as an error toast
    // and must leave the file and the undo history untouched.
    QTest::newRow("auto-timebox with nothing to place")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).autoTimeboxToday(); }, {},
                              StudioFixture::Options{.workspace = false}}
        << QStringLiteral("No free workday slots or unscheduled actionable tasks left for 2025-03-12.")
        << QStringLiteral("2025-03-12 için boş çalışma aralığı veya planlanmamış görev kalmadı.") << true << 0 << false
        << false;

    // Despite its name the call plans the selected day, here the 13th while the clock is on the
    // 12th. Two writes are expected, one for the blocks and one for the undo, and the toast
    // checked is the later one. Undoing the sole step leaves redo available and undo not.
    QTest::newRow("auto-timebox of the shown day, undone by that day's name")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).setSelectedDayKey(QStringLiteral("2025-03-13"));
                                  const qsizetype before = vm(f).workspace().timeBlocks.size();
                                  vm(f).autoTimeboxToday();
                                  QVERIFY(vm(f).workspace().timeBlocks.size() > before);
                                  // Relies on new blocks being appended: everything from the old
                                  // size onwards was added by this call.
                                  for (qsizetype i = before; i < vm(f).workspace().timeBlocks.size(); ++i)
                                      QCOMPARE(vm(f).workspace().timeBlocks.at(i).dayKey, QStringLiteral("2025-03-13"));
                                  vm(f).undo();
                              },
                              {}}
        << QStringLiteral("Undid: Auto-Timebox 2025-03-13") << QStringLiteral("Geri alındı: 2025-03-13 Akıllı Planla")
        << false << 2 << false << true;

    // Unlike a rollover with nothing to move, clearing a day without blocks still writes once and
    // can be undone.
    QTest::newRow("clearing an empty day still records and says so")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).setSelectedDayKey(QStringLiteral("2025-04-01"));
                                  vm(f).clearSelectedDayTimeBlocks();
                              },
                              {}}
        << QStringLiteral("Cleared time blocks for 2025-04-01.") << QStringLiteral("2025-04-01 zaman blokları temizlendi.")
        << false << 1 << true << false;

    QTest::newRow("clearing today removes its blocks only")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).clearSelectedDayTimeBlocks(); },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &file) {
                                  // Blocks of other days must survive; without this check an
                                  // emptied list would pass the loop below.
                                  QVERIFY(!file.timeBlocks.isEmpty());
                                  for (const TimeBlockSlot &b : file.timeBlocks)
                                      QVERIFY(b.dayKey != QStringLiteral("2025-03-12"));
                                  // The file was checked above; this looks at the same result
                                  // through the view model of the finished run.
                                  QVERIFY(run.fixture->viewModel().blocksForSelectedDay().isEmpty());
                              }}
        << QStringLiteral("Cleared time blocks for 2025-03-12.") << QStringLiteral("2025-03-12 zaman blokları temizlendi.")
        << false << 1 << true << false;

    // Removal is silent: it writes once and can be undone, but shows no toast in either language.
    QTest::newRow("removing a block")
        << StudioOperationRow{{},
                              [](StudioFixture &f) { vm(f).removeTimeBlock(vm(f).workspace().timeBlocks.first().id); },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  // The expected list comes from decoding the demo file again, so
                                  // the comparison covers every remaining block and its order, not
                                  // just the absence of the first.
                                  const auto demo = TaskWorkspaceSnapshot::decode(
                                      readFile(testFixture(QStringLiteral("app/SharedProductivity/workspace.json"))), demoNow());
                                  QCOMPARE(file.timeBlocks, demo->timeBlocks.mid(1));
                              }}
        << QString() << QString() << false << 1 << true << false;
}

void StudioDayOperationsTest::operation()
{
    QFETCH(StudioOperationRow, row);
    QFETCH(QString, toastEN);
    QFETCH(QString, toastTR);
    QFETCH(bool, isError);
    QFETCH(int, writes);
    QFETCH(bool, canUndo);
    QFETCH(bool, canRedo);

    // The expectations are filled by position. The two toasts, and likewise the three flags, share
    // a type, so swapping them would compile and check the wrong thing.
    checkStudioOperation(row, {toastEN, toastTR, isError, writes, canUndo, canRedo});
}

void StudioDayOperationsTest::rolloverLandsAtFivePmTomorrow_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("expectedDue");
    // Saturday 2025-03-08 at noon; New York's clocks spring forward in the
    // night before Sunday's 17:00, Istanbul's never move.
    QTest::newRow("Istanbul") << QStringLiteral("Europe/Istanbul") << utc(QStringLiteral("2025-03-08T09:00:00Z"))
                              << utc(QStringLiteral("2025-03-09T14:00:00Z"));
    // Noon is 17:00Z under UTC-5, but 17:00 on Sunday is 21:00Z under UTC-4, only 28 hours later.
    // Adding Istanbul's 29 hours would give 22:00Z, which is 18:00 local time.
    QTest::newRow("New York across DST") << QStringLiteral("America/New_York")
                                         << utc(QStringLiteral("2025-03-08T17:00:00Z"))
                                         << utc(QStringLiteral("2025-03-09T21:00:00Z"));
}

void StudioDayOperationsTest::rolloverLandsAtFivePmTomorrow()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expectedDue);

    StudioFixture::Options options{.workspace = false, .focus = false, .now = now};
    // The instants in the table are UTC, so this calendar alone decides which day is tomorrow and
    // when 17:00 falls.
    options.calendar = Calendar(QTimeZone(zone.toLatin1()));
    // Task 1 is in progress, pinned and due within the hour, so it qualifies as unfinished today.
    // Task 2 is the control: due in five days, it must keep its date and stay out of the toast's
    // count of 1.
    const auto arrange = addTasks({TaskBuilder(1, QStringLiteral("Ship the patch"))
                                       .status(TaskStatus::inProgress)
                                       .pinned()
                                       .due(now.addSecs(3600))
                                       .build(),
                                   TaskBuilder(2, QStringLiteral("Later")).due(now.addDays(5)).build()});
    const StudioOperationRun run = runStudioOperation(PelkLanguage::en, options, arrange, [](StudioFixture &f) {
        vm(f).rolloverUnfinishedTodayToTomorrow();
    });
    QCOMPARE(run.toast, QStringLiteral("Rolled over 1 unfinished task(s) cleanly to Tomorrow."));
    QCOMPARE(run.writes, 1);
    QVERIFY(run.canUndo);
    const TaskWorkspaceSnapshot file = run.fileWorkspace();
    const auto moved = findTask(file, fixedId(1));
    // Rolling over also resets progress and drops the pin, so the task does not stay in today's
    // list on the new day.
    QCOMPARE(moved->status, TaskStatus(TaskStatus::todo));
    QVERIFY(!moved->isPinnedToday);
    QCOMPARE(moved->dueDate, std::optional<QDateTime>(expectedDue));
    QCOMPARE(findTask(file, fixedId(2))->dueDate, std::optional<QDateTime>(now.addDays(5)));

    // A second run from the same options and tasks, needed because the language is fixed per run.
    // Only the wording is checked, as the effect was covered above.
    const StudioOperationRun tr = runStudioOperation(PelkLanguage::tr, options, arrange, [](StudioFixture &f) {
        vm(f).rolloverUnfinishedTodayToTomorrow();
    });
    QCOMPARE(tr.toast, QStringLiteral("Tamamlanmayan 1 görev yarına aktarıldı."));
}

void StudioDayOperationsTest::autoTimeboxTomorrowShowsTomorrow()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const qsizetype before = vm.workspace().timeBlocks.size();
    vm.autoTimeboxTomorrow();
    // Planning tomorrow also moves the selection there, from the clock's 12th to the 13th.
    QCOMPARE(vm.selectedDayKey(), QStringLiteral("2025-03-13"));
    const qsizetype added = vm.workspace().timeBlocks.size() - before;
    QVERIFY(added > 0);
    // The number is measured rather than written down, so a change in how many blocks fit does not
    // break the wording check.
    QCOMPARE(vm.toastMessageText(),
             QStringLiteral("Auto-scheduled %1 focus block(s) with break buffers!").arg(added));
    // Compared with a fresh count and not with added, since the day may already hold blocks from
    // the demo workspace.
    QCOMPARE(vm.blocksForSelectedDay().size(),
             std::count_if(vm.workspace().timeBlocks.begin(), vm.workspace().timeBlocks.end(),
                           [](const TimeBlockSlot &b) { return b.dayKey == QStringLiteral("2025-03-13"); }));
}

// Runs on a core application without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(StudioDayOperationsTest)
#include "tst_studio_day_ops.moc"
