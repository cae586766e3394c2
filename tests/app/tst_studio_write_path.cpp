// Every change through the store, with bounded undo and redo, the one toast,
// and failed writes that are reported instead of celebrated and kept until
// they can be written; a file that goes bad or may not be read never takes
// what the view model holds.
#include "AnotherWriter.h"
#include "DeniedRead.h"
#include "FileSizeLimit.h"
#include "InjectedFileModes.h"
#include "ReadOnlyFolder.h"
#include "StudioFixture.h"

#include "services/KeptCopies.h"
#include "services/KeptWorkspaceChanges.h"
#include "util/AtomicFile.h"
#include "util/FileLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace std::chrono_literals;
using PelkTest::FileSizeLimit;
using PelkTest::StudioFixture;

namespace {

// A labelled change that renames the first task to `title`.
bool rename(TaskStudioViewModel &vm, const QString &title, bool labelled = true)
{
    const auto en = labelled ? std::optional<QString>(QStringLiteral("Rename to ") + title) : std::nullopt;
    const auto tr = labelled ? std::optional<QString>(title + QStringLiteral(" olarak adlandır")) : std::nullopt;
    return vm.mutateWorkspace(en, tr, [&](TaskWorkspaceSnapshot &w) { w.tasks.first().title = title; });
}

QStringList titles(const TaskWorkspaceSnapshot &w)
{
    QStringList out;
    for (const PelkTaskItem &t : w.tasks)
        out << t.title;
    return out;
}

// Every write of the store fails while the lock it takes is a folder: a
// fault no privilege gets past, root's included.
class RefusedWrites {
public:
    explicit RefusedWrites(const QString &workspacePath) : m_lock(workspacePath + QStringLiteral(".lock"))
    {
        QFile::remove(m_lock);
        if (!QDir().mkpath(m_lock))
            qFatal("cannot block %s", qPrintable(m_lock));
    }
    ~RefusedWrites() { end(); }
    void end() { QDir(m_lock).removeRecursively(); }

private:
    QString m_lock;
};

QStringList filesLike(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

PelkTaskItem *taskWithID(TaskWorkspaceSnapshot &w, const QUuid &id)
{
    for (PelkTaskItem &t : w.tasks)
        if (t.id == id)
            return &t;
    return nullptr;
}

const PelkTaskItem *taskWithID(const TaskWorkspaceSnapshot &w, const QUuid &id)
{
    return taskWithID(const_cast<TaskWorkspaceSnapshot &>(w), id);
}

// An open task of the demo workspace that does not come back when done.
QUuid openOneOffTask(const TaskWorkspaceSnapshot &w)
{
    for (const PelkTaskItem &t : w.tasks)
        if (!t.status.isCompleted() && !t.recurrence.isRecurring() && t.blockedByTaskIDs.isEmpty())
            return t.id;
    qFatal("the demo workspace has no open one-off task");
}

// The studio renames the task while its write is refused: the change waits
// in memory for the next turn, the file as it was its base.
void renameWhileWritesAreRefused(StudioFixture &fixture, const QUuid &id, const QString &title)
{
    RefusedWrites refused(fixture.workspacePath());
    fixture.viewModel().updateTask(id, [&](PelkTaskItem &t) { t.title = title; });
    if (!fixture.viewModel().hasUnsavedChanges())
        qFatal("the rename was written");
}

// Another process's store over the same file; it tells nobody.
std::unique_ptr<SharedProductivityStore> otherWriter(StudioFixture &fixture)
{
    return std::make_unique<SharedProductivityStore>(fixture.workspaceDirectory(), fixture.timers().clock(),
                                                     [] { return PelkTest::demoCalendar(); });
}

} // namespace

class StudioWritePathTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changeIsWrittenAndPublished();
    void undoKeepsFortySteps();
    void labelledChangeClearsRedoUnlabelledKeepsIt();
    void undoRedoToastsInTheViewModelsLanguage();
    void newerToastReplacesOlder();
    void failedWriteIsReportedAndRetriedAtQuit();
    void unsavedChangeLandsOnTheRetryTimer();
    void unsavedChangeRidesOnTheNextChangeAndUndoWorks();
    void otherWritersChangesStayUnderUnsavedOnes();
    void fileGoneBadKeepsWhatIsHeld_data();
    void fileGoneBadKeepsWhatIsHeld();
    void newerFileIsNeverReplacedAndQuitKeepsARecoveryCopy();
    void recoveryCopyIsNeverWrittenThroughALink_data();
    void recoveryCopyIsNeverWrittenThroughALink();
    void fileThatMayNotBeReadIsLeftAlone_data();
    void fileThatMayNotBeReadIsLeftAlone();
    void fileTakenAwayIsWrittenBackWhole_data();
    void fileTakenAwayIsWrittenBackWhole();
    void missingAtStartIsANewWorkspace();
    void failedSaveThenOtherWriterKeepsTheirs_data();
    void failedSaveThenOtherWriterKeepsTheirs();
    void undoAfterOtherWriterKeepsTheirs_data();
    void undoAfterOtherWriterKeepsTheirs();
    void copyMovedAsideIsNamedByAFailedWriteAndItsRetry();
    void unreadableFileAtStartKeepsItsNoticeAndChangesGoToACopy_data();
    void unreadableFileAtStartKeepsItsNoticeAndChangesGoToACopy();
    void earlierCopiesAreNamedUntilRemoved_data();
    void earlierCopiesAreNamedUntilRemoved();
    void earlierCopiesAreComparedWithTheFile();
    void keptChangesArePutBackByTheNextStart_data();
    void keptChangesArePutBackByTheNextStart();
    void failedSaveIsToldInTheAppsLanguage_data();
    void failedSaveIsToldInTheAppsLanguage();
    void damagedTextCostsOnlyItself_data();
    void damagedTextCostsOnlyItself();
    void lockHeldByAnotherWriterIsNeverWaitedFor();
    void takenAwayFileIsWrittenBackWhenTheWatchSeesIt_data();
    void takenAwayFileIsWrittenBackWhenTheWatchSeesIt();
    void replacementWithinTheGraceIsReadNotWrittenOver_data();
    void replacementWithinTheGraceIsReadNotWrittenOver();
    void newFileInItsPlaceKeepsTheirsAndOurs_data();
    void newFileInItsPlaceKeepsTheirsAndOurs();
    void newStartIsToldByWhatItHoldsNotByTheWatch_data();
    void newStartIsToldByWhatItHoldsNotByTheWatch();
    void replacementUnderAnotherWritersLockIsWaitedForAndMerged_data();
    void replacementUnderAnotherWritersLockIsWaitedForAndMerged();
    void recoveryCopyOverAnUnreadFileHoldsOnlyTheChanges_data();
    void recoveryCopyOverAnUnreadFileHoldsOnlyTheChanges();
    void otherWritersFieldSurvivesOurEditOfTheSameTask_data();
    void otherWritersFieldSurvivesOurEditOfTheSameTask();
    void commandLineCompletionSurvivesOurRenameOfTheTask();
    void undoOfOurEditKeepsTheirCompletion_data();
    void undoOfOurEditKeepsTheirCompletion();
    void unreadableFileIsNeverTheBaseOfTheNextMerge();
    void fileSystemWithoutModesIsLoggedOnce();
};

void StudioWritePathTest::changeIsWrittenAndPublished()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QSignalSpy workspace(&vm, &TaskStudioViewModel::workspaceChanged);
    QSignalSpy metrics(&vm, &TaskStudioViewModel::metricsChanged);
    QSignalSpy badge(&vm, &TaskStudioViewModel::menuBarBadgeTitleChanged);
    const int revision = vm.workspaceRevision();
    const QUuid overdue = vm.overdueTasks().first().id;

    fixture.timers().advance(5s);
    QVERIFY(vm.mutateWorkspace(QStringLiteral("Complete task"), QStringLiteral("Görevi tamamla"),
                               [&](TaskWorkspaceSnapshot &w) {
                                   for (PelkTaskItem &t : w.tasks)
                                       if (t.id == overdue) {
                                           t.status = TaskStatus::done;
                                           t.completedAt = PelkTest::demoNow();
                                       }
                               }));
    QCOMPARE(workspace.count(), 1);
    QCOMPARE(vm.workspaceRevision(), revision + 1);
    QCOMPARE(metrics.count(), 1);
    QVERIFY(badge.count() >= 1);
    QVERIFY(vm.canUndo());
    QVERIFY(!vm.toastMessage());
    QCOMPARE(vm.metrics().overdueCount, 1);
    // The file, the memory and the live status agree.
    QCOMPARE(fixture.store().loadWorkspace(false).tasks, vm.workspace().tasks);
    const auto status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
    QVERIFY(status);
    QCOMPARE(status->overdueCount, 1);
    QCOMPARE(status->timestamp, fixture.timers().now());
}

void StudioWritePathTest::undoKeepsFortySteps()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QString original = vm.workspace().tasks.first().title;
    for (int i = 1; i <= 41; ++i)
        QVERIFY(rename(vm, QStringLiteral("Step %1").arg(i)));

    QSignalSpy workspace(&vm, &TaskStudioViewModel::workspaceChanged);
    QSignalSpy toasts(&vm, &TaskStudioViewModel::toastMessageChanged);
    for (int i = 41; i >= 2; --i) {
        QVERIFY(vm.canUndo());
        vm.undo();
        QCOMPARE(vm.toastMessageText(), QStringLiteral("Undid: Rename to Step %1").arg(i));
        QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Step %1").arg(i - 1));
    }
    QCOMPARE(workspace.count(), 40);
    QVERIFY(!vm.canUndo());
    QVERIFY(vm.canRedo());
    // The 41st undo finds the oldest step gone: nothing is written or shown.
    const QByteArray file = PelkTest::readFile(fixture.workspacePath());
    const int toastCount = toasts.count();
    vm.undo();
    QCOMPARE(workspace.count(), 40);
    QCOMPARE(toasts.count(), toastCount);
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), file);
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.first().title, QStringLiteral("Step 1"));
    QVERIFY(vm.workspace().tasks.first().title != original);
}

