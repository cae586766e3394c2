// The studio's reads and writes of the workspace run on the store's own
// thread: a change is in memory at once and shown unsaved until its write
// comes back; changes made while a write or a read is away are all kept,
// on top of what other writers wrote; the quit saves what is still away.
// The sibling focus app's files are read and written on a thread of their
// own, in the order they were asked for.
#include "HeldRead.h"
#include "StudioFixture.h"

#include "presenters/MainTaskStudioPresenter.h"
#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "presenters/TaskTodayCommandPresenter.h"

#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSchedulingEngine.h"
#include "engine/TaskSmartFilterEngine.h"
#include "services/KeptWorkspaceChanges.h"
#include "services/RecoveryCopyFolders.h"
#include "util/FileLock.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include <sys/stat.h>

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
    void slowFirstReadIsToldAsReadingAndShownWithTheChangesMadeMeanwhile_data();
    void slowFirstReadIsToldAsReadingAndShownWithTheChangesMadeMeanwhile();
    void firstReadRefusedWhileAnotherProgramWritesIsNotTheFirst();
    void changesMadeWhileAWriteWaitsAreAllKept();
    void readOfAnotherWritersChangeIsMergedWithOursMadeMeanwhile();
    void otherWritersFieldOfATaskWeEditWhileTheWriteWaitsIsKept();
    void valuesOfARereadWorkspaceComeFromTheStoreThread_data();
    void valuesOfARereadWorkspaceComeFromTheStoreThread();
    void valuesOfAPublishAreNotTakenOnceTheFiltersMoved();
    void liveStatusNeverWaitsForTheWorkspaceFolderNorTellsOfAnUnreadWorkspace();
    void openTodayCountIsOneEvaluationOfAPublish_data();
    void openTodayCountIsOneEvaluationOfAPublish();
    void siblingsFilesAreReadAndWrittenAwayFromTheWindow();
    void aSessionTheBuiltInTimerFinishesReachesTheHistory_data();
    void aSessionTheBuiltInTimerFinishesReachesTheHistory();
    void workQueuedBehindAHeldReadOutlivesTheQuit();
    void changesKeptAtASilentQuitComeBackByThemselves_data();
    void changesKeptAtASilentQuitComeBackByThemselves();
    void aQuitTheFolderDoesNotAnswerKeepsTheChangeOnTheLocalDiskOnce();
    void theQuitStopsTheHeatmapsRead();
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

// A first read a slow disk holds: every list says it is reading (never that
// the day is clear), and a capture made meanwhile is shown at once and, once
// the file is read, on top of all it holds, before the capture's own save is
// back.
void StudioStoreThreadTest::slowFirstReadIsToldAsReadingAndShownWithTheChangesMadeMeanwhile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reading");
    QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Reading your tasks…");
    QTest::newRow("tr") << QStringLiteral("tr") << QStringLiteral("Görevleriniz okunuyor…");
}

