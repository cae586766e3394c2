// Another process changes the workspace: the real command-line tool adds a
// task over the session bus and the view model reloads once, republishes,
// and keeps its undo history; its own writes never reload it. Another
// program that says nothing on the bus is heard through the file watch: a
// copy renamed over the file, the file written in place, a burst of writes
// (read once, or heard write by write and read far fewer times), with the
// store on the test's thread and on its own; the app's own write, heard
// too, is never loaded back.
#include "StudioFixture.h"

#include "services/PelkDistributedNotification.h"
#include "support/WorkspaceFileWatch.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

using PelkTest::StudioFixture;

class StudioReloadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLineAddReloadsOnce();
    void silentWriteIsShown_data();
    void silentWriteIsShown();
};

namespace {

// The workspace file as another program leaves it: `workspace` encoded and
// renamed over the file, or written into it in place.
void writeAsAnotherProgram(const QString &path, const TaskWorkspaceSnapshot &workspace, bool inPlace)
{
    const QByteArray bytes = workspace.encode();
    const QString target = inPlace ? path : path + QStringLiteral(".sync-tmp");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    if (!inPlace)
        QCOMPARE(std::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
}

} // namespace

void StudioReloadTest::silentWriteIsShown_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("storeThread");
    // A turn of the event loop after each write: the watch hears each one
    // apart, and only its settling makes the burst one read.
    QTest::addColumn<bool>("turnsBetween");
    QTest::newRow("a copy renamed over it") << false << 1 << false << false;
    QTest::newRow("written in place") << true << 1 << false << false;
    QTest::newRow("a burst of 20 in place") << true << 20 << false << false;
    QTest::newRow("a burst of 20 in place, heard one by one") << true << 20 << false << true;
    QTest::newRow("renamed over it, store on its thread") << false << 1 << true << false;
    QTest::newRow("a burst of 20 renames, store on its thread") << false << 20 << true << false;
}

void StudioReloadTest::silentWriteIsShown()
{
    QFETCH(bool, inPlace);
    QFETCH(int, writes);
    QFETCH(bool, storeThread);
    QFETCH(bool, turnsBetween);
    StudioFixture fixture({.storeOnCallerThread = !storeThread});
    TaskStudioViewModel &vm = fixture.viewModel();
    const auto idle = [&] { return !vm.storeBusy(); };
    QTRY_VERIFY_WITH_TIMEOUT(idle(), PelkTest::stateWaitMs);
    // A change of the app's own, written: the other program's file holds it.
    const quint64 loadsBefore = fixture.store().loadCount();
    vm.updateTask(PelkTest::demoTaskID(2), [](PelkTaskItem &t) { t.title = QStringLiteral("Typed in the app"); });
    QTRY_VERIFY_WITH_TIMEOUT(idle() && !vm.hasUnsavedChanges(), PelkTest::stateWaitMs);
    // The watch hears that write too, and tells it once settled: the app
    // knows it by what the file holds and never loads it back.
    QTest::qWait(WorkspaceFileWatch::burstMilliseconds + WorkspaceFileWatch::settleMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(idle(), PelkTest::stateWaitMs);
    QCOMPARE(fixture.store().loadCount(), loadsBefore);
    const TaskWorkspaceSnapshot written = SharedProductivityStore(fixture.workspaceDirectory()).loadWorkspace(false);
    QSignalSpy shown(&vm, &TaskStudioViewModel::workspaceChanged);

    TaskWorkspaceSnapshot theirs = written;
    for (int i = 1; i <= writes; ++i) {
        theirs.tasks[0].title = QStringLiteral("Edit %1 by another program").arg(i);
        writeAsAnotherProgram(fixture.workspacePath(), theirs, inPlace);
        if (turnsBetween)
            QCoreApplication::processEvents();
    }
    const QString last = theirs.tasks[0].title;
    QTRY_COMPARE_WITH_TIMEOUT(vm.workspace().tasks[0].title, last, PelkTest::stateWaitMs);
    // Read once when nothing ran between the writes; heard one by one,
    // the burst is still read far fewer times than it was written (a busy
    // machine may part it once or twice).
    if (turnsBetween)
        QVERIFY2(shown.count() <= writes / 4, qPrintable(QString::number(shown.count())));
    else
        QCOMPARE(shown.count(), 1);
    QCOMPARE(vm.workspace().tasks[1].title, QStringLiteral("Typed in the app"));
    QVERIFY(!vm.hasUnsavedChanges());
    // What the app shows is what the file holds, and the app wrote nothing for it.
    QCOMPARE(SharedProductivityStore(fixture.workspaceDirectory()).loadWorkspace(false), vm.workspace());
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), theirs.encode());
}

void StudioReloadTest::commandLineAddReloadsOnce()
{
    {
        PelkDistributedNotification probe(QStringLiteral("com.quespoon.nothing"), [](const std::optional<QString> &) {});
        if (!probe.isObserving())
            QSKIP("no session bus");
    }
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QVERIFY(vm.mutateWorkspace(QStringLiteral("Delete task"), QStringLiteral("Görevi sil"),
                               [](TaskWorkspaceSnapshot &w) { w.tasks.removeLast(); }));
    vm.undo();
    QVERIFY(vm.canRedo() && !vm.canUndo());

    QSignalSpy reloads(&vm, &TaskStudioViewModel::workspaceChanged);
    // Our own writes are announced too, but never come back as a reload.
    QVERIFY(vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &) {}));
    QCOMPARE(reloads.count(), 1);
    QTest::qWait(300);
    QCOMPARE(reloads.count(), 1);
    reloads.clear();
    QFile::remove(fixture.liveStatusPath());

    const PelkTest::ProcessResult added = PelkTest::runCli(
        {QStringLiteral("add"), QStringLiteral("Call the accountant #Personal !2")},
        {QStringLiteral("HOME=") + fixture.home(), QStringLiteral("XDG_DATA_HOME=") + fixture.dataHome(),
         QStringLiteral("XDG_CONFIG_HOME=") + fixture.home() + QStringLiteral("/config"),
         QStringLiteral("XDG_CACHE_HOME=") + fixture.home() + QStringLiteral("/cache"), QStringLiteral("TZ=Europe/Istanbul")});
    QVERIFY2(added.exitCode == 0, added.err.constData());

    QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 1, PelkTest::stateWaitMs);
    QTest::qWait(300);
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(vm.workspace().tasks.size(), 31);
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Call the accountant"));
    QVERIFY(QFile::exists(fixture.liveStatusPath()));
    QVERIFY(vm.canRedo() && !vm.canUndo());
    // The new task counts in the lists at once.
    QCOMPARE(vm.countForLens(TaskSmartLens::allActive), 29);
}

QTEST_MAIN(StudioReloadTest)
#include "tst_studio_reload_dbus.moc"