void StudioWritePathTest::labelledChangeClearsRedoUnlabelledKeepsIt()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QVERIFY(rename(vm, "A"));
    QVERIFY(rename(vm, "B"));
    vm.undo();
    QVERIFY(vm.canRedo());

    // An unlabelled change (a subtask added) leaves redo alone; redo then
    // puts the title back and keeps the subtask, a field the step never
    // changed.
    QSignalSpy canRedo(&vm, &TaskStudioViewModel::canRedoChanged);
    QVERIFY(vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) {
        w.tasks.first().subtasks.append(TaskSubtask(QUuid::createUuid(), "Extra", false, 10));
    }));
    QVERIFY(vm.canRedo());
    QCOMPARE(canRedo.count(), 0);
    const qsizetype subtasks = vm.workspace().tasks.first().subtasks.size();
    vm.redo();
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Redid: Rename to B"));
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("B"));
    QCOMPARE(vm.workspace().tasks.first().subtasks.size(), subtasks);
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.first().subtasks.size(), subtasks);

    // A labelled change after an undo makes redo unavailable.
    vm.undo();
    QVERIFY(vm.canRedo());
    QVERIFY(rename(vm, "C"));
    QVERIFY(!vm.canRedo());
    QCOMPARE(canRedo.count(), 3); // off by redo, on by undo, off by the labelled change
    const QByteArray file = PelkTest::readFile(fixture.workspacePath());
    vm.redo();
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), file);
}

void StudioWritePathTest::undoRedoToastsInTheViewModelsLanguage()
{
    StudioFixture fixture({.language = PelkLanguage::tr});
    TaskStudioViewModel &vm = fixture.viewModel();
    QVERIFY(rename(vm, "A"));
    vm.undo();
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Geri alındı: A olarak adlandır"));
    vm.redo();
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Yinelendi: A olarak adlandır"));
}

void StudioWritePathTest::newerToastReplacesOlder()
{
    StudioFixture fixture({.workspace = false, .focus = false});
    TaskStudioViewModel &vm = fixture.viewModel();
    QSignalSpy message(&vm, &TaskStudioViewModel::toastMessageChanged);
    vm.showToast("First", true);
    QCOMPARE(vm.toastMessageText(), QStringLiteral("First"));
    QVERIFY(vm.toastIsError());
    fixture.timers().advance(1000ms);
    vm.showToast("Second", false);
    // The error flag goes with the newer toast at once.
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Second"));
    QVERIFY(!vm.toastIsError());
    // The first toast's 2.8 s pass without clearing the second.
    fixture.timers().advance(2799ms);
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Second"));
    fixture.timers().advance(1ms);
    QVERIFY(!vm.toastMessage());
    QVERIFY(!vm.toastIsError());
    QCOMPARE(message.count(), 3);
    // Clearing leaves the flag as it was.
    vm.showToast("Broken", true);
    fixture.timers().advance(2800ms);
    QVERIFY(!vm.toastMessage());
    QVERIFY(vm.toastIsError());
}

void StudioWritePathTest::failedWriteIsReportedAndRetriedAtQuit()
{
    // The store's folder is a regular file: no write can succeed, even as root.
    StudioFixture fixture({.workspace = false, .createViewModel = false});
    const QString folder = fixture.dataHome() + QStringLiteral("/not-a-folder");
    PelkTest::writeFile(folder, "occupied");
    SharedProductivityStore broken(folder, fixture.timers().clock(), [] { return PelkTest::demoCalendar(); });
    TaskStudioEnvironment environment = fixture.environment();
    environment.store = &broken;
    TaskStudioViewModel vm(environment);

    QSignalSpy toasts(&vm, &TaskStudioViewModel::toastMessageChanged);
    const bool clean = vm.mutateWorkspace(QStringLiteral("Schedule time block"), QStringLiteral("Zaman bloğu ekle"),
                                          [](TaskWorkspaceSnapshot &w) { w.settings.dailyCapacityMinutes = 420; });
    QVERIFY(!clean);
    QCOMPARE(toasts.count(), 1);
    QVERIFY(vm.toastIsError());
    QVERIFY2(vm.toastMessage()->startsWith(QStringLiteral("Could not save the workspace: ")), qPrintable(*vm.toastMessage()));
    QVERIFY(vm.toastMessage()->size() > QStringLiteral("Could not save the workspace: ").size());
    // The change stays in memory and can still be undone.
    QCOMPARE(vm.workspace().settings.dailyCapacityMinutes, 420);
    QVERIFY(vm.canUndo());

    // Once the folder can be written, quitting saves what the failed write lost.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    vm.prepareForShutdown();
    QCOMPARE(broken.loadWorkspace(false).settings.dailyCapacityMinutes, 420);
}

void StudioWritePathTest::unsavedChangeLandsOnTheRetryTimer()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    RefusedWrites refused(fixture.workspacePath());
    const QByteArray before = PelkTest::readFile(fixture.workspacePath());
    QVERIFY(vm.quickAddTask(QStringLiteral("Book the venue"), TaskStatus::todo, false));
    QVERIFY(vm.toastIsError());
    QVERIFY2(vm.toastMessageText().contains(QStringLiteral("kept unsaved")), qPrintable(vm.toastMessageText()));
    QVERIFY(vm.hasUnsavedChanges());
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Book the venue"));
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), before);

    // Still refused: the timer tries quietly and keeps the change.
    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(vm.hasUnsavedChanges());
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), before);

    refused.end();
    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!vm.hasUnsavedChanges());
    const TaskWorkspaceSnapshot stored = fixture.store().loadWorkspace(false);
    QCOMPARE(stored.tasks.size(), 31);
    QCOMPARE(stored.tasks.first().title, QStringLiteral("Book the venue"));
    QCOMPARE(stored.tasks, vm.workspace().tasks);
}

void StudioWritePathTest::unsavedChangeRidesOnTheNextChangeAndUndoWorks()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QVERIFY(rename(vm, QStringLiteral("A")));
    RefusedWrites refused(fixture.workspacePath());
    QVERIFY(!rename(vm, QStringLiteral("B")));
    QVERIFY(vm.quickAddTask(QStringLiteral("Second refused"), TaskStatus::todo, false));
    QCOMPARE(vm.workspace().tasks.size(), 31);
    // Undo and redo keep working on what is held; the capture, no step of
    // its own, stays.
    vm.undo();
    QCOMPARE(titles(vm.workspace()).mid(0, 2), QStringList({QStringLiteral("Second refused"), QStringLiteral("A")}));
    QCOMPARE(vm.workspace().tasks.size(), 31);
    vm.redo();
    QCOMPARE(titles(vm.workspace()).mid(0, 2), QStringList({QStringLiteral("Second refused"), QStringLiteral("B")}));
    QVERIFY(vm.hasUnsavedChanges());

    refused.end();
    QVERIFY(vm.quickAddTask(QStringLiteral("C"), TaskStatus::todo, false));
    QVERIFY(!vm.hasUnsavedChanges());
    const QStringList stored = titles(fixture.store().loadWorkspace(false));
    QCOMPARE(stored.mid(0, 3), QStringList({QStringLiteral("C"), QStringLiteral("Second refused"), QStringLiteral("B")}));
    QCOMPARE(stored.size(), 32);
}

void StudioWritePathTest::otherWritersChangesStayUnderUnsavedOnes()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QString doomed = vm.workspace().tasks.last().title;
    RefusedWrites refused(fixture.workspacePath());
    QVERIFY(!rename(vm, QStringLiteral("Renamed here")));
    vm.deleteTask(vm.workspace().tasks.last().id);
    refused.end();

    // Another process writes before the retry: its task, ours on top.
    SharedProductivityStore other(fixture.workspaceDirectory(), fixture.timers().clock(), [] { return PelkTest::demoCalendar(); });
    QVERIFY(other.quickCapture(QStringLiteral("Added by the command line"), TaskStatus::todo, PelkTest::demoNow(), false));
    vm.reloadAfterExternalChange();
    QVERIFY(!vm.hasUnsavedChanges());
    const QStringList stored = titles(fixture.store().loadWorkspace(false));
    QCOMPARE(stored.first(), QStringLiteral("Added by the command line"));
    QCOMPARE(stored.at(1), QStringLiteral("Renamed here"));
    QVERIFY(!stored.contains(doomed));
    QCOMPARE(stored.size(), 30);
    QCOMPARE(titles(vm.workspace()), stored);
}

void StudioWritePathTest::fileGoneBadKeepsWhatIsHeld_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<bool>("reloadFirst");
    const QByteArray demo = PelkTest::readFile(PelkTest::testFixture(QStringLiteral("app/SharedProductivity/workspace.json")));
    QTest::newRow("emptied, then a capture") << QByteArray() << false;
    QTest::newRow("cut in half, then a capture") << demo.left(demo.size() / 2) << false;
    QTest::newRow("cut in half, then a reload") << demo.left(demo.size() / 2) << true;
}

void StudioWritePathTest::fileGoneBadKeepsWhatIsHeld()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, reloadFirst);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QStringList held = titles(vm.workspace());
    PelkTest::writeOldFile(fixture.workspacePath(), bad);

    if (reloadFirst) {
        vm.reloadAfterExternalChange();
        QCOMPARE(titles(vm.workspace()), held);
    } else {
        QVERIFY(vm.quickAddTask(QStringLiteral("After the damage"), TaskStatus::todo, false));
    }
    const QStringList aside = filesLike(fixture.workspaceDirectory(), QStringLiteral("workspace.json.unreadable-*"));
    QCOMPARE(aside.size(), 1);
    QCOMPARE(PelkTest::readFile(fixture.workspaceDirectory() + u'/' + aside.first()), bad);
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Unreadable workspace kept as %1.").arg(aside.first()));
    QVERIFY(!vm.hasUnsavedChanges());
    const QStringList expected = reloadFirst ? held : QStringList{QStringLiteral("After the damage")} + held;
    QCOMPARE(titles(fixture.store().loadWorkspace(false)), expected);
    vm.prepareForShutdown();
    QCOMPARE(titles(fixture.store().loadWorkspace(false)), expected);
}

void StudioWritePathTest::newerFileIsNeverReplacedAndQuitKeepsARecoveryCopy()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QByteArray newer = R"({"schemaVersion": 99, "tasks": [{"status": "someday"}]})";
    PelkTest::writeFile(fixture.workspacePath(), newer);
    vm.reloadAfterExternalChange();
    QCOMPARE(vm.workspace().tasks.size(), 30);
    QVERIFY(vm.quickAddTask(QStringLiteral("Kept for later"), TaskStatus::todo, false));
    QVERIFY(vm.hasUnsavedChanges());
    QVERIFY(vm.toastIsError());
    // Kept at once, as the file will not take it.
    const QString recovered = fixture.workspaceDirectory() + QStringLiteral("/workspace.json.recovered-")
                              + fixture.timers().now().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QVERIFY2(vm.toastMessageText().contains(recovered), qPrintable(vm.toastMessageText()));
    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), newer);

    vm.prepareForShutdown();
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), newer);
    QCOMPARE(vm.recoveryFilePath(), recovered);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(recovered).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    // The workspace file's own form: it reads back whole.
    const auto kept = TaskWorkspaceSnapshot::decode(PelkTest::readFile(recovered), PelkTest::demoNow());
    QVERIFY(kept);
    QCOMPARE(kept->tasks.size(), 31);
    QCOMPARE(kept->tasks.first().title, QStringLiteral("Kept for later"));
    // A second call at the same quit keeps no second copy.
    vm.prepareForShutdown();
    QCOMPARE(filesLike(fixture.workspaceDirectory(), QStringLiteral("*.recovered-*")).size(), 1);

    // The next start says the copy is there.
    TaskStudioViewModel &next = fixture.createViewModel();
    QVERIFY2(next.storeNotice().contains(recovered), qPrintable(next.storeNotice()));
}