void StudioStoreThreadTest::slowFirstReadIsToldAsReadingAndShownWithTheChangesMadeMeanwhile()
{
    QFETCH(QString, language);
    QFETCH(QString, reading);
    StudioFixture::Options options = onItsOwnThread();
    options.createViewModel = false;
    options.language = *PelkLanguage::fromRaw(language);
    StudioFixture fixture(options);
    fixture.storeGate->close();
    TaskStudioViewModel &vm = fixture.createViewModel();
    TaskTodayCommandPresenter today;
    today.setViewModel(&vm);
    MenuBarTaskPopoverPresenter popover;
    popover.setViewModel(&vm);
    MainTaskStudioPresenter studio;
    studio.setViewModel(&vm);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.storeGate->holding(), PelkTest::stateWaitMs);
    QVERIFY(!vm.workspaceLoaded());
    QTRY_COMPARE_WITH_TIMEOUT(today.emptyMessage(), reading, PelkTest::stateWaitMs);
    QCOMPARE(popover.emptyText(), reading);

    QVERIFY(vm.quickAddTask(QStringLiteral("Captured before the read #Errands"), TaskStatus::todo, true));
    QCOMPARE(vm.workspace().tasks.size(), 1);
    QVERIFY(vm.hasUnsavedChanges());
    // The capture alone is not all there is: the header still says so.
    QTRY_COMPARE_WITH_TIMEOUT(studio.readingLabel(), reading, PelkTest::stateWaitMs);
    QVERIFY(studio.readingVisible());
    QSignalSpy header(&studio, &MainTaskStudioPresenter::headerStateChanged);
    qsizetype tasksWhenLoaded = -1;
    connect(&vm, &TaskStudioViewModel::workspaceLoadedChanged, this,
            [&] { tasksWhenLoaded = vm.workspace().tasks.size(); });
    QSignalSpy loaded(&vm, &TaskStudioViewModel::workspaceLoadedChanged);
    fixture.storeGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(vm.workspaceLoaded(), PelkTest::stateWaitMs);
    QCOMPARE(loaded.count(), 1);
    // Shown as the read came back: the file's 30 tasks, its projects and the
    // capture on top, still waiting for its save.
    QCOMPARE(tasksWhenLoaded, 31);
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Captured before the read"));
    QVERIFY(vm.workspace().projects.size() > 1);
    QTRY_VERIFY_WITH_TIMEOUT(today.emptyMessage() != reading, PelkTest::stateWaitMs);
    QVERIFY(popover.emptyText() != reading);
    QVERIFY(!studio.readingVisible());
    QVERIFY(header.count() >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    const TaskWorkspaceSnapshot file = fixture.store().loadWorkspace(false);
    QCOMPARE(file.tasks.size(), 31);
    QCOMPARE(titles(file), titles(vm.workspace()));
    QVERIFY2(!vm.toastIsError(), qPrintable(vm.toastMessageText()));
}

