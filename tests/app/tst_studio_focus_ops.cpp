// Focus on tasks, the next best task and blocks; the credit for finished
// built-in sessions; the analytics without a focus folder. Rows check the
// file as a second store reads it, undo, the toast in English and Turkish
// and how often the workspace file was replaced.
#include "StudioOperationRun.h"
#include "TaskBuilder.h"

#include <QtTest>

using namespace PelkTest;
using namespace std::chrono_literals;

namespace {

TaskStudioViewModel &vm(StudioFixture &f)
{
    return f.viewModel();
}

// Returns a copy taken at the call, so it does not follow edits made by the operation it is handed
// to. The lookup result is dereferenced unchecked: n must name a task still present in the
// workspace.
PelkTaskItem demoTask(StudioFixture &f, int n)
{
    return *findTask(vm(f).workspace(), demoTaskID(n));
}

// The studio follows focus into the mini panel; the sibling is installed or not.
StudioStep miniOnFocus(bool siblingInstalled)
{
    // The flag is captured by value because the step runs long after miniOnFocus() has returned.
    return [siblingInstalled](StudioFixture &f) {
        f.siblingProbe->installed = siblingInstalled;
        f.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.settings.autoSwitchToMiniOnFocus = true; });
    };
}

} // namespace

// The table rows share operation(). The other two tests build their own fixture, since one has to
// move the timers forward and the other inspects the analytics directly instead of a toast.
class StudioFocusOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operation_data();
    void operation();
    void builtInSessionIsCreditedWhenItEnds();
    void analyticsWithoutFocusFolderAreEmptyNotAbsent();
};