void StudioWritePathTest::recoveryCopyIsNeverWrittenThroughALink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file of someone's") << true;
    QTest::newRow("a link to where a file would be made") << false;
}

// Someone made the copy's name first, as a link: the copy never goes
// through it, nor takes its place, and the link is left as it was.
void StudioWritePathTest::recoveryCopyIsNeverWrittenThroughALink()
{
    QFETCH(bool, targetExists);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QByteArray newer = R"({"schemaVersion": 99, "tasks": []})";
    PelkTest::writeFile(fixture.workspacePath(), newer);
    vm.reloadAfterExternalChange();
    const QString name = fixture.workspaceDirectory() + QStringLiteral("/workspace.json.recovered-")
                         + fixture.timers().now().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString target = fixture.home() + QStringLiteral("/target");
    if (targetExists)
        PelkTest::writeFile(target, "theirs");
    QVERIFY(QFile::link(target, name));

    // Kept at once, as the file will not take it.
    QVERIFY(vm.quickAddTask(QStringLiteral("Kept for later"), TaskStatus::todo, false));
    QCOMPARE(vm.recoveryFilePath(), name + QStringLiteral("-2"));
    QCOMPARE(QFileInfo(name).symLinkTarget(), target);
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(PelkTest::readFile(target), QByteArray("theirs"));
    const QFileInfo copy(vm.recoveryFilePath());
    QVERIFY(copy.isFile() && !copy.isSymLink());
    const auto kept = TaskWorkspaceSnapshot::decode(PelkTest::readFile(copy.filePath()), PelkTest::demoNow());
    QVERIFY(kept);
    QCOMPARE(kept->tasks.first().title, QStringLiteral("Kept for later"));
}

void StudioWritePathTest::fileThatMayNotBeReadIsLeftAlone_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cannotRead");
    QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Could not read the workspace file %1: Permission denied. ");
    QTest::newRow("tr") << QStringLiteral("tr") << QStringLiteral("Çalışma alanı dosyası okunamadı: %1: erişim izni yok. ");
}

void StudioWritePathTest::fileThatMayNotBeReadIsLeftAlone()
{
    QFETCH(QString, language);
    QFETCH(QString, cannotRead);
    StudioFixture fixture({.createViewModel = false, .language = *PelkLanguage::fromRaw(language)});
    const QByteArray original = PelkTest::readFile(fixture.workspacePath());
    {
        PelkTest::DeniedRead denied(fixture.workspacePath());
        PelkTest::DeniedRead::OnThisThread asUser;
        TaskStudioViewModel &vm = fixture.createViewModel();
        QVERIFY2(vm.storeNotice().startsWith(cannotRead.arg(fixture.workspacePath())), qPrintable(vm.storeNotice()));
        QVERIFY(vm.quickAddTask(QStringLiteral("Written nowhere"), TaskStatus::todo, false));
        QVERIFY(vm.hasUnsavedChanges());
        QVERIFY(vm.toastIsError());
        QVERIFY2(vm.toastMessageText().contains(QStringLiteral(".recovered-changes-")), qPrintable(vm.toastMessageText()));
        vm.prepareForShutdown();
        QVERIFY(!vm.recoveryFilePath().isEmpty());
        QVERIFY(filesLike(fixture.workspaceDirectory(), QStringLiteral("*.unreadable-*")).isEmpty());
    }
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), original);
}

void StudioWritePathTest::fileTakenAwayIsWrittenBackWhole_data()
{
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("reloadFirst");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("toast");
    const QString english = QStringLiteral("The workspace file was missing; it was written again with the %1 tasks the app holds.");
    QTest::newRow("deleted, then a capture") << false << false << QStringLiteral("en") << english.arg(31);
    QTest::newRow("renamed away, then a capture") << true << false << QStringLiteral("en") << english.arg(31);
    QTest::newRow("deleted, then a reload") << false << true << QStringLiteral("en") << english.arg(30);
    QTest::newRow("deleted, then a capture, in Turkish")
        << false << false << QStringLiteral("tr")
        << QStringLiteral("Çalışma alanı dosyası bulunamadı; uygulamadaki 31 görevle yeniden yazıldı.");
}

void StudioWritePathTest::fileTakenAwayIsWrittenBackWhole()
{
    QFETCH(bool, renamed);
    QFETCH(bool, reloadFirst);
    QFETCH(QString, language);
    QFETCH(QString, toast);
    StudioFixture fixture({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = fixture.viewModel();
    const QStringList held = titles(vm.workspace());
    const QByteArray original = PelkTest::readFile(fixture.workspacePath());
    const QString away = fixture.workspaceDirectory() + QStringLiteral("/workspace-old.json");
    QVERIFY(renamed ? QFile::rename(fixture.workspacePath(), away) : QFile::remove(fixture.workspacePath()));

    if (reloadFirst) {
        vm.reloadAfterExternalChange();
        // Nothing comes in its place within the grace.
        fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::vanishedFileGraceMilliseconds));
    } else
        QVERIFY(vm.quickAddTask(QStringLiteral("After it went"), TaskStatus::todo, false));
    QCOMPARE(vm.toastMessageText(), toast);
    QVERIFY(!vm.toastIsError());
    QVERIFY(!vm.hasUnsavedChanges());
    const QStringList expected = reloadFirst ? held : QStringList{QStringLiteral("After it went")} + held;
    QCOMPARE(titles(vm.workspace()), expected);
    QCOMPARE(titles(fixture.store().loadWorkspace(false)), expected);
    if (renamed)
        QCOMPARE(PelkTest::readFile(away), original);
    // Back at its place, the file is the app's again: the next change says nothing more.
    QVERIFY(vm.quickAddTask(QStringLiteral("Next"), TaskStatus::todo, false));
    QVERIFY(vm.toastMessageText().contains(QStringLiteral("Next")));
}

void StudioWritePathTest::missingAtStartIsANewWorkspace()
{
    StudioFixture fixture({.workspace = false});
    TaskStudioViewModel &vm = fixture.viewModel();
    QVERIFY(vm.workspace().tasks.isEmpty());
    QVERIFY(vm.quickAddTask(QStringLiteral("First of all"), TaskStatus::todo, false));
    QVERIFY2(vm.toastMessageText().startsWith(QStringLiteral("Added \"First of all\"")), qPrintable(vm.toastMessageText()));
    QCOMPARE(titles(fixture.store().loadWorkspace(false)), QStringList{QStringLiteral("First of all")});
}

void StudioWritePathTest::failedSaveThenOtherWriterKeepsTheirs_data()
{
    QTest::addColumn<QString>("then");
    // The file deleted while writes are refused, the app told, then a copy
    // put back at its place: a sync tool that deletes before it writes.
    QTest::addColumn<bool>("takenAway");
    QTest::newRow("the next change") << "change" << false;
    QTest::newRow("the retry timer") << "timer" << false;
    QTest::newRow("a reload, then the retry") << "reload" << false;
    QTest::newRow("taken away and put back, the next change") << "change" << true;
    QTest::newRow("taken away and put back, the retry timer") << "timer" << true;
    QTest::newRow("taken away and put back, a reload") << "reload" << true;
}

void StudioWritePathTest::failedSaveThenOtherWriterKeepsTheirs()
{
    QFETCH(QString, then);
    QFETCH(bool, takenAway);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QUuid theirs = vm.workspace().tasks.at(3).id;
    const auto other = otherWriter(fixture);
    QUuid added;
    // Another writer's change the app is not told of: a rename and a task.
    other->mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) {
        taskWithID(w, theirs)->title = QStringLiteral("Theirs v1");
        added = SharedProductivityStore::captureTask(w, QStringLiteral("Added by them"), TaskStatus::todo,
                                                     PelkTest::demoNow(), PelkTest::demoCalendar())
                    ->id;
    });
    {
        RefusedWrites refused(fixture.workspacePath());
        QVERIFY(vm.quickAddTask(QStringLiteral("Mine, unsaved"), TaskStatus::todo, false));
        QVERIFY(vm.hasUnsavedChanges());
        if (takenAway) {
            const QByteArray held = PelkTest::readFile(fixture.workspacePath());
            QVERIFY(QFile::remove(fixture.workspacePath()));
            // Written back at once, refused.
            vm.reloadAfterExternalChange();
            QVERIFY(vm.hasUnsavedChanges());
            QVERIFY(!QFile::exists(fixture.workspacePath()));
            refused.end();
            PelkTest::writeFile(fixture.workspacePath(), held);
        }
    }
    // The other writer again, before the app's next write.
    other->mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) {
        taskWithID(w, theirs)->title = QStringLiteral("Theirs v2");
        w.tasks.removeIf([&](const PelkTaskItem &t) { return t.id == added; });
    });

    if (then == QStringLiteral("change")) {
        QVERIFY(vm.quickAddTask(QStringLiteral("Next of mine"), TaskStatus::todo, false));
    } else {
        if (then == QStringLiteral("reload"))
            vm.reloadAfterExternalChange();
        fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    }
    QVERIFY(!vm.hasUnsavedChanges());
    const TaskWorkspaceSnapshot stored = fixture.store().loadWorkspace(false);
    QCOMPARE(taskWithID(stored, theirs)->title, QStringLiteral("Theirs v2"));
    QVERIFY(!taskWithID(stored, added));
    QVERIFY(titles(stored).contains(QStringLiteral("Mine, unsaved")));
    QCOMPARE(stored.tasks.size(), then == QStringLiteral("change") ? 32 : 31);
    QCOMPARE(titles(vm.workspace()), titles(stored));
}

void StudioWritePathTest::undoAfterOtherWriterKeepsTheirs_data()
{
    QTest::addColumn<bool>("completes");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("a task added, the app reloaded") << false << true;
    QTest::newRow("a task completed, the app reloaded") << true << true;
    QTest::newRow("a task added, the app not told") << false << false;
}

