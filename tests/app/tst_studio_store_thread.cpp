// The studio's reads and writes of the workspace run on the store's own
// thread: a change is in memory at once and shown unsaved until its write
// comes back; changes made while a write or a read is away are all kept,
// on top of what other writers wrote; the quit saves what is still away.
#include "StudioFixture.h"

#include "util/FileLock.h"

#include <QSignalSpy>
#include <QtTest>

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

} // namespace

class StudioStoreThreadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changeIsUnsavedUntilItsWriteComesBack();
    void changesMadeWhileAWriteWaitsAreAllKept();
    void readOfAnotherWritersChangeIsMergedWithOursMadeMeanwhile();
    void otherWritersFieldOfATaskWeEditWhileTheWriteWaitsIsKept();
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
