// The studio's reads and writes of the workspace run on the store's own
// thread: a change is in memory at once and shown unsaved until its write
// comes back; changes made while a write or a read is away are all kept,
// on top of what other writers wrote; the quit saves what is still away.
#include "StudioFixture.h"

#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSchedulingEngine.h"
#include "engine/TaskSmartFilterEngine.h"
#include "util/FileLock.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace std::chrono_literals;
using PelkTest::StudioFixture;

namespace {

StudioFixture::Options onItsOwnThread()
{
    StudioFixture::Options options;
    options.storeOnCallerThread = false;
    return options;
}

// Every title, in order, as the view model or a file holds them.
QStringList titles(const TaskWorkspaceSnapshot &w)
{
    QStringList out;
    for (const PelkTaskItem &t : w.tasks)
        out << t.title;
    return out;
}

// Another process's store over the same file; it tells nobody.
std::unique_ptr<SharedProductivityStore> otherWriter(StudioFixture &fixture)
{
    return std::make_unique<SharedProductivityStore>(fixture.workspaceDirectory(), fixture.timers().clock(),
                                                     [] { return PelkTest::demoCalendar(); });
}

bool settled(const TaskStudioViewModel &vm)
{
    return !vm.storeBusy() && !vm.hasUnsavedChanges();
}

// The derived values the live status reads, as the engines compute them for
// what the view model holds now.
void compareWithEngines(const TaskStudioViewModel &vm)
{
    const TaskWorkspaceSnapshot &w = vm.workspace();
    const QDateTime now = vm.now();
    const Calendar cal = vm.calendar();
    const QList<PelkTaskItem> filtered =
        TaskSmartFilterEngine::filter(w.tasks, w.tasks, w.projects, vm.selectedLens(), vm.selectedProjectFilterID(),
                                      vm.selectedPriorityFilter(), vm.selectedTagFilter(), vm.searchQuery(), now, cal);
    QCOMPARE(vm.filteredTasks(), filtered);
    QCOMPARE(vm.todayTasksOfFiltered(), TaskSchedulingEngine::todayTasks(filtered, now, cal));
    const QList<PelkTaskItem> queue = TaskSchedulingEngine::rankedActionableQueue(w.tasks, false, now, cal);
    QCOMPARE(vm.nextBestTask(), queue.isEmpty() ? std::nullopt : std::optional<PelkTaskItem>(queue.first()));
    QCOMPARE(vm.inProgressCount(), qint64(std::count_if(w.tasks.cbegin(), w.tasks.cend(), [](const PelkTaskItem &t) {
                 return t.status == TaskStatus::inProgress;
             })));
    QCOMPARE(vm.metrics(), TaskAnalyticsEngine::computeMetrics(w, vm.todayFocusSlices(), now, cal));
}

bool sameComputations(const TaskStudioViewModel::DerivedComputations &a, const TaskStudioViewModel::DerivedComputations &b)
{
    return a.filter == b.filter && a.lensCounts == b.lensCounts && a.rankedQueue == b.rankedQueue
           && a.todayList == b.todayList && a.dailyShutdown == b.dailyShutdown;
}

} // namespace

class StudioStoreThreadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changeIsUnsavedUntilItsWriteComesBack();
    void changesMadeWhileAWriteWaitsAreAllKept();
    void readOfAnotherWritersChangeIsMergedWithOursMadeMeanwhile();
    void otherWritersFieldOfATaskWeEditWhileTheWriteWaitsIsKept();
    void valuesOfARereadWorkspaceComeFromTheStoreThread_data();
    void valuesOfARereadWorkspaceComeFromTheStoreThread();
    void valuesOfAPublishAreNotTakenOnceTheFiltersMoved();
};

void StudioStoreThreadTest::changeIsUnsavedUntilItsWriteComesBack()
{
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QCOMPARE(vm.workspace().tasks.size(), 30);
    QSignalSpy unsaved(&vm, &TaskStudioViewModel::unsavedChangesChanged);

    QVERIFY(vm.quickAddTask(QStringLiteral("Written away from the window"), TaskStatus::todo, false));
    // In memory and on screen at once; in the file only once the write is back.
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Written away from the window"));
    QVERIFY(vm.hasUnsavedChanges());
    QVERIFY(vm.storeBusy());
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    QCOMPARE(unsaved.count(), 2);
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.first().title, QStringLiteral("Written away from the window"));
    QVERIFY2(!vm.toastIsError(), qPrintable(vm.toastMessageText()));
}