void StudioWritePathTest::undoAfterOtherWriterKeepsTheirs()
{
    QFETCH(bool, completes);
    QFETCH(bool, reloaded);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const qsizetype blocksBefore = vm.workspace().timeBlocks.size();
    vm.autoTimeboxToday();
    const qsizetype blocksAfter = vm.workspace().timeBlocks.size();
    QVERIFY(blocksAfter > blocksBefore);
    const QString label = QStringLiteral("Auto-Timebox ") + vm.selectedDayKey();

    // The other writer's record: a new open task, or an open one it completed.
    const auto other = otherWriter(fixture);
    QUuid theirs;
    if (completes) {
        for (const PelkTaskItem &t : vm.workspace().tasks)
            if (!t.status.isCompleted())
                theirs = t.id;
        QVERIFY(other->markTaskCompleted(theirs, PelkTest::demoNow(), false).completed);
    } else {
        theirs = other->quickCapture(QStringLiteral("From the command line meanwhile"), TaskStatus::todo,
                                     PelkTest::demoNow(), false)
                     ->id;
    }
    if (reloaded)
        vm.reloadAfterExternalChange();
    const auto theirsHeld = [&](const TaskWorkspaceSnapshot &w) {
        const PelkTaskItem *t = taskWithID(w, theirs);
        return t && t->status.isCompleted() == completes;
    };

    vm.undo();
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Undid: ") + label);
    TaskWorkspaceSnapshot stored = fixture.store().loadWorkspace(false);
    QCOMPARE(stored.timeBlocks.size(), blocksBefore);
    QVERIFY(theirsHeld(stored));
    QCOMPARE(stored.tasks, vm.workspace().tasks);

    vm.redo();
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Redid: ") + label);
    stored = fixture.store().loadWorkspace(false);
    QCOMPARE(stored.timeBlocks.size(), blocksAfter);
    QVERIFY(theirsHeld(stored));
    QCOMPARE(stored.timeBlocks, vm.workspace().timeBlocks);
}

void StudioWritePathTest::copyMovedAsideIsNamedByAFailedWriteAndItsRetry()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QStringList held = titles(vm.workspace());
    const QByteArray demo = PelkTest::readFile(fixture.workspacePath());
    const QByteArray bad = demo.left(demo.size() / 2);
    PelkTest::writeOldFile(fixture.workspacePath(), bad);
    {
        // Moving the bad file aside needs no room; writing the workspace does.
        FileSizeLimit limit(4096);
        QVERIFY(vm.quickAddTask(QStringLiteral("After the damage"), TaskStatus::todo, false));
    }
    const QStringList aside = filesLike(fixture.workspaceDirectory(), QStringLiteral("workspace.json.unreadable-*"));
    QCOMPARE(aside.size(), 1);
    QCOMPARE(PelkTest::readFile(fixture.workspaceDirectory() + u'/' + aside.first()), bad);
    QVERIFY(vm.toastIsError());
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Could not save the workspace: write: File too large. Unreadable workspace "
                                                   "kept as %1. The change is kept unsaved and saved as soon as the file "
                                                   "can be written.")
                                        .arg(aside.first()));
    QVERIFY(vm.hasUnsavedChanges());

    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!vm.hasUnsavedChanges());
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Unreadable workspace kept as %1.").arg(aside.first()));
    QVERIFY(!vm.toastIsError());
    QCOMPARE(titles(fixture.store().loadWorkspace(false)), QStringList{QStringLiteral("After the damage")} + held);
}

void StudioWritePathTest::unreadableFileAtStartKeepsItsNoticeAndChangesGoToACopy_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("notice"); // %1 the workspace file
    QTest::addColumn<QString>("kept");   // the capture's toast, %1 the copy
    const QString keptEN = QStringLiteral("The workspace file could not be read, so the change was kept in %1, not in the "
                                          "file, which is left as it is.");
    const QString keptTR = QStringLiteral("Çalışma alanı dosyası okunamadığı için değişiklik dosyaya değil, %1 kopyasına "
                                          "kaydedildi; dosyaya dokunulmadı.");
    const QByteArray newer = R"({"schemaVersion": 99, "tasks": []})";
    QTest::newRow("a newer version's file, en")
        << QStringLiteral("en") << newer
        << QStringLiteral("Could not read the workspace file %1: it holds schemaVersion 99 that this version does not "
                          "understand. It is left as it is; changes made now are kept in a recovered-changes copy, not in "
                          "the file.")
        << keptEN;
    QTest::newRow("a newer version's file, tr")
        << QStringLiteral("tr") << newer
        << QStringLiteral("Çalışma alanı dosyası okunamadı: %1: bu sürümün anlamadığı schemaVersion 99 içeriyor. Dosyaya "
                          "dokunulmadı; şimdi yapılan değişiklikler dosyaya değil, bir recovered-changes kopyasına "
                          "kaydedilir.")
        << keptTR;
    const QByteArray unknownStatus = R"({"tasks": [{"title": "Mine", "status": "waiting"}]})";
    QTest::newRow("a status this version does not know, en")
        << QStringLiteral("en") << unknownStatus
        << QStringLiteral("Could not read the workspace file %1: it holds \"waiting\" at tasks[0].status that this version "
                          "does not understand. It is left as it is; changes made now are kept in a recovered-changes "
                          "copy, not in the file.")
        << keptEN;
    QTest::newRow("a status this version does not know, tr")
        << QStringLiteral("tr") << unknownStatus
        << QStringLiteral("Çalışma alanı dosyası okunamadı: %1: bu sürümün anlamadığı tasks[0].status alanındaki "
                          "\"waiting\" değerini içeriyor. Dosyaya dokunulmadı; şimdi yapılan değişiklikler dosyaya "
                          "değil, bir recovered-changes kopyasına kaydedilir.")
        << keptTR;
    QTest::newRow("damaged text in a status, en")
        << QStringLiteral("en") << QByteArray("{\"tasks\": [{\"title\": \"Mine\", \"status\": \"to\xff" "do\"}]}")
        << QStringLiteral("Could not read the workspace file %1: the status of task \"Mine\" holds damaged text "
                          "(\"to\uFFFDdo\"). It is left as it is; changes made now are kept in a recovered-changes copy, "
                          "not in the file.")
        << keptEN;
    QTest::newRow("damaged text in a status, tr")
        << QStringLiteral("tr") << QByteArray("{\"tasks\": [{\"title\": \"Mine\", \"status\": \"to\xff" "do\"}]}")
        << QStringLiteral("Çalışma alanı dosyası okunamadı: %1: \"Mine\" görevinin status alanında bozuk metin var "
                          "(\"to\uFFFDdo\"). Dosyaya dokunulmadı; şimdi yapılan değişiklikler dosyaya değil, bir "
                          "recovered-changes kopyasına kaydedilir.")
        << keptTR;
}

// The studio a file it cannot read leaves empty says why for as long as it
// lasts, not in a toast that goes; a change made meanwhile goes to a copy
// at once, and the toast says where, never that the file will take it.
void StudioWritePathTest::unreadableFileAtStartKeepsItsNoticeAndChangesGoToACopy()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, file);
    QFETCH(QString, notice);
    QFETCH(QString, kept);
    StudioFixture fixture({.createViewModel = false, .language = *PelkLanguage::fromRaw(language)});
    PelkTest::writeFile(fixture.workspacePath(), file);
    TaskStudioViewModel &vm = fixture.createViewModel();
    QSignalSpy told(&vm, &TaskStudioViewModel::storeNoticeChanged);
    // Its first line: copies other tests left in the shared folders follow.
    const auto unreadable = [&vm] { return vm.storeNotice().section(u'\n', 0, 0); };
    QCOMPARE(unreadable(), notice.arg(fixture.workspacePath()));
    fixture.timers().advance(std::chrono::milliseconds(2 * TaskStudioViewModel::toastMilliseconds));
    QCOMPARE(unreadable(), notice.arg(fixture.workspacePath()));

    QVERIFY(vm.quickAddTask(QStringLiteral("Made meanwhile"), TaskStatus::todo, false));
    const QString copy = fixture.workspaceDirectory() + QStringLiteral("/workspace.json.recovered-changes-")
                         + fixture.timers().now().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QVERIFY(vm.toastIsError());
    QCOMPARE(vm.toastMessageText(), kept.arg(copy));
    const auto inCopy = TaskWorkspaceSnapshot::decode(PelkTest::readFile(copy), PelkTest::demoNow());
    QVERIFY(inCopy);
    QCOMPARE(titles(*inCopy), QStringList{QStringLiteral("Made meanwhile")});
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), file);
    QCOMPARE(unreadable(), notice.arg(fixture.workspacePath()));
    QCOMPARE(told.count(), 0);

    // A second change and the quit bring the same copy up to date.
    fixture.timers().advance(5s);
    QVERIFY(vm.quickAddTask(QStringLiteral("Made after"), TaskStatus::todo, false));
    vm.prepareForShutdown();
    QCOMPARE(vm.recoveryFilePath(), copy);
    QCOMPARE(filesLike(fixture.workspaceDirectory(), QStringLiteral("*.recovered-*")).size(), 1);
    QCOMPARE(titles(*TaskWorkspaceSnapshot::decode(PelkTest::readFile(copy), PelkTest::demoNow())),
             (QStringList{QStringLiteral("Made after"), QStringLiteral("Made meanwhile")}));
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), file);
}

void StudioWritePathTest::earlierCopiesAreNamedUntilRemoved_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shared"); // what stands at the shared folder's name
    QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("ours");
    QTest::newRow("tr") << QStringLiteral("tr") << QStringLiteral("ours");
    // Each is refused by one check alone: the link leads to an owner-only
    // folder of the user's, the others' folder is owner-only.
    QTest::newRow("a planted link to a folder of ours is not read") << QStringLiteral("en") << QStringLiteral("link");
    QTest::newRow("a folder others may read is not read") << QStringLiteral("en") << QStringLiteral("open");
    QTest::newRow("another user's folder is not read") << QStringLiteral("en") << QStringLiteral("theirs");
}