// The first read meets the file half-written by another program, with a
// capture made meanwhile: that read tells nothing, so the views go on
// saying they are reading (said once in the log), the file is read again
// soon, and the first read that comes out whole shows everything at once
// with the capture on top, as the first read does.
void StudioStoreThreadTest::firstReadRefusedWhileAnotherProgramWritesIsNotTheFirst()
{
    StudioFixture::Options options = onItsOwnThread();
    options.createViewModel = false;
    StudioFixture fixture(options);
    // Never long enough for the cut file to count as damaged; a read gives
    // up on it at once.
    fixture.store().setChangingFileWait({std::chrono::milliseconds(600000), std::chrono::milliseconds(20)});
    QFile file(fixture.workspacePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const auto writeFile = [&](const QByteArray &bytes) {
        QFile out(fixture.workspacePath());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    };
    writeFile(whole.left(whole.size() / 2));

    fixture.storeGate->close();
    TaskStudioViewModel &vm = fixture.createViewModel();
    MainTaskStudioPresenter studio;
    studio.setViewModel(&vm);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.storeGate->holding(), PelkTest::stateWaitMs);
    QVERIFY(vm.quickAddTask(QStringLiteral("Captured before the read"), TaskStatus::todo, true));
    qsizetype tasksWhenLoaded = -1;
    connect(&vm, &TaskStudioViewModel::workspaceLoadedChanged, this,
            [&] { tasksWhenLoaded = vm.workspace().tasks.size(); });
    fixture.storeGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QVERIFY(!vm.workspaceLoaded());
    QVERIFY(studio.readingVisible());
    QCOMPARE(vm.workspace().tasks.size(), 1);
    QVERIFY(vm.hasUnsavedChanges());

    // The other program is done; a quiet file system tells nobody.
    writeFile(whole);
    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::refusedFirstReadRetryMilliseconds));
    QTRY_VERIFY_WITH_TIMEOUT(vm.workspaceLoaded(), PelkTest::stateWaitMs);
    QCOMPARE(tasksWhenLoaded, 31);
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Captured before the read"));
    QVERIFY(vm.workspace().projects.size() > 1);
    QVERIFY(!studio.readingVisible());
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    const TaskWorkspaceSnapshot saved = fixture.store().loadWorkspace(false);
    QCOMPARE(saved.tasks.size(), 31);
    QCOMPARE(titles(saved), titles(vm.workspace()));

    QFile log(fixture.logger().currentLogFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    QCOMPARE(logged.count("could not be read yet"), 1);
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

// The sibling's files are held (a slow or hung folder): the window goes on,
// the workspace is still saved, nothing of the held read shows; refreshes
// asked for meanwhile are one more read, and a sync of the project rules
// is said once it is written.
void StudioStoreThreadTest::siblingsFilesAreReadAndWrittenAwayFromTheWindow()
{
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && !vm.focusFilesBusy(), PelkTest::stateWaitMs);
    const qsizetype shown = vm.completedFocusSessions().size();
    QVERIFY(shown > 0);
    // The sibling finishes a session and starts from fresh settings.
    FocusStorageService sibling(fixture.focusDirectory(), fixture.timers().clock(),
                                [] { return PelkTest::demoCalendar(); });
    const QDateTime end = fixture.timers().now().addSecs(-60);
    sibling.appendCompletedSession(CompletedFocusSession(QUuid::createUuid(), end.addSecs(-1500), end, 1500.0,
                                                         QStringLiteral("Finished in the sibling"), false,
                                                         std::nullopt, std::nullopt));
    QVERIFY(sibling.saveSettings(FocusSettings::defaults()));
    QSignalSpy refreshed(&vm, &TaskStudioViewModel::completedFocusSessionsChanged);

    fixture.focusFilesGate->close();
    vm.refreshFocusAnalytics();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.focusFilesGate->holding(), PelkTest::stateWaitMs);
    QVERIFY(fixture.focusFilesGate->heldThread() != QThread::currentThread());
    vm.refreshFocusAnalytics();
    vm.refreshFocusAnalytics();
    vm.syncProjectsToPelkFocus();
    QVERIFY(vm.quickAddTask(QStringLiteral("Typed while the sibling's files are held"), TaskStatus::todo, false));
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    QCOMPARE(titles(fixture.store().loadWorkspace(false)).count(QStringLiteral("Typed while the sibling's files are held")),
             1);
    QVERIFY(fixture.focusFilesGate->holding());
    QCOMPARE(refreshed.count(), 0);
    QCOMPARE(vm.completedFocusSessions().size(), shown);
    QVERIFY(!vm.toastMessageText().startsWith(QStringLiteral("Synced")));

    fixture.focusFilesGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.focusFilesBusy(), PelkTest::stateWaitMs);
    QCOMPARE(refreshed.count(), 2);
    QCOMPARE(vm.completedFocusSessions().size(), shown + 1);
    QCOMPARE(vm.completedFocusSessions().last().goalText, QStringLiteral("Finished in the sibling"));
    QVERIFY2(vm.toastMessageText().startsWith(QStringLiteral("Synced ")), qPrintable(vm.toastMessageText()));
    QVERIFY(!vm.toastIsError());
    QVERIFY(!sibling.loadSettings().rules.isEmpty());
}

// A session the built-in timer finishes is appended to the sibling's
// history from the focus files' thread. While the history cannot be opened
// (an I/O error, injected by the preload the app's tests use, while a flag
// file exists) it is held, the history untouched, and written by the first
// refresh that can open it; still held at the quit, it is said on stderr
// and in the log. The test runs itself again under the preload.
void StudioStoreThreadTest::aSessionTheBuiltInTimerFinishesReachesTheHistory_data()
{
    QTest::addColumn<bool>("failing");
    QTest::addColumn<bool>("failingAtQuit");
    QTest::newRow("history readable") << false << false;
    QTest::newRow("history unreadable a while") << true << false;
    QTest::newRow("history unreadable through the quit") << true << true;
}

