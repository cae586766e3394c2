// Another process changes the workspace: the real command-line tool adds a
// task over the session bus and the view model reloads once, republishes,
// and keeps its undo history; its own writes never reload it.
#include "StudioFixture.h"

#include "services/PelkDistributedNotification.h"

#include <QSignalSpy>
#include <QtTest>

using PelkTest::StudioFixture;

class StudioReloadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLineAddReloadsOnce();
};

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