// Copies an earlier quit left beside the file and in the folder that
// outlives the session: every start names each, with what to do with it,
// and goes on saying so until they are gone. A folder under the shared
// name that is a link, that others may read or that is not the user's
// (anyone could have made it) is never read.
void StudioWritePathTest::earlierCopiesAreNamedUntilRemoved()
{
    QFETCH(QString, language);
    QFETCH(QString, shared);
    const bool planted = shared != u"ours";
    if (shared == u"theirs" && ::geteuid() != 0)
        QSKIP("giving a folder to another user takes root");
    StudioFixture fixture({.createViewModel = false, .language = *PelkLanguage::fromRaw(language)});
    const QString root = fixture.home() + QStringLiteral("/var-tmp");
    const QByteArray saved = qgetenv("PELKTASK_PERSISTENT_TMPDIR");
    qputenv("PELKTASK_PERSISTENT_TMPDIR", QFile::encodeName(root));
    const auto restore = qScopeGuard([&] { qputenv("PELKTASK_PERSISTENT_TMPDIR", saved); });
    const QString folder = root + QStringLiteral("/PelkTask-") + QString::number(::getuid());
    QVERIFY(QDir().mkpath(root));
    const auto setMode = [](const QString &path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; };
    if (shared == u"link") {
        const QString elsewhere = fixture.home() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(setMode(elsewhere, 0700));
        QVERIFY(QFile::link(elsewhere, folder));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(setMode(folder, shared == u"open" ? 0755 : 0700));
    }
    const QString outlasting = folder + QStringLiteral("/workspace.json.recovered-20250310T080000Z");
    const QString beside = fixture.workspaceDirectory() + QStringLiteral("/workspace.json.recovered-changes-20250311T080000Z");
    // Set aside by the CLI or an earlier run, which found it unreadable.
    const QString unreadable = fixture.workspaceDirectory() + QStringLiteral("/workspace.json.unreadable-20250312T080000Z");
    // Unsaved changes: what the file lacks.
    TaskWorkspaceSnapshot unsaved = fixture.store().loadWorkspace(false);
    unsaved.tasks.first().title = QStringLiteral("Renamed and never saved");
    PelkTest::writeFile(outlasting, unsaved.encode());
    PelkTest::writeFile(beside, PelkTest::readFile(fixture.workspacePath()));
    PelkTest::writeFile(unreadable, "{\"tasks\": [");
    // "nobody": owns nothing the test makes.
    if (shared == u"theirs")
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    TaskStudioViewModel &vm = fixture.createViewModel();
    const QString notice = vm.storeNotice();
    QVERIFY2(notice.contains(beside), qPrintable(notice));
    QCOMPARE(notice.contains(outlasting), !planted);
    const bool turkish = language == QStringLiteral("tr");
    // The copy of changes alone is never to be moved over the file; the
    // whole one, when read, is named with what to do instead.
    QVERIFY2(notice.contains(turkish ? QStringLiteral("workspace.json'un üzerine taşımayın")
                                     : QStringLiteral("never move it over workspace.json")),
             qPrintable(notice));
    QVERIFY2(notice.contains(turkish ? QStringLiteral("Kopyada workspace.json'da olmayanlar var")
                                     : QStringLiteral("The copy holds what workspace.json does not"))
                 == !planted,
             qPrintable(notice));
    QVERIFY2(notice.contains((turkish ? QStringLiteral("Okunamayan bir çalışma alanı dosyası olduğu gibi kenara konuldu: ")
                                      : QStringLiteral("A workspace file that could not be read was set aside, untouched, as "))
                             + unreadable),
             qPrintable(notice));
    // Lasting: no toast's time takes it away.
    fixture.timers().advance(std::chrono::milliseconds(2 * TaskStudioViewModel::toastMilliseconds));
    QCOMPARE(vm.storeNotice(), notice);

    QVERIFY(QFile::remove(beside));
    QVERIFY(QFile::remove(outlasting));
    QVERIFY(QFile::remove(unreadable));
    const QString after = fixture.createViewModel().storeNotice();
    QVERIFY2(!after.contains(beside) && !after.contains(outlasting) && !after.contains(unreadable), qPrintable(after));
}

// A start compares each whole copy an earlier quit kept with the file by
// what they hold, never by the files' times: one the file holds whole (the
// save landed after the quit gave up on it) is removed and the log says so;
// one holding what the file lacks is named, and so is one the file was
// written after (by the stamp each write puts in it); neither is ever
// advised over the file.
void StudioWritePathTest::earlierCopiesAreComparedWithTheFile()
{
    StudioFixture fixture({.createViewModel = false});
    const QString folder = fixture.workspaceDirectory();
    TaskWorkspaceSnapshot held = fixture.store().loadWorkspace(false);
    const QDateTime fileWritten = held.updatedAt;
    // Written at another moment, with the same records: the file holds it all.
    TaskWorkspaceSnapshot landed = held;
    landed.updatedAt = landed.updatedAt.addSecs(-3600);
    const QString heldByFile = folder + QStringLiteral("/workspace.json.recovered-20250312T060000Z");
    PelkTest::writeFile(heldByFile, landed.encode());
    held.tasks.first().title = QStringLiteral("Renamed before a quit the disk did not answer");
    const QString newer = folder + QStringLiteral("/workspace.json.recovered-20250312T070000Z");
    const QString older = folder + QStringLiteral("/workspace.json.recovered-20250311T070000Z");
    held.updatedAt = fileWritten.addSecs(60);
    PelkTest::writeFile(newer, held.encode());
    held.updatedAt = fileWritten.addSecs(-60);
    PelkTest::writeFile(older, held.encode());
    // The files' times say the opposite of their stamps: a copy moved or
    // restored from a backup has any time at all.
    const auto setTime = [](const QString &path, qint64 secondsAgo) {
        const timespec at = {::time(nullptr) - secondsAgo, 0};
        const timespec times[2] = {at, at};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    QVERIFY(setTime(newer, 300) && setTime(fixture.workspacePath(), 200) && setTime(older, 100));

    TaskStudioViewModel &vm = fixture.createViewModel();
    const QString notice = vm.storeNotice();
    QVERIFY2(!QFile::exists(heldByFile) && !notice.contains(heldByFile), qPrintable(notice));
    QVERIFY(QFile::exists(newer) && QFile::exists(older));
    QVERIFY2(notice.contains(newer + QStringLiteral(". The copy holds what workspace.json does not: open it in a text "
                                                   "editor")),
             qPrintable(notice));
    QVERIFY2(notice.contains(older + QStringLiteral(", but workspace.json was changed after that copy was kept: never "
                                                   "move the copy over it")),
             qPrintable(notice));
    QVERIFY2(!notice.contains(QStringLiteral("move it over workspace.json")), qPrintable(notice));
    bool logged = false;
    for (const auto &entry : fixture.logger().recentEntries(100, PelkLogLevel::debug))
        logged = logged || (entry.message.contains(QStringLiteral("holds everything in the copy")) && entry.message.contains(heldByFile));
    QVERIFY(logged);
}

void StudioWritePathTest::failedSaveIsToldInTheAppsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason"); // %1 the workspace file
    const QString keptEN = QStringLiteral(". The change is kept unsaved and saved as soon as the file can be written.");
    const QString keptTR = QStringLiteral(". Değişiklik kaydedilmemiş olarak tutuluyor ve dosya yazılabildiğinde kaydedilecek.");
    QTest::newRow("en, file too large")
        << QStringLiteral("en") << QStringLiteral("size") << QStringLiteral("Could not save the workspace: write: File too large") + keptEN;
    QTest::newRow("tr, file too large")
        << QStringLiteral("tr") << QStringLiteral("size")
        << QStringLiteral("Çalışma alanı kaydedilemedi: dosya yazılamadı: dosya izin verilen boyutu aşıyor") + keptTR;
    QTest::newRow("en, lock file is a folder")
        << QStringLiteral("en") << QStringLiteral("lock")
        << QStringLiteral("Could not save the workspace: cannot open the lock file %1.lock: Is a directory") + keptEN;
    QTest::newRow("tr, lock file is a folder")
        << QStringLiteral("tr") << QStringLiteral("lock")
        << QStringLiteral("Çalışma alanı kaydedilemedi: kilit dosyası %1.lock açılamıyor: bu bir klasör") + keptTR;
}

// The system's reason too: a Turkish toast quotes no English.
void StudioWritePathTest::failedSaveIsToldInTheAppsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    StudioFixture fixture({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = fixture.viewModel();
    std::optional<FileSizeLimit> limit;
    std::optional<RefusedWrites> refused;
    if (fault == QStringLiteral("size"))
        limit.emplace(4096);
    else if (fault == QStringLiteral("lock"))
        refused.emplace(fixture.workspacePath());
    else
        PelkTest::writeFile(fixture.workspacePath(), R"({"schemaVersion": 99, "tasks": []})");
    QVERIFY(vm.quickAddTask(QStringLiteral("Kept unsaved"), TaskStatus::todo, false));
    limit.reset();
    QVERIFY(vm.toastIsError());
    QCOMPARE(vm.toastMessageText(), reason.arg(fixture.workspacePath()));
    QVERIFY(vm.hasUnsavedChanges());
}

// One title with bytes that are not UTF-8, at start or planted while the app
// runs: the rest is read, the app says once which task, and its next write
// keeps the original bytes beside the file and names the copy.
void StudioWritePathTest::damagedTextCostsOnlyItself_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("warned");
    QTest::addColumn<QString>("kept");
    const QString warnedEN = QStringLiteral("The workspace file held damaged text: damaged text in task \"%1\"");
    const QString warnedTR =
        QStringLiteral("Çalışma alanı dosyasında bozuk metin vardı: \"%1\" görevindeki bozuk metin yerine U+FFFD (\uFFFD) "
                       "konarak okundu. Geri kalan her şey okundu;");
    const QString keptEN = QStringLiteral("The workspace file with damaged text was kept as %1.");
    const QString keptTR = QStringLiteral("Bozuk metin içeren çalışma alanı dosyası %1 olarak saklandı.");
    QTest::newRow("at start") << true << QStringLiteral("en") << warnedEN << keptEN;
    QTest::newRow("while running") << false << QStringLiteral("en") << warnedEN << keptEN;
    QTest::newRow("at start, tr") << true << QStringLiteral("tr") << warnedTR << keptTR;
}

void StudioWritePathTest::damagedTextCostsOnlyItself()
{
    QFETCH(bool, atStart);
    QFETCH(QString, language);
    QFETCH(QString, warned);
    QFETCH(QString, kept);
    StudioFixture fixture({.createViewModel = false, .language = *PelkLanguage::fromRaw(language)});
    QByteArray damaged = PelkTest::readFile(fixture.workspacePath());
    const QByteArray title = fixture.store().loadWorkspace(false).tasks.first().title.toUtf8();
    const qsizetype at = damaged.indexOf(QByteArray("\"" + title + "\""));
    QVERIFY(at > 0);
    damaged.insert(at + 1 + title.size(), "\xff");
    const int taskCount = int(fixture.store().loadWorkspace(false).tasks.size());
    if (atStart)
        PelkTest::writeFile(fixture.workspacePath(), damaged);
    TaskStudioViewModel &vm = fixture.createViewModel();
    if (!atStart) {
        PelkTest::writeFile(fixture.workspacePath(), damaged);
        vm.reloadAfterExternalChange();
    }
    const QString mended = QString::fromUtf8(title) + QChar(0xFFFD);
    QCOMPARE(vm.workspace().tasks.size(), taskCount);
    QVERIFY2(vm.toastMessageText().startsWith(warned.arg(mended)), qPrintable(vm.toastMessageText()));
    // Told once: reading the same file again says nothing new.
    fixture.timers().advance(3s);
    vm.reloadAfterExternalChange();
    QVERIFY2(!vm.toastMessage(), qPrintable(vm.toastMessageText()));

    QVERIFY(vm.quickAddTask(QStringLiteral("After the damage"), TaskStatus::todo, false));
    const QStringList copies = filesLike(fixture.workspaceDirectory(), QStringLiteral("workspace.json.damaged-*"));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(PelkTest::readFile(fixture.workspaceDirectory() + u'/' + copies.first()), damaged);
    QCOMPARE(vm.toastMessageText(), kept.arg(copies.first()));
    const TaskWorkspaceSnapshot onDisk = fixture.store().loadWorkspace(false);
    QCOMPARE(onDisk.tasks.size(), taskCount + 1);
    QVERIFY(titles(onDisk).contains(mended));
}