// Another writer holds the lock a moment while the user goes on typing:
// nothing waits on the window's thread, every line is kept once, the other
// writer's task stays, and what is typed just before the quit is saved by it.
void StudioStoreThreadTest::changesMadeWhileAWriteWaitsAreAllKept()
{
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QVERIFY(otherWriter(fixture)->quickCapture(QStringLiteral("Added by the other writer"), TaskStatus::todo,
                                               fixture.timers().now(), false));

    FileLock held = FileLock::acquire(fixture.workspacePath() + QStringLiteral(".lock"), 0ms);
    QVERIFY(held.isHeld());
    const QStringList typed{QStringLiteral("First line"), QStringLiteral("Second line"), QStringLiteral("Third line")};
    for (const QString &line : typed)
        QVERIFY(vm.quickAddTask(line, TaskStatus::todo, false));
    QVERIFY(vm.hasUnsavedChanges());
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);

    const QStringList inFile = titles(fixture.store().loadWorkspace(false));
    for (const QString &line : typed + QStringList{QStringLiteral("Added by the other writer")})
        QVERIFY2(inFile.count(line) == 1, qPrintable(line + QStringLiteral(": ") + inFile.join(u'|')));
    QCOMPARE(inFile.size(), 34);
    QCOMPARE(titles(vm.workspace()), inFile);
    QVERIFY2(!vm.toastIsError(), qPrintable(vm.toastMessageText()));

    // Typed, then quit before its write is back: the quit waits for it.
    QVERIFY(vm.quickAddTask(QStringLiteral("Typed just before the quit"), TaskStatus::todo, false));
    vm.prepareForShutdown();
    QVERIFY(!vm.hasUnsavedChanges());
    QVERIFY(vm.recoveryFilePath().isEmpty());
    QCOMPARE(titles(fixture.store().loadWorkspace(false)).count(QStringLiteral("Typed just before the quit")), 1);
}

// The change notice of another writer is read on the store's thread; a line
// typed before that read is back stays, beside the other writer's.
void StudioStoreThreadTest::readOfAnotherWritersChangeIsMergedWithOursMadeMeanwhile()
{
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QVERIFY(otherWriter(fixture)->quickCapture(QStringLiteral("From the command line"), TaskStatus::todo,
                                               fixture.timers().now(), false));

    vm.reloadAfterExternalChange();
    // The read is away: nothing of it yet, and the window goes on.
    QVERIFY(!titles(vm.workspace()).contains(QStringLiteral("From the command line")));
    QVERIFY(vm.quickAddTask(QStringLiteral("Typed while it was read"), TaskStatus::todo, false));
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);

    for (const QStringList &held : {titles(vm.workspace()), titles(fixture.store().loadWorkspace(false))}) {
        QCOMPARE(held.count(QStringLiteral("From the command line")), 1);
        QCOMPARE(held.count(QStringLiteral("Typed while it was read")), 1);
        QCOMPARE(held.size(), 32);
    }
}

// A sync tool puts its copy in place, the task we rename completed in it,
// while our write waits for the lock, and the user writes the task's notes
// meanwhile: the rename, the notes and the completion all stay.
void StudioStoreThreadTest::otherWritersFieldOfATaskWeEditWhileTheWriteWaitsIsKept()
{
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    const QUuid id = vm.workspace().tasks.first().id;
    QVERIFY(!vm.workspace().tasks.first().status.isCompleted());
    const QByteArray before = PelkTest::readFile(fixture.workspacePath());
    const auto task = [&](const TaskWorkspaceSnapshot &w) {
        return *std::find_if(w.tasks.cbegin(), w.tasks.cend(), [&](const PelkTaskItem &t) { return t.id == id; });
    };

    FileLock held = FileLock::acquire(fixture.workspacePath() + QStringLiteral(".lock"), 0ms);
    QVERIFY(held.isHeld());
    vm.updateTask(id, [](PelkTaskItem &t) { t.title = QStringLiteral("Renamed in the studio"); });
    QVERIFY(vm.storeBusy());
    TaskWorkspaceSnapshot theirs = *TaskWorkspaceSnapshot::decode(before, fixture.timers().now());
    QVERIFY(SharedProductivityStore::completeTask(theirs, id, fixture.timers().now(), PelkTest::demoCalendar()).completed);
    PelkTest::writeFile(fixture.workspacePath(), theirs.encode());
    vm.updateTask(id, [](PelkTaskItem &t) { t.notes = QStringLiteral("Typed while the write waited"); });
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);

    for (const PelkTaskItem &t : {task(vm.workspace()), task(fixture.store().loadWorkspace(false))}) {
        QCOMPARE(t.title, QStringLiteral("Renamed in the studio"));
        QCOMPARE(t.notes, QStringLiteral("Typed while the write waited"));
        QVERIFY(t.status.isCompleted());
        QVERIFY(t.completedAt);
    }
}