void StudioStoreThreadTest::aSessionTheBuiltInTimerFinishesReachesTheHistory()
{
    QFETCH(bool, failing);
    QFETCH(bool, failingAtQuit);
    const QString flag = qEnvironmentVariable("PELK_FAIL_OPEN_WHILE");
    if (flag.isEmpty()) {
        QTemporaryDir scratch;
        const PelkTest::ProcessResult run = PelkTest::rerunWithFailingOpens(
            QStringLiteral("aSessionTheBuiltInTimerFinishesReachesTheHistory:") + QString::fromLatin1(QTest::currentDataTag()),
            QStringLiteral("/completed-sessions.json"), EIO, scratch.filePath(QStringLiteral("opens-fail")));
        QVERIFY2(run.exitCode == 0, run.out.constData());
        QCOMPARE(run.out.contains("could not be written"), failingAtQuit);
        return;
    }

    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && !vm.focusFilesBusy(), PelkTest::stateWaitMs);
    const QString history = fixture.focusDirectory() + QStringLiteral("/completed-sessions.json");
    // Looked at, not opened: the preload fails the test's own opens too.
    const auto identity = [&history] {
        struct stat st {};
        ::stat(QFile::encodeName(history).constData(), &st);
        return std::tuple(st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    const auto before = identity();
    const qsizetype stored = vm.completedFocusSessions().size();
    if (failing)
        PelkTest::writeFile(flag, "");

    vm.focusBridge()->startStandaloneTimer(std::nullopt, QStringLiteral("Timed in the studio"), 1,
                                           TaskWorkspaceSettings());
    QVERIFY(vm.focusBridge()->isStandaloneTimerRunning());
    QSignalSpy refreshed(&vm, &TaskStudioViewModel::completedFocusSessionsChanged);
    fixture.timers().advanceSeconds(60);
    QVERIFY(!vm.focusBridge()->isStandaloneTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() > 0 && !vm.focusFilesBusy(), PelkTest::stateWaitMs);
    // Shown at once, held or written.
    QCOMPARE(vm.completedFocusSessions().last().goalText, QStringLiteral("Timed in the studio"));

    if (failing) {
        QVERIFY(vm.focusHistoryProblem());
        QVERIFY(identity() == before);
        if (failingAtQuit) {
            vm.prepareForShutdown();
            QVERIFY(identity() == before);
            bool said = false;
            for (const auto &entry : fixture.logger().recentEntries(100, PelkLogLevel::debug))
                said = said
                       || entry.message.startsWith(QStringLiteral("1 finished focus session(s) could not be written to ")
                                                   + fixture.focusDirectory()
                                                   + QStringLiteral("/completed-sessions.json: Input/output error; "
                                                                    "they are kept in "));
            QVERIFY(said);
            return;
        }
        QVERIFY(QFile::remove(flag));
        vm.refreshFocusAnalytics();
        QTRY_VERIFY_WITH_TIMEOUT(!vm.focusFilesBusy() && !vm.focusHistoryProblem(), PelkTest::stateWaitMs);
    }
    const QList<CompletedFocusSession> inFile =
        FocusStorageService(fixture.focusDirectory(), fixture.timers().clock()).loadCompletedSessions();
    QCOMPARE(inFile.size(), stored + 1);
    QCOMPARE(inFile.last().goalText, QStringLiteral("Timed in the studio"));
    QCOMPARE(inFile.last().endedAt, PelkTest::demoNow().addSecs(60));
    QCOMPARE(inFile.last().durationSeconds, 60.0);
    vm.prepareForShutdown();
    QCOMPARE(FocusStorageService(fixture.focusDirectory()).loadCompletedSessions().size(), stored + 1);
}

// A session the built-in timer finishes and a sync of the projects' rules,
// both asked for while a read of the sibling's files is held (a slow or hung
// PelkFocus folder), then the quit: their writes wait behind that read past
// the quit's bound. Neither is dropped: the quit keeps each on a local disk
// and says where, and the next start adds the session to the history, once,
// merges the rules into the sibling's settings, and removes the copies.
void StudioStoreThreadTest::workQueuedBehindAHeldReadOutlivesTheQuit()
{
    StudioFixture fixture(onItsOwnThread());
    const QString keptIn = RecoveryCopyFolders::fallbacks().first();
    QVERIFY(keptIn.startsWith(fixture.persistentTmp()));
    const QStringList keptSessions{QStringLiteral("completed-sessions.json.recovered-*")};
    const QStringList keptRules{QStringLiteral("project-rules.json.recovered-*")};
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && !vm.focusFilesBusy(), PelkTest::stateWaitMs);
    const FocusStorageService sibling(fixture.focusDirectory());
    const qsizetype stored = sibling.loadCompletedSessions().size();
    const QList<ProjectRule> rulesBefore = sibling.loadSettings().rules;
    const QList<TaskProject> projects = vm.activeProjects();
    // The fixture's settings hold a rule for one project of several.
    QVERIFY(projects.size() > rulesBefore.size());
    vm.focusBridge()->startStandaloneTimer(std::nullopt, QStringLiteral("Finished behind a held read"), 1,
                                           TaskWorkspaceSettings());
    fixture.focusFilesGate->close();
    vm.refreshFocusAnalytics();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.focusFilesGate->holding(), PelkTest::stateWaitMs);
    fixture.timers().advanceSeconds(60);
    QVERIFY(!vm.focusBridge()->isStandaloneTimerRunning());
    vm.syncProjectsToPelkFocus();

    vm.prepareForShutdown();
    QThread *held = fixture.focusFilesGate->heldThread();
    fixture.focusFilesGate->open();
    // The read let go ends its thread; nothing waited for it.
    QVERIFY(held->wait(PelkTest::stateWaitMs));
    QCOMPARE(sibling.loadCompletedSessions().size(), stored);
    QCOMPARE(sibling.loadSettings().rules, rulesBefore);
    const QStringList sessionCopies = QDir(keptIn).entryList(keptSessions, QDir::Files);
    const QStringList rulesCopies = QDir(keptIn).entryList(keptRules, QDir::Files);
    QCOMPARE(sessionCopies.size(), 1);
    QCOMPARE(rulesCopies.size(), 1);
    const QString sessionCopy = keptIn + u'/' + sessionCopies.first();
    const QString rulesCopy = keptIn + u'/' + rulesCopies.first();
    bool sessionSaid = false;
    bool rulesSaid = false;
    for (const auto &entry : fixture.logger().recentEntries(100, PelkLogLevel::debug)) {
        sessionSaid = sessionSaid
                      || (entry.message.startsWith(QStringLiteral("1 finished focus session(s) could not be written"))
                          && entry.message.contains(sessionCopy));
        rulesSaid = rulesSaid
                    || (entry.message.startsWith(QStringLiteral("The project rules were not synced into "))
                        && entry.message.contains(rulesCopy));
    }
    QVERIFY(sessionSaid);
    QVERIFY(rulesSaid);

    TaskStudioViewModel &next = fixture.createViewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!next.storeBusy() && !next.focusFilesBusy(), PelkTest::stateWaitMs);
    const QList<CompletedFocusSession> history = sibling.loadCompletedSessions();
    QCOMPARE(history.size(), stored + 1);
    QCOMPARE(history.last().goalText, QStringLiteral("Finished behind a held read"));
    QVERIFY(!QFile::exists(sessionCopy));
    // As the sync would have left them; the ids of new rules are fresh.
    const auto withoutIds = [](QList<ProjectRule> rules) {
        for (ProjectRule &rule : rules)
            rule.id = QUuid();
        return rules;
    };
    const QList<ProjectRule> rules = sibling.loadSettings().rules;
    QCOMPARE(withoutIds(rules), withoutIds(TaskSchedulingEngine::mergeProjectRules(projects, rulesBefore)));
    QCOMPARE(rules.first().id, rulesBefore.first().id);
    QVERIFY(!QFile::exists(rulesCopy));
}