// Another process holds the workspace lock. A change never waits for it:
// it stays unsaved (and says so through hasUnsavedChanges), is tried again
// soon and quietly, is told as a failure only when the lock stays taken,
// and lands once the lock is let go. The quit waits a moment only.
void StudioWritePathTest::lockHeldByAnotherWriterIsNeverWaitedFor()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QSignalSpy unsaved(&vm, &TaskStudioViewModel::unsavedChangesChanged);
    const QByteArray before = PelkTest::readFile(fixture.workspacePath());
    FileLock held = FileLock::acquire(fixture.workspacePath() + QStringLiteral(".lock"), 0ms);
    QVERIFY(held.isHeld());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(vm.quickAddTask(QStringLiteral("Behind the lock"), TaskStatus::todo, false));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(vm.hasUnsavedChanges());
    QCOMPARE(unsaved.count(), 1);
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Behind the lock"));
    QVERIFY2(!vm.toastIsError(), qPrintable(vm.toastMessageText()));
    // The quiet tries, then the one failure toast.
    for (int i = 0; i < TaskStudioViewModel::quietLockRetries; ++i) {
        QVERIFY2(!vm.toastIsError(), qPrintable(vm.toastMessageText()));
        fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::lockRetryMilliseconds));
    }
    QVERIFY(vm.toastIsError());
    QVERIFY2(vm.toastMessageText().contains(QStringLiteral("another program holds the lock")), qPrintable(vm.toastMessageText()));
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), before);

    held.release();
    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!vm.hasUnsavedChanges());
    QCOMPARE(unsaved.count(), 2);
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.first().title, QStringLiteral("Behind the lock"));

    // Held again at quit: a short wait, then the recovery copy.
    held = FileLock::acquire(fixture.workspacePath() + QStringLiteral(".lock"), 0ms);
    QVERIFY(held.isHeld());
    QVERIFY(vm.quickAddTask(QStringLiteral("Still behind it"), TaskStatus::todo, false));
    clock.restart();
    vm.prepareForShutdown();
    QVERIFY2(clock.elapsed() < TaskStudioViewModel::shutdownLockWaitMilliseconds + 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!vm.recoveryFilePath().isEmpty());
    const auto kept = TaskWorkspaceSnapshot::decode(PelkTest::readFile(vm.recoveryFilePath()), PelkTest::demoNow());
    QVERIFY(kept);
    QCOMPARE(kept->tasks.first().title, QStringLiteral("Still behind it"));
    QCOMPARE(kept->tasks.size(), 32);
    QVERIFY(!vm.shutdownLostChanges());
}

// The file, or its folder, goes and nothing else happens: the watch writes
// back what the view model holds, without waiting for a change.
void StudioWritePathTest::takenAwayFileIsWrittenBackWhenTheWatchSeesIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted") << QStringLiteral("deleted");
    QTest::newRow("renamed away") << QStringLiteral("renamed");
    QTest::newRow("folder removed") << QStringLiteral("folder");
    QTest::newRow("folder renamed away") << QStringLiteral("folder renamed");
}

void StudioWritePathTest::takenAwayFileIsWrittenBackWhenTheWatchSeesIt()
{
    QFETCH(QString, how);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QStringList held = titles(vm.workspace());
    const QString folder = fixture.workspaceDirectory();
    if (how == u"deleted")
        QVERIFY(QFile::remove(fixture.workspacePath()));
    else if (how == u"renamed")
        QVERIFY(QFile::rename(fixture.workspacePath(), folder + QStringLiteral("/old.json")));
    else if (how == u"folder")
        QVERIFY(QDir(folder).removeRecursively());
    else
        QVERIFY(QDir().rename(folder, folder + QStringLiteral("-away")));
    // The watch hears it on a turn of the event loop of its own; the grace
    // for a replacement then runs on the view model's clock.
    const auto writtenBack = [&] {
        fixture.timers().advance(100ms);
        return QFile::exists(fixture.workspacePath());
    };
    QTRY_VERIFY_WITH_TIMEOUT(writtenBack(), 5000);
    QCOMPARE(titles(fixture.store().loadWorkspace(false)), held);
    QVERIFY(!vm.hasUnsavedChanges());
    QCOMPARE(vm.toastMessageText(),
             QStringLiteral("The workspace file was missing; it was written again with the 30 tasks the app holds."));

    // Watched again where it is now: a second loss is seen too.
    fixture.timers().advance(3s);
    QVERIFY(QFile::remove(fixture.workspacePath()));
    QTRY_VERIFY_WITH_TIMEOUT(writtenBack(), 5000);
    QCOMPARE(titles(fixture.store().loadWorkspace(false)), held);
}

// An editor that moves the old file aside before it writes the new one, or a
// sync tool that deletes and then creates: the app writes nothing into the
// gap, reads what comes, and says nothing of a missing file.
void StudioWritePathTest::replacementWithinTheGraceIsReadNotWrittenOver_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("storeThread");
    QTest::newRow("moved aside, then written") << QStringLiteral("moved aside") << false;
    QTest::newRow("deleted, then made anew") << QStringLiteral("deleted") << false;
    QTest::newRow("deleted, then made anew, store on its thread") << QStringLiteral("deleted") << true;
    QTest::newRow("deleted, a read asked meanwhile") << QStringLiteral("deleted, read") << true;
}

void StudioWritePathTest::replacementWithinTheGraceIsReadNotWrittenOver()
{
    QFETCH(QString, how);
    QFETCH(bool, storeThread);
    StudioFixture fixture({.storeOnCallerThread = !storeThread});
    TaskStudioViewModel &vm = fixture.viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && vm.workspace().tasks.size() == 30, PelkTest::stateWaitMs);
    const QString path = fixture.workspacePath();
    TaskWorkspaceSnapshot theirs = vm.workspace();
    theirs.tasks[0].title = QStringLiteral("Saved by the editor");
    const QByteArray replacement = theirs.encode();
    QVERIFY(how == u"moved aside" ? QFile::rename(path, path + QStringLiteral("~")) : QFile::remove(path));
    // The watch hears the loss, and a read (a notice on the bus) finds the
    // file missing: neither writes into the gap while the grace lasts.
    if (how.endsWith(u"read"))
        vm.reloadWorkspace();
    QTest::qWait(300);
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QVERIFY2(!QFile::exists(path), "the app wrote into the gap");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(replacement), replacement.size());
    }
    QTRY_COMPARE_WITH_TIMEOUT(vm.workspace().tasks[0].title, theirs.tasks[0].title, PelkTest::stateWaitMs);
    // The grace ends with the replacement read, nothing written, nothing said.
    fixture.timers().advance(2s);
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QCOMPARE(PelkTest::readFile(path), replacement);
    QVERIFY(!vm.hasUnsavedChanges());
    QVERIFY(!vm.toastMessageText().contains(QStringLiteral("missing")));

    // A loss nothing replaces is still written back once the grace is over,
    // and only then.
    QVERIFY(QFile::remove(path));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(path));
    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::vanishedFileGraceMilliseconds));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), PelkTest::stateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && !vm.hasUnsavedChanges(), PelkTest::stateWaitMs);
    QCOMPARE(fixture.store().loadWorkspace(false).tasks[0].title, theirs.tasks[0].title);
    QCOMPARE(vm.toastMessageText(),
             QStringLiteral("The workspace file was missing; it was written again with the 30 tasks the app holds."));
}

// The file goes and another writer starts a new one in its place before the
// view model hears of it: what the new file holds and all the view model
// holds are both kept, whichever comes first, the change notice or a change.
void StudioWritePathTest::newFileInItsPlaceKeepsTheirsAndOurs_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("toast");
    const QString en = QStringLiteral("The workspace file was replaced by a new one; the 30 tasks the app held were written back beside its 1.");
    // The capture is held at once, and written back with the rest.
    QTest::newRow("a capture") << QStringLiteral("change") << QStringLiteral("en")
                               << QStringLiteral("The workspace file was replaced by a new one; the 31 tasks the app held "
                                                 "were written back beside its 1.");
    QTest::newRow("the change notice") << QStringLiteral("reload") << QStringLiteral("en") << en;
    QTest::newRow("the change notice, tr")
        << QStringLiteral("reload") << QStringLiteral("tr")
        << QStringLiteral("Çalışma alanı dosyasının yerine yenisi yazılmış; uygulamadaki 30 görev, yeni dosyanın 1 görevinin yanına geri yazıldı.");
}

void StudioWritePathTest::newFileInItsPlaceKeepsTheirsAndOurs()
{
    QFETCH(QString, then);
    QFETCH(QString, language);
    QFETCH(QString, toast);
    StudioFixture fixture({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = fixture.viewModel();
    const QStringList held = titles(vm.workspace());
    QVERIFY(QFile::remove(fixture.workspacePath()));
    const auto other = otherWriter(fixture);
    other->mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
        SharedProductivityStore::captureTask(w, QStringLiteral("From the tool"), TaskStatus::todo, PelkTest::demoNow(),
                                             PelkTest::demoCalendar());
    });

    QStringList expected = held + QStringList{QStringLiteral("From the tool")};
    if (then == u"change") {
        QVERIFY(vm.quickAddTask(QStringLiteral("Mine after it"), TaskStatus::todo, false));
        expected.prepend(QStringLiteral("Mine after it"));
    } else {
        vm.reloadAfterExternalChange();
    }
    QCOMPARE(vm.toastMessageText(), toast);
    QVERIFY(!vm.hasUnsavedChanges());
    const TaskWorkspaceSnapshot stored = fixture.store().loadWorkspace(false);
    QStringList storedTitles = titles(stored);
    QCOMPARE(storedTitles.size(), expected.size());
    storedTitles.sort();
    expected.sort();
    QCOMPARE(storedTitles, expected);
    QCOMPARE(titles(vm.workspace()), titles(stored));

    // The file is the app's again: the next change says nothing more of it.
    fixture.timers().advance(3s);
    QVERIFY(vm.quickAddTask(QStringLiteral("Next"), TaskStatus::todo, false));
    QVERIFY2(vm.toastMessageText().contains(QStringLiteral("Next")), qPrintable(vm.toastMessageText()));
}