QTEST_MAIN(StudioStoreThreadTest)
#include "tst_studio_store_thread.moc"

// Another writer's change read back: the filtered list, today's list, the
// next best task, the in-progress count and the metrics were computed on
// the store's thread with the publish, and the window's thread, reading
// them, finds them as the engines give them without computing any itself.
void StudioStoreThreadTest::valuesOfARereadWorkspaceComeFromTheStoreThread_data()
{
    // Filters by their text forms; "" is no priority filter.
    QTest::addColumn<QString>("lens");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("priority");
    QTest::newRow("every active task") << TaskSmartLens(TaskSmartLens::allActive).rawValue() << QString() << QString();
    QTest::newRow("searched") << TaskSmartLens(TaskSmartLens::allActive).rawValue() << QStringLiteral("api") << QString();
    QTest::newRow("urgent, next seven days") << TaskSmartLens(TaskSmartLens::upcoming7Days).rawValue() << QString()
                                             << TaskPriority(TaskPriority::urgent).rawValue();
    QTest::newRow("search finding nothing") << TaskSmartLens(TaskSmartLens::inbox).rawValue() << QStringLiteral("zzz-none")
                                            << QString();
}

void StudioStoreThreadTest::valuesOfARereadWorkspaceComeFromTheStoreThread()
{
    QFETCH(QString, lens);
    QFETCH(QString, search);
    QFETCH(QString, priority);
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    vm.setSelectedLensText(lens);
    vm.setSearchQuery(search);
    vm.setSelectedPriorityFilterText(priority);
    QCOMPARE(vm.selectedLensText(), lens);
    QCOMPARE(vm.selectedPriorityFilterText(), priority);

    // One task done today, one begun, one captured: the counts and the
    // metrics all move.
    const QDateTime at = fixture.timers().now();
    otherWriter(fixture)->mutateWorkspace(false, false, [&at](TaskWorkspaceSnapshot &w) {
        w.tasks[0].status = TaskStatus::done;
        w.tasks[0].completedAt = at;
        w.tasks[1].status = TaskStatus::inProgress;
    });
    QVERIFY(otherWriter(fixture)->quickCapture(QStringLiteral("From the command line"), TaskStatus::todo, at, false));
    QSignalSpy metrics(&vm, &TaskStudioViewModel::metricsChanged);
    const TaskStudioViewModel::DerivedComputations before = vm.derivedComputations();
    vm.reloadAfterExternalChange();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && titles(vm.workspace()).contains(QStringLiteral("From the command line")),
                             PelkTest::stateWaitMs);
    QVERIFY(metrics.count() > 0);
    compareWithEngines(vm);
    QVERIFY(sameComputations(vm.derivedComputations(), before));
}

// A filter changed while the publish was away: its filtered lists are of
// the filters before and are left; the window computes the new ones, and
// takes the values the filters do not feed.
void StudioStoreThreadTest::valuesOfAPublishAreNotTakenOnceTheFiltersMoved()
{
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    const TaskStudioViewModel::DerivedComputations before = vm.derivedComputations();
    QVERIFY(vm.quickAddTask(QStringLiteral("Typed before the search"), TaskStatus::todo, false));
    vm.setSearchQuery(QStringLiteral("api"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    compareWithEngines(vm);
    QCOMPARE(vm.derivedComputations().filter, before.filter + 1);
    QCOMPARE(vm.derivedComputations().todayList, before.todayList + 1);
    QCOMPARE(vm.derivedComputations().rankedQueue, before.rankedQueue);
}