// The workspace's folder stops answering (the store's thread held), the
// user captures and quits: the quit keeps the capture on a local disk with
// what the session read, and the next start, the folder answering, puts it
// back by itself. Before the first read the copy holds the capture alone,
// never a whole workspace with default settings; after it, the save the
// quit gave up on lands once the folder answers, and the next start finds
// the file holds the copy: removed, nothing put back twice, nothing said.
void StudioStoreThreadTest::changesKeptAtASilentQuitComeBackByThemselves_data()
{
    QTest::addColumn<bool>("beforeTheFirstRead");
    QTest::newRow("before the first read") << true;
    QTest::newRow("after the first read") << false;
}

void StudioStoreThreadTest::changesKeptAtASilentQuitComeBackByThemselves()
{
    QFETCH(bool, beforeTheFirstRead);
    StudioFixture::Options options = onItsOwnThread();
    options.createViewModel = false;
    StudioFixture fixture(options);
    const TaskWorkspaceSnapshot original = fixture.store().loadWorkspace(false);
    const QByteArray onDisk = PelkTest::readFile(fixture.workspacePath());
    const QString keptIn = RecoveryCopyFolders::fallbacks().first();
    QVERIFY(keptIn.startsWith(fixture.persistentTmp()));
    if (beforeTheFirstRead)
        fixture.storeGate->close();
    TaskStudioViewModel &vm = fixture.createViewModel();
    if (!beforeTheFirstRead) {
        QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
        fixture.storeGate->close();
    }
    QVERIFY(vm.quickAddTask(QStringLiteral("Typed before the logout"), TaskStatus::todo, true));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.storeGate->holding(), PelkTest::stateWaitMs);
    vm.prepareForShutdown();
    const QStringList copies =
        QDir(keptIn).entryList({QStringLiteral("workspace-changes.json.recovered-*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = keptIn + u'/' + copies.first();
    const std::optional<KeptWorkspaceChanges::Changes> kept =
        KeptWorkspaceChanges::decode(PelkTest::readFile(copy), PelkTest::demoNow());
    QVERIFY(kept);
    QCOMPARE(kept->workspacePath, fixture.workspacePath());
    QCOMPARE(kept->readFromFile, !beforeTheFirstRead);
    QCOMPARE(kept->mine.tasks.size(), beforeTheFirstRead ? 1 : original.tasks.size() + 1);
    QCOMPARE(kept->base.tasks.size(), beforeTheFirstRead ? 0 : original.tasks.size());
    // Before the first read the held thread was reading, and wrote nothing.
    // (Read as bytes: the store's clock is the closed gate.)
    if (beforeTheFirstRead)
        QCOMPARE(PelkTest::readFile(fixture.workspacePath()), onDisk);

    fixture.storeGate->open();
    TaskStudioViewModel &next = fixture.createViewModel();
    QTRY_VERIFY_WITH_TIMEOUT(settled(next) && !QFile::exists(copy), PelkTest::stateWaitMs);
    const TaskWorkspaceSnapshot file = fixture.store().loadWorkspace(false);
    QCOMPARE(file.tasks.size(), original.tasks.size() + 1);
    QVERIFY(titles(file).contains(QStringLiteral("Typed before the logout")));
    QVERIFY(file.settings == original.settings);
    QVERIFY(file.projects == original.projects);
    // After the first read the save the quit gave up on may still land once
    // the folder answers (the file then holds the copy: nothing said), or
    // stop at the quit's bound, which runs on the real clock (the copy put
    // back and said). Either way the capture is in the file once.
    const QString said = next.toastMessageText();
    if (beforeTheFirstRead)
        QCOMPARE(said, QStringLiteral("1 task captured before the last quit is back."));
    else
        QVERIFY2(said.isEmpty() || said == QStringLiteral("1 task captured before the last quit is back."), qPrintable(said));
}

// The workspace's folder does not answer at quit (a network home gone
// stale): what the app holds goes to the local disk within the quit's bound,
// said on the log. A second quit (Ctrl+Q, then the session's SIGTERM) finds
// the quit done: no second copy, nothing said again. Past the bound the
// store's thread begins no new call on the folder.
void StudioStoreThreadTest::aQuitTheFolderDoesNotAnswerKeepsTheChangeOnTheLocalDiskOnce()
{
    StudioFixture fixture(onItsOwnThread());
    const QString keptIn = RecoveryCopyFolders::fallbacks().first();
    QVERIFY(keptIn.startsWith(fixture.persistentTmp()));
    const QStringList kept{QStringLiteral("workspace-changes.json.recovered-*")};
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    fixture.storeGate->close();
    QVERIFY(vm.quickAddTask(QStringLiteral("Captured before a silent quit"), TaskStatus::todo, false));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.storeGate->holding(), PelkTest::stateWaitMs);
    QThread *held = fixture.storeGate->heldThread();
    const auto letGo = qScopeGuard([&] {
        // The save let go ends its thread before the fixture goes.
        fixture.storeGate->open();
        QVERIFY(held->wait(PelkTest::stateWaitMs));
    });

    vm.prepareForShutdown();
    const QStringList copies = QDir(keptIn).entryList(kept, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QVERIFY(PelkTest::readFile(keptIn + u'/' + copies.first()).contains("Captured before a silent quit"));
    const auto saidWhere = [&] {
        int said = 0;
        for (const auto &entry : fixture.logger().recentEntries(100, PelkLogLevel::debug))
            said += entry.message.startsWith(QStringLiteral("The workspace folder did not answer before the app quit"))
                    && entry.message.contains(copies.first());
        return said;
    };
    QCOMPARE(saidWhere(), 1);

    fixture.timers().advanceSeconds(5);
    vm.prepareForShutdown();
    QCOMPARE(QDir(keptIn).entryList(kept, QDir::Files), copies);
    QCOMPARE(saidWhere(), 1);

    // The folder answers once the quit's bound has passed: the save held
    // there begins nothing more on it (no new file, no rename); the change
    // waits in the local copy.
    const QByteArray before = PelkTest::readFile(fixture.workspacePath());
    QVERIFY(!before.contains("Captured before a silent quit"));
    fixture.storeGate->open();
    QVERIFY(held->wait(PelkTest::stateWaitMs));
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), before);
    QCOMPARE(QDir(fixture.workspaceDirectory()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden),
             QStringList());
    // The copy waits for a next start this test does not make: the next
    // test's start must not find it.
    for (const QString &copy : copies)
        QVERIFY(QFile::remove(keptIn + u'/' + copy));
}