// Another writer's new start put over the file whole (by a rename, which
// no watch reports as the file going): told apart from our file replaced
// by what it holds, so all the view model holds is kept beside it.
void StudioWritePathTest::newStartIsToldByWhatItHoldsNotByTheWatch_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("a capture") << QStringLiteral("change");
    QTest::newRow("the change notice") << QStringLiteral("reload");
    QTest::newRow("the quit") << QStringLiteral("quit");
}

void StudioWritePathTest::newStartIsToldByWhatItHoldsNotByTheWatch()
{
    QFETCH(QString, then);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QStringList expected = titles(vm.workspace()) + QStringList{QStringLiteral("From the tool")};
    QVERIFY(AtomicFile::write(fixture.workspacePath(),
                              PelkTest::anotherWritersNewStart(QStringLiteral("From the tool"), PelkTest::demoNow(), PelkTest::demoCalendar()),
                              0600));

    if (then == u"change") {
        QVERIFY(vm.quickAddTask(QStringLiteral("Mine after it"), TaskStatus::todo, false));
        expected.prepend(QStringLiteral("Mine after it"));
    } else if (then == u"reload") {
        vm.reloadAfterExternalChange();
    } else {
        vm.prepareForShutdown();
        QVERIFY(vm.recoveryFilePath().isEmpty());
    }
    // A capture is held at once, and written back with the rest.
    if (then != u"quit")
        QCOMPARE(vm.toastMessageText(), QStringLiteral("The workspace file was replaced by a new one; the %1 tasks the app "
                                                       "held were written back beside its 1.")
                                            .arg(then == u"change" ? 31 : 30));
    QVERIFY(!vm.hasUnsavedChanges());
    QStringList stored = titles(fixture.store().loadWorkspace(false));
    stored.sort();
    expected.sort();
    QCOMPARE(stored, expected);
}

void StudioWritePathTest::replacementUnderAnotherWritersLockIsWaitedForAndMerged_data()
{
    QTest::addColumn<QByteArray>("midway");
    QTest::newRow("gone") << QByteArray();
    QTest::newRow("made, not yet written") << QByteArray("");
    QTest::newRow("half written") << QByteArray("{\"projects\": [");
}

// A sync tool takes the lock, deletes the file and writes a new one, one of
// its edits in it. The app sees the file go while the tool holds the lock:
// that is the tool's replacement under way, not a change of the user's.
// Nothing shows unsaved or failed; once the lock is let go the app reads
// what the tool made and keeps its edit.
void StudioWritePathTest::replacementUnderAnotherWritersLockIsWaitedForAndMerged()
{
    QFETCH(QByteArray, midway);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QSignalSpy unsaved(&vm, &TaskStudioViewModel::unsavedChangesChanged);
    const QUuid edited = vm.workspace().tasks.at(3).id;
    TaskWorkspaceSnapshot theirs = fixture.store().loadWorkspace(false);
    taskWithID(theirs, edited)->title = QStringLiteral("Edited by the tool");
    const QByteArray theirBytes = theirs.encode();

    FileLock held = FileLock::acquire(fixture.workspacePath() + QStringLiteral(".lock"), 0ms);
    QVERIFY(held.isHeld());
    QVERIFY(QFile::remove(fixture.workspacePath()));
    if (!midway.isNull())
        PelkTest::writeFile(fixture.workspacePath(), midway);
    // The app notices (the watch, or a change notice that comes first).
    vm.reloadAfterExternalChange();
    QVERIFY(!vm.hasUnsavedChanges());
    QVERIFY2(!vm.toastIsError(), qPrintable(vm.toastMessageText()));

    // The tool's file is whole, and the lock let go.
    QVERIFY(AtomicFile::write(fixture.workspacePath(), theirBytes, 0600));
    held.release();
    // Read at the latest when the grace for a replacement ends.
    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::vanishedFileGraceMilliseconds));
    QCOMPARE(unsaved.count(), 0);
    QVERIFY2(!vm.toastIsError(), qPrintable(vm.toastMessageText()));
    QCOMPARE(taskWithID(vm.workspace(), edited)->title, QStringLiteral("Edited by the tool"));
    const TaskWorkspaceSnapshot stored = fixture.store().loadWorkspace(false);
    QCOMPARE(stored.tasks.size(), 30);
    QCOMPARE(taskWithID(stored, edited)->title, QStringLiteral("Edited by the tool"));
    QVERIFY(QDir(fixture.workspaceDirectory()).entryList({QStringLiteral("workspace.json.unreadable-*")}, QDir::Files).isEmpty());
}

// The start met a file this version could not read, so what the app holds
// are only the changes made since. When they cannot be saved at quit, the
// copy says so by its name and in every message, and the next start never
// invites moving it over the file, which holds more.
void StudioWritePathTest::recoveryCopyOverAnUnreadFileHoldsOnlyTheChanges_data()
{
    QTest::addColumn<bool>("denied");
    QTest::newRow("a newer version's file") << false;
    QTest::newRow("a file that may not be read") << true;
}

void StudioWritePathTest::recoveryCopyOverAnUnreadFileHoldsOnlyTheChanges()
{
    QFETCH(bool, denied);
    StudioFixture fixture({.createViewModel = false});
    if (!denied) {
        QByteArray newer = PelkTest::readFile(fixture.workspacePath());
        newer.replace("\"schemaVersion\": 1,", "\"schemaVersion\": 99,");
        QVERIFY(newer.contains("\"schemaVersion\": 99,"));
        PelkTest::writeFile(fixture.workspacePath(), newer);
    }
    const QByteArray original = PelkTest::readFile(fixture.workspacePath());
    QString copy;
    {
        std::optional<PelkTest::DeniedRead> deny;
        std::optional<PelkTest::DeniedRead::OnThisThread> asUser;
        if (denied) {
            deny.emplace(fixture.workspacePath());
            asUser.emplace();
        }
        TaskStudioViewModel &vm = fixture.createViewModel();
        QVERIFY(vm.workspace().tasks.isEmpty());
        QVERIFY(vm.quickAddTask(QStringLiteral("Only this"), TaskStatus::todo, false));
        vm.prepareForShutdown();
        copy = vm.recoveryFilePath();
    }
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), original);
    QCOMPARE(QFileInfo(copy).fileName(),
             QStringLiteral("workspace.json.recovered-changes-")
                 + fixture.timers().now().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    const auto kept = TaskWorkspaceSnapshot::decode(PelkTest::readFile(copy), PelkTest::demoNow());
    QVERIFY(kept);
    QCOMPARE(titles(*kept), QStringList{QStringLiteral("Only this")});
    // The log of the denied run was written as the other user, who may not
    // write the test's log folder: the newer file's run says it for both.
    if (!denied) {
        const QString log = fixture.logger().exportPlainText(50, PelkLogLevel::debug);
        QVERIFY2(log.contains(QStringLiteral("only the changes made since the app started were kept")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("never move the copy over it")), qPrintable(log));
    }

    TaskStudioViewModel &next = fixture.createViewModel();
    const QString told = next.storeNotice();
    QVERIFY2(told.contains(QStringLiteral("Only the changes made in an earlier session, not the whole workspace, are kept in ") + copy),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("never move it over workspace.json")), qPrintable(told));
}

// Changes a quit kept because the folder did not answer come back by the
// next start alone: put on top of the file as it is now (another program's
// edit made meanwhile stays), saved as that session's save would have, said
// once in the window's language, and the copy removed once the file holds
// them. Another workspace's copy is named and left.
void StudioWritePathTest::keptChangesArePutBackByTheNextStart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("told");
    QTest::newRow("en") << QStringLiteral("en")
                        << QStringLiteral("1 task captured, 1 completion and focus time on 1 task from before the last "
                                          "quit are back.");
    QTest::newRow("tr") << QStringLiteral("tr")
                        << QStringLiteral("Son çıkıştan önce yapılanlar geri geldi: 1 yeni görev, 1 görevin tamamlanması "
                                          "ve 1 görevin odak süresi.");
}

void StudioWritePathTest::keptChangesArePutBackByTheNextStart()
{
    QFETCH(QString, language);
    QFETCH(QString, told);
    StudioFixture fixture({.createViewModel = false, .language = *PelkLanguage::fromRaw(language)});
    const TaskWorkspaceSnapshot read = fixture.store().loadWorkspace(false);
    qsizetype open = -1;
    for (qsizetype i = 0; i < read.tasks.size() && open < 0; ++i)
        if (read.tasks[i].status != TaskStatus::done)
            open = i;
    QVERIFY(open >= 0 && open + 2 < read.tasks.size());
    const QUuid completed = read.tasks[open].id;
    const QUuid credited = read.tasks[open + 1].id;
    const QUuid editedElsewhere = read.tasks[open + 2].id;
    const double creditedBefore = read.tasks[open + 1].trackedFocusSeconds;

    KeptWorkspaceChanges::Changes changes;
    changes.workspacePath = fixture.workspacePath();
    changes.readFromFile = true;
    changes.base = read;
    changes.mine = read;
    PelkTaskItem typed = read.tasks[open];
    typed.id = QUuid::fromString(QStringLiteral("{0F0F0F0F-0000-4000-8000-000000000001}"));
    typed.title = QStringLiteral("Typed before the logout");
    typed.subtasks.clear();
    typed.blockedByTaskIDs.clear();
    changes.mine.tasks.prepend(typed);
    for (PelkTaskItem &task : changes.mine.tasks) {
        if (task.id == completed) {
            task.status = TaskStatus::done;
            task.completedAt = fixture.timers().now();
        } else if (task.id == credited) {
            task.trackedFocusSeconds += 300;
            task.completedPomodoros += 1;
        }
    }
    const QString copy =
        KeptCopies::keep(KeptCopies::workspaceChanges, fixture.timers().now().addSecs(-60), KeptWorkspaceChanges::encode(changes))
            .path;
    KeptWorkspaceChanges::Changes elsewhere = changes;
    elsewhere.workspacePath = fixture.home() + QStringLiteral("/another/workspace.json");
    const QString other =
        KeptCopies::keep(KeptCopies::workspaceChanges, fixture.timers().now().addSecs(-30), KeptWorkspaceChanges::encode(elsewhere))
            .path;
    QVERIFY(!copy.isEmpty() && !other.isEmpty());
    // Another program's edit while the app was not running.
    fixture.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) {
        for (PelkTaskItem &task : w.tasks)
            if (task.id == editedElsewhere)
                task.title = QStringLiteral("Edited by another program");
    });

    TaskStudioViewModel &vm = fixture.createViewModel();
    QCoreApplication::sendPostedEvents();
    const TaskWorkspaceSnapshot file = fixture.store().loadWorkspace(false);
    QCOMPARE(file.tasks.size(), read.tasks.size() + 1);
    bool sawTyped = false, sawEdit = false;
    for (const PelkTaskItem &task : file.tasks) {
        sawTyped = sawTyped || task.title == typed.title;
        sawEdit = sawEdit || (task.id == editedElsewhere && task.title == QStringLiteral("Edited by another program"));
        if (task.id == completed)
            QCOMPARE(task.status, TaskStatus::done);
        if (task.id == credited)
            QCOMPARE(task.trackedFocusSeconds, creditedBefore + 300);
    }
    QVERIFY(sawTyped && sawEdit);
    QVERIFY(file.settings == read.settings);
    QVERIFY(!vm.hasUnsavedChanges());
    QCOMPARE(vm.toastMessageText(), told);
    QVERIFY2(!QFile::exists(copy), qPrintable(copy));
    QVERIFY(QFile::exists(other));
    QVERIFY2(vm.storeNotice().contains(other), qPrintable(vm.storeNotice()));

    // Once only: the next start finds nothing of it to put back again.
    TaskStudioViewModel &next = fixture.createViewModel();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!next.toastMessage());
    QVERIFY(fixture.store().loadWorkspace(false).tasks == file.tasks);
}

