// Every change through the store, with bounded undo and redo, the one toast,
// and failed writes that are reported instead of celebrated.
#include "StudioFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using PelkTest::StudioFixture;

namespace {

// A labelled change that renames the first task to `title`.
bool rename(TaskStudioViewModel &vm, const QString &title, bool labelled = true)
{
    const auto en = labelled ? std::optional<QString>(QStringLiteral("Rename to ") + title) : std::nullopt;
    const auto tr = labelled ? std::optional<QString>(title + QStringLiteral(" olarak adlandır")) : std::nullopt;
    return vm.mutateWorkspace(en, tr, [&](TaskWorkspaceSnapshot &w) { w.tasks.first().title = title; });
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
    // restores the snapshot saved before the undo, without the subtask.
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
    QCOMPARE(vm.workspace().tasks.first().subtasks.size(), subtasks - 1);
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.first().subtasks.size(), subtasks - 1);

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

QTEST_MAIN(StudioWritePathTest)
#include "tst_studio_write_path.moc"