// The heat map reads 84 days of the sibling's files, one after another,
// after the rest of a refresh: a quit while that refresh is held (a slow
// folder) stops it before the days it has not read yet.
void StudioStoreThreadTest::theQuitStopsTheHeatmapsRead()
{
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && !vm.focusFilesBusy(), PelkTest::stateWaitMs);
    // The day before today, read by the heat map alone; it tells whether
    // anything opened it.
    const QString yesterday = fixture.focusDirectory() + QStringLiteral("/activity-2025-03-11.json");
    const QByteArray bytes = PelkTest::readFile(yesterday);
    QVERIFY(QFile::remove(yesterday));
    PelkTest::HeldRead day(yesterday, bytes);
    day.release();

    fixture.focusFilesGate->close();
    vm.refreshFocusAnalytics();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.focusFilesGate->holding(), PelkTest::stateWaitMs);
    vm.prepareForShutdown();
    fixture.focusFilesGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.focusFilesBusy(), PelkTest::stateWaitMs);
    QVERIFY(!day.wasOpened());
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
// The live status the suite reads (the tray's count, the focus app's next
// task) is written on a thread of its own: a held read or save of the
// workspace (a folder that takes seconds a call) never holds it. Before the
// first read it tells nothing, not even of a capture made meanwhile: readers
// keep what they had rather than hear that there are no tasks.
void StudioStoreThreadTest::liveStatusNeverWaitsForTheWorkspaceFolderNorTellsOfAnUnreadWorkspace()
{
    // The gate no longer holds the first read once the start also looks for
    // changes kept at an earlier quit: the test must hold the read itself.
    StudioFixture::Options options = onItsOwnThread();
    options.createViewModel = false;
    StudioFixture fixture(options);
    fixture.storeGate->close();
    TaskStudioViewModel &vm = fixture.createViewModel();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.storeGate->holding(), PelkTest::stateWaitMs);
    QVERIFY(vm.quickAddTask(QStringLiteral("Captured while the folder is silent"), TaskStatus::todo, true));
    // The start's publish and the capture's came back while the read is held.
    QTRY_VERIFY_WITH_TIMEOUT(vm.derivedComputations().publishedTodayLists >= 2, PelkTest::stateWaitMs);
    QVERIFY(!vm.workspaceLoaded());
    QVERIFY(!QFile::exists(fixture.liveStatusPath()));
    QVERIFY(!QFile::exists(fixture.liveTilePath()));

    fixture.storeGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    const QDateTime now = fixture.timers().now();
    const auto read = fixture.telemetryBus().readTaskStatus(now, 60);
    QVERIFY(read);
    QCOMPARE(read->openTodayCount, vm.openTodayCount());
    QVERIFY(read->openTodayCount > 1);
    QVERIFY(vm.nextBestTask());
    QCOMPARE(read->nextBestTaskID, vm.nextBestTask()->id.toString(QUuid::WithoutBraces).toUpper());

    // A completion while its save is held on the folder reaches the live
    // status all the same.
    fixture.storeGate->close();
    const PelkTaskItem next = *vm.nextBestTask();
    vm.completeTask(next.id);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.storeGate->holding(), PelkTest::stateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.telemetryBus().readTaskStatus(now, 60)->completedTodayCount
                                 == read->completedTodayCount + 1,
                             PelkTest::stateWaitMs);
    QVERIFY(fixture.storeGate->holding());
    const auto completed = fixture.telemetryBus().readTaskStatus(now, 60);
    QVERIFY(completed->nextBestTaskID != next.id.toString(QUuid::WithoutBraces).toUpper());
    fixture.storeGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
}