void StudioFocusOperationsTest::operation_data()
{
    // A row holds, in order, a step that prepares the fixture, the step under test, a check on the
    // file as read back and, if needed, fixture options; empty braces leave a part out. Writes
    // made while preparing are not counted: the review row expects 0 although miniOnFocus()
    // mutates the workspace.
    QTest::addColumn<StudioOperationRow>("row");
    QTest::addColumn<QString>("toastEN");
    QTest::addColumn<QString>("toastTR");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("canUndo");

    QTest::newRow("inbox task: in progress, one entry, handed to the sibling")
        << StudioOperationRow{miniOnFocus(true),
                              [](StudioFixture &f) {
                                  int miniRequests = 0;
                                  // The callback holds a reference to a local counter, so it has
                                  // to be cleared before this lambda returns; a later request
                                  // would otherwise write to a dead variable.
                                  vm(f).onSwitchToMiniCompanionRequested = [&] { ++miniRequests; };
                                  // No length is passed here, yet the toast must name one: 10m.
                                  vm(f).startFocusOnTask(demoTask(f, 11), std::nullopt, true);
                                  QCOMPARE(miniRequests, 1);
                                  const auto &calls = f.commandSender->calls;
                                  QCOMPARE(calls.size(), 1);
                                  QCOMPARE(calls.first().kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusStartTaskSession));
                                  QCOMPARE(calls.first().targetName, std::optional<QString>(QStringLiteral("Call the dentist")));
                                  vm(f).onSwitchToMiniCompanionRequested = nullptr;
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  // Status and pin must both arrive in the single write this row
                                  // expects, so that one undo entry covers them.
                                  const auto t = findTask(file, demoTaskID(11));
                                  QCOMPARE(t->status, TaskStatus(TaskStatus::inProgress));
                                  QVERIFY(t->isPinnedToday);
                              }}
        << QStringLiteral("Started \"Call the dentist\" (10m) in PelkFocus — HUD & Shield active!")
        << QStringLiteral("\"Call the dentist\" (10 dk) PelkFocus üzerinde başlatıldı — HUD & Kalkan aktif!") << false << 1
        << true;

    QTest::newRow("review task: no status change, no entry; mini panel asks nothing")
        << StudioOperationRow{miniOnFocus(false),
                              [](StudioFixture &f) {
                                  int miniRequests = 0;
                                  vm(f).onSwitchToMiniCompanionRequested = [&] { ++miniRequests; };
                                  vm(f).startFocusOnTask(demoTask(f, 4), 30, false);
                                  // The setting is on in this row too, but the sibling is not
                                  // installed and the last argument is false, so the panel must
                                  // not be asked for.
                                  QCOMPARE(miniRequests, 0);
                                  QCOMPARE(vm(f).focusBridge()->standaloneTaskTitle(), QStringLiteral("Prepare sprint review"));
                                  vm(f).onSwitchToMiniCompanionRequested = nullptr;
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  // A task in review keeps its status when focus starts. Nothing
                                  // in the workspace changes, which is why the row expects 0
                                  // writes and no undo entry.
                                  QCOMPARE(findTask(file, demoTaskID(4))->status, TaskStatus(TaskStatus::review));
                              }}
        << QStringLiteral("Started built-in focus timer (30m) for \"Prepare sprint review\".")
        << QStringLiteral("\"Prepare sprint review\" için dahili odak sayacı (30 dk) başlatıldı.") << false << 0 << false;

    QTest::newRow("block whose task was deleted: a transient session")
        << StudioOperationRow{[](StudioFixture &f) {
                                  f.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
                                      // Only the task goes; the time block keeps pointing at its
                                      // id, which is the dangling reference this row is about.
                                      w.tasks.removeIf([](const PelkTaskItem &t) { return t.id == demoTaskID(1); });
                                  });
                              },
                              [](StudioFixture &f) {
                                  TimeBlockSlot block = vm(f).workspace().timeBlocks.first();
                                  // Guards the setup: if the first demo block belonged to another
                                  // task, the row would pass without testing a deleted one.
                                  QCOMPARE(block.taskID, std::optional<QUuid>(demoTaskID(1)));
                                  vm(f).startFocusOnTimeBlock(block);
                                  QVERIFY(f.viewModel().focusBridge()->isStandaloneTimerRunning());
                                  // Starting the session must not bring the deleted task back. The
                                  // file check then counts 29 tasks, the demo's 30 less this one.
                                  QVERIFY(!findTask(vm(f).workspace(), demoTaskID(1)));
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) { QCOMPARE(file.tasks.size(), 29); }}
        << QStringLiteral("Started built-in focus timer (60m) for \"Finalize landing page copy\".")
        << QStringLiteral("\"Finalize landing page copy\" için dahili odak sayacı (60 dk) başlatıldı.") << false << 1
        << true;

    // The toast rounds down to whole minutes, 1499 / 60 = 24.98 giving 24, while the task keeps
    // every second: 1200 + 1499 = 2699. The credit is written once and leaves nothing to undo.
    QTest::newRow("a 1,499 s session credits 24 min")
        << StudioOperationRow{{},
                              [](StudioFixture &f) { vm(f).focusBridge()->onStandaloneSessionCompleted(demoTaskID(14), 1499); },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  const auto t = findTask(file, demoTaskID(14));
                                  QCOMPARE(t->trackedFocusSeconds, 1200.0 + 1499.0);
                                  QCOMPARE(t->completedPomodoros, 2);
                              }}
        << QStringLiteral("Focus session complete! Credited 24m to your task & 84-day heatmap.")
        << QStringLiteral("Odak oturumu tamamlandı! 24 dk görevinize ve 84 günlük ısı haritasına eklendi.") << false << 1
        << false;

    // With no task id there is no task to credit, so the workspace file is not written, but the
    // toast still appears with 600 / 60 = 10 minutes.
    QTest::newRow("a session without a task is still reported")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).focusBridge()->onStandaloneSessionCompleted(std::nullopt, 600); },
                              {}}
        << QStringLiteral("Focus session complete! Credited 10m to your task & 84-day heatmap.")
        << QStringLiteral("Odak oturumu tamamlandı! 10 dk görevinize ve 84 günlük ısı haritasına eklendi.") << false << 0
        << false;

    // The only row that runs without the demo workspace and the only one whose toast is an error;
    // nothing is written and no undo entry appears.
    QTest::newRow("next best task with none open")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).startFocusOnNextBestTask(); }, {},
                              StudioFixture::Options{.workspace = false}}
        << QStringLiteral("No unblocked tasks available. Add a task first!")
        << QStringLiteral("Odaklanılacak açık görev yok. Önce yeni bir görev ekleyin!") << true << 0 << false;
}