void StudioWritePathTest::otherWritersFieldSurvivesOurEditOfTheSameTask_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"completes it", "moves its due date", "tags it", "writes its notes", "raises its priority",
                               "adds a subtask"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void StudioWritePathTest::otherWritersFieldSurvivesOurEditOfTheSameTask()
{
    QFETCH(QString, change);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QUuid id = openOneOffTask(vm.workspace());
    const QString ours = QStringLiteral("Renamed in the studio");
    renameWhileWritesAreRefused(fixture, id, ours);

    // Another writer changes another field of the same task before the
    // studio's next turn, and is told it succeeded.
    const QDateTime later = PelkTest::demoNow().addSecs(60);
    PelkTaskItem before = *taskWithID(fixture.store().loadWorkspace(false), id);
    otherWriter(fixture)->mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) {
        PelkTaskItem &t = *taskWithID(w, id);
        if (change == QStringLiteral("completes it")) {
            QVERIFY(SharedProductivityStore::completeTask(w, id, later, PelkTest::demoCalendar()).completed);
            return;
        }
        if (change == QStringLiteral("moves its due date"))
            t.dueDate = later.addDays(3);
        else if (change == QStringLiteral("tags it"))
            t.tags << QStringLiteral("from-elsewhere");
        else if (change == QStringLiteral("writes its notes"))
            t.notes = QStringLiteral("Notes written elsewhere");
        else if (change == QStringLiteral("raises its priority"))
            t.priority = t.priority == TaskPriority::urgent ? TaskPriority::low : TaskPriority::urgent;
        else
            t.subtasks.append(TaskSubtask(PelkTest::fixedId(900), QStringLiteral("Added elsewhere"), false, 10));
        t.updatedAt = later;
    });
    const PelkTaskItem theirs = *taskWithID(fixture.store().loadWorkspace(false), id);
    QVERIFY(theirs.title != ours);
    before.updatedAt = theirs.updatedAt;
    QVERIFY2(!(before == theirs), "the other writer changed a field");

    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!vm.hasUnsavedChanges());
    const TaskWorkspaceSnapshot stored = fixture.store().loadWorkspace(false);
    PelkTaskItem expected = theirs;
    expected.title = ours;
    expected.updatedAt = taskWithID(stored, id)->updatedAt;
    QCOMPARE(*taskWithID(stored, id), expected);
    QCOMPARE(*taskWithID(vm.workspace(), id), expected);
}

void StudioWritePathTest::commandLineCompletionSurvivesOurRenameOfTheTask()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QUuid id = openOneOffTask(vm.workspace());
    const QString ours = QStringLiteral("Renamed in the studio");
    renameWhileWritesAreRefused(fixture, id, ours);

    const PelkTest::ProcessResult done = PelkTest::runCli(
        {QStringLiteral("done"), id.toString(QUuid::WithoutBraces).toLower()},
        {QStringLiteral("HOME=") + fixture.home(), QStringLiteral("XDG_DATA_HOME=") + fixture.dataHome(),
         QStringLiteral("XDG_CONFIG_HOME=") + fixture.home() + QStringLiteral("/config"),
         QStringLiteral("XDG_CACHE_HOME=") + fixture.home() + QStringLiteral("/cache"), QStringLiteral("TZ=Europe/Istanbul")});
    QVERIFY2(done.exitCode == 0, done.err.constData());
    QVERIFY2(done.out.startsWith("Completed: "), done.out.constData());

    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!vm.hasUnsavedChanges());
    const PelkTaskItem stored = *taskWithID(fixture.store().loadWorkspace(false), id);
    QCOMPARE(stored.title, ours);
    QCOMPARE(stored.status, TaskStatus(TaskStatus::done));
    QVERIFY(stored.completedAt);
    QCOMPARE(*taskWithID(vm.workspace(), id), stored);
}

void StudioWritePathTest::undoOfOurEditKeepsTheirCompletion_data()
{
    QTest::addColumn<bool>("renames");
    QTest::newRow("renamed") << true;
    QTest::newRow("moved to another quadrant") << false;
}

void StudioWritePathTest::undoOfOurEditKeepsTheirCompletion()
{
    QFETCH(bool, renames);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QUuid id = openOneOffTask(vm.workspace());
    const PelkTaskItem was = *taskWithID(vm.workspace(), id);
    const QString title = QStringLiteral("Renamed in the studio");
    const EisenhowerQuadrant quadrant =
        was.quadrant == EisenhowerQuadrant::doNow ? EisenhowerQuadrant::eliminate : EisenhowerQuadrant::doNow;
    if (renames)
        QVERIFY(vm.mutateWorkspace(QStringLiteral("Rename"), QStringLiteral("Yeniden adlandır"),
                                   [&](TaskWorkspaceSnapshot &w) { taskWithID(w, id)->title = title; }));
    else
        vm.moveTaskToQuadrant(id, quadrant);
    QVERIFY(!vm.hasUnsavedChanges());

    QVERIFY(otherWriter(fixture)->markTaskCompleted(id, PelkTest::demoNow().addSecs(60), false).completed);
    vm.reloadAfterExternalChange();
    QVERIFY(taskWithID(vm.workspace(), id)->status.isCompleted());

    // Undo takes back our field only; redo puts it back, still completed.
    for (const bool forward : {false, true}) {
        forward ? vm.redo() : vm.undo();
        QVERIFY(!vm.hasUnsavedChanges());
        const PelkTaskItem stored = *taskWithID(fixture.store().loadWorkspace(false), id);
        if (renames)
            QCOMPARE(stored.title, forward ? title : was.title);
        else
            QCOMPARE(stored.quadrant, forward ? quadrant : was.quadrant);
        QCOMPARE(stored.status, TaskStatus(TaskStatus::done));
        QVERIFY(stored.completedAt);
        QCOMPARE(*taskWithID(vm.workspace(), id), stored);
    }
}

void StudioWritePathTest::unreadableFileIsNeverTheBaseOfTheNextMerge()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QUuid renamed = vm.workspace().tasks.at(1).id;
    const QUuid removed = vm.workspace().tasks.at(2).id;
    // Written once: the lock the next turn takes is there already.
    QVERIFY(rename(vm, QStringLiteral("Written before")));
    const QByteArray good = PelkTest::readFile(fixture.workspacePath());
    QVERIFY(QFile::exists(fixture.workspacePath() + QStringLiteral(".lock")));

    // Another writer half-way: the file is no JSON, and it cannot be moved
    // aside, so the turn that read it fails.
    PelkTest::writeOldFile(fixture.workspacePath(), good.left(good.size() / 2));
    {
        PelkTest::ReadOnlyFolder readOnly(fixture.home(), fixture.workspaceDirectory());
        QVERIFY(readOnly.refusesWrites());
        vm.updateTask(renamed, [](PelkTaskItem &t) { t.title = QStringLiteral("Renamed while unreadable"); });
        QVERIFY(vm.hasUnsavedChanges());
    }
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), good.left(good.size() / 2));

    // That writer finishes: the file as it was, less a task it removed and
    // with notes on the task we renamed.
    TaskWorkspaceSnapshot theirs = *TaskWorkspaceSnapshot::decode(good, PelkTest::demoNow());
    theirs.tasks.removeIf([&](const PelkTaskItem &t) { return t.id == removed; });
    taskWithID(theirs, renamed)->notes = QStringLiteral("Notes of the other writer");
    PelkTest::writeFile(fixture.workspacePath(), theirs.encode());

    fixture.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!vm.hasUnsavedChanges());
    const TaskWorkspaceSnapshot stored = fixture.store().loadWorkspace(false);
    QVERIFY(!taskWithID(stored, removed));
    QCOMPARE(taskWithID(stored, renamed)->title, QStringLiteral("Renamed while unreadable"));
    QCOMPARE(taskWithID(stored, renamed)->notes, QStringLiteral("Notes of the other writer"));
    QCOMPARE(stored.tasks.first().title, QStringLiteral("Written before"));
    QCOMPARE(titles(vm.workspace()), titles(stored));
}

void StudioWritePathTest::fileSystemWithoutModesIsLoggedOnce()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const auto modeWarnings = [&] {
        qsizetype n = 0;
        for (const PelkLogEntry &e : fixture.logger().recentEntries(100, PelkLogLevel::warn))
            n += e.message.contains(QStringLiteral("keeps no file modes")) ? 1 : 0;
        return n;
    };
    QVERIFY(rename(vm, QStringLiteral("Where modes are kept")));
    QCOMPARE(modeWarnings(), 0);

    PelkTest::fchmodError = ENOSYS;
    QVERIFY(rename(vm, QStringLiteral("On the stick")));
    QVERIFY(rename(vm, QStringLiteral("Still on the stick")));
    PelkTest::fchmodError = 0;
    QVERIFY(!vm.hasUnsavedChanges());
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.first().title, QStringLiteral("Still on the stick"));
    QCOMPARE(modeWarnings(), 1);
    const QList<PelkLogEntry> warnings = fixture.logger().recentEntries(100, PelkLogLevel::warn);
    QVERIFY(std::any_of(warnings.cbegin(), warnings.cend(), [&](const PelkLogEntry &e) {
        return e.message.startsWith(QStringLiteral("The file system of ") + fixture.workspacePath())
               && e.category == QStringLiteral("store");
    }));
}

QTEST_MAIN(StudioWritePathTest)
#include "tst_studio_write_path.moc"