void StudioStoreThreadTest::openTodayCountIsOneEvaluationOfAPublish_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("todayLists");
    // Unfiltered, the studio's today list is the workspace's: one evaluation
    // gives it and the count the suite is told.
    QTest::newRow("no filter") << QString() << QString() << 1;
    QTest::newRow("search") << QStringLiteral("api") << QString() << 2;
    QTest::newRow("tag") << QString() << QStringLiteral("müşteri") << 2;
}

void StudioStoreThreadTest::openTodayCountIsOneEvaluationOfAPublish()
{
    QFETCH(QString, search);
    QFETCH(QString, tag);
    QFETCH(int, todayLists);
    StudioFixture fixture(onItsOwnThread());
    TaskStudioViewModel &vm = fixture.viewModel();
    vm.setSearchQuery(search);
    vm.setSelectedTagFilter(tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    const TaskStudioViewModel::DerivedComputations before = vm.derivedComputations();
    QVERIFY(vm.quickAddTask(QStringLiteral("Pinned while filtered"), TaskStatus::todo, true));
    QTRY_VERIFY_WITH_TIMEOUT(settled(vm), PelkTest::stateWaitMs);
    // The count is the workspace's, whatever the filters, and came with the
    // publish: the window evaluates no today list of its own for it.
    const QList<PelkTaskItem> &tasks = vm.workspace().tasks;
    QCOMPARE(vm.openTodayCount(), qint64(TaskSchedulingEngine::todayTasks(tasks, vm.now(), vm.calendar()).size()));
    QCOMPARE(vm.buildLiveStatus().openTodayCount, vm.openTodayCount());
    QCOMPARE(vm.derivedComputations().todayList, before.todayList);
    // One publish evaluates as many today lists as there are different ones.
    const int published = vm.derivedComputations().publishedTodayLists;
    vm.publishTaskTelemetry();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QCOMPARE(vm.derivedComputations().publishedTodayLists - published, todayLists);
}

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