void StudioFocusOperationsTest::operation()
{
    QFETCH(StudioOperationRow, row);
    QFETCH(QString, toastEN);
    QFETCH(QString, toastTR);
    QFETCH(bool, isError);
    QFETCH(int, writes);
    QFETCH(bool, canUndo);

    // The expected values are matched by position, so their order has to follow the fields of the
    // expectation type.
    checkStudioOperation(row, {toastEN, toastTR, isError, writes, canUndo, std::nullopt,
                               StudioOperationExpectation::ErrorCheck::always});
}

// Goes the whole way from starting a session through the timer to the credit, where the table rows
// call the completion handler directly.
void StudioFocusOperationsTest::builtInSessionIsCreditedWhenItEnds()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // Only the difference is checked later, so the test does not depend on how many sessions the
    // fixture starts with.
    const qsizetype sessionsBefore = vm.completedFocusSessions().size();
    vm.startFocusOnTask(*findTask(vm.workspace(), demoTaskID(27)), 5, false); // review: no status change
    // One second past the 5 minutes, so the end is surely reached. The credit below is still 300
    // s, the length of the session and not the time that went by.
    fixture.timers().advance(301s);
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Focus session complete! Credited 5m to your task & 84-day heatmap."));
    const auto credited = findTask(fixture.store().loadWorkspace(false), demoTaskID(27));
    QCOMPARE(credited->trackedFocusSeconds, 3600.0 + 300.0);
    QCOMPARE(credited->completedPomodoros, 3);
    // The view model's own copy must agree with the file: 3600 + 300 = 3900.
    QCOMPARE(findTask(vm.workspace(), demoTaskID(27))->trackedFocusSeconds, 3900.0);
    QCOMPARE(vm.completedFocusSessions().size(), sessionsBefore + 1); // analytics read anew
    // Neither the start, which left the review status alone, nor the credit may add an undo entry.
    QVERIFY(!vm.canUndo());
}

void StudioFocusOperationsTest::analyticsWithoutFocusFolderAreEmptyNotAbsent()
{
    StudioFixture fixture({.focus = false});
    TaskStudioViewModel &vm = fixture.viewModel();
    vm.refreshFocusAnalytics();
    QVERIFY(vm.todayFocusSlices().isEmpty());
    QVERIFY(vm.completedFocusSessions().isEmpty());
    // The summary has to exist with zeros in it. The check also guards the dereferences below,
    // since QVERIFY leaves the function when it fails.
    QVERIFY(vm.focusSummary());
    QCOMPARE(vm.focusSummary()->totalSeconds, 0.0);
    QCOMPARE(vm.focusSummary()->estimatedBillableAmount, 0.0);
    const FocusStreakSummary &heatmap = vm.heatmapSummary();
    // The heatmap keeps its full 84 days, 12 weeks of 7, even without data, and its last cell is
    // the day the fixture's clock is pinned to.
    QCOMPARE(heatmap.cells.size(), 84);
    QCOMPARE(heatmap.cells.last().dayKey, QStringLiteral("2025-03-12"));
    for (const HeatmapDayCell &cell : heatmap.cells) {
        QCOMPARE(cell.focusedSeconds, 0.0);
        QCOMPARE(cell.completedSessions, 0);
        QCOMPARE(cell.intensityLevel, 0);
    }
    QCOMPARE(heatmap.currentStreakDays, 0);
    QCOMPARE(heatmap.totalCompletedSessions, 0);
}

// Creates only a QCoreApplication, so nothing in this program may need a GUI application object.
// The moc include that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(StudioFocusOperationsTest)
#include "tst_studio_focus_ops.moc"
