#include "services/PelkDistributedNotification.h"
#include "services/SharedProductivityStore.h"

#include "TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace {
QString probe()
{
    return QStringLiteral(PELK_PROBE_DIR "/probe_workspace_store");
}
} // namespace

class WorkspaceStoreBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anotherProcessSeesTheChangeWithTheWritersPid();
    void ownNotificationsAreIgnored();
    void failedWritesPostNothing();
};

void WorkspaceStoreBusTest::anotherProcessSeesTheChangeWithTheWritersPid()
{
    QTemporaryDir dir;
    // Listen for the raw signal to see the pid it carries.
    QStringList objects;
    PelkDistributedNotification raw(SharedProductivityStore::workspaceDidChangeNotification,
                                    [&](const std::optional<QString> &object) { objects << object.value_or("<none>"); });
    if (!raw.isObserving())
        QSKIP("no session bus");
    // A second process observing; it must report a change we make here.
    QProcess observer;
    observer.start(probe(), {QStringLiteral("observe"), dir.path(), QStringLiteral("4000")});
    QVERIFY(observer.waitForReadyRead(10000));
    QCOMPARE(observer.readLine().trimmed(), QByteArray("ready"));

    SharedProductivityStore store(dir.path());
    store.mutateWorkspace(false, true, [](TaskWorkspaceSnapshot &) {});
    QTRY_VERIFY_WITH_TIMEOUT(objects.contains(QString::number(::getpid())), PelkTest::stateWaitMs);
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += observer.readAllStandardOutput()).contains("changed"), PelkTest::stateWaitMs);
    observer.kill();
    observer.waitForFinished();

    // And a writer in another process is announced with its own pid.
    QProcess writer;
    writer.start(probe(), {QStringLiteral("post"), dir.path()});
    QVERIFY(writer.waitForFinished(10000));
    const QString writerPid = QString::fromUtf8(writer.readAllStandardOutput().trimmed());
    QTRY_VERIFY_WITH_TIMEOUT(objects.contains(writerPid), PelkTest::stateWaitMs);
}

void WorkspaceStoreBusTest::ownNotificationsAreIgnored()
{
    QTemporaryDir dir;
    SharedProductivityStore store(dir.path());
    int calls = 0;
    auto token = store.observeExternalChanges([&] { ++calls; });
    if (!token->isObserving())
        QSKIP("no session bus");
    store.mutateWorkspace(false, true, [](TaskWorkspaceSnapshot &) {});
    // Another process's pid, and no object at all, both reach the handler.
    // They go out on the same connection after the store's own, so once
    // both are in, the own one has come too: it must have been ignored.
    PelkDistributedNotification::post(SharedProductivityStore::workspaceDidChangeNotification, QStringLiteral("1"));
    PelkDistributedNotification::post(SharedProductivityStore::workspaceDidChangeNotification, std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(calls >= 2, PelkTest::stateWaitMs);
    QCOMPARE(calls, 2);
}

void WorkspaceStoreBusTest::failedWritesPostNothing()
{
    QTemporaryDir dir;
    SharedProductivityStore store(dir.filePath("folder"));
    int seen = 0;
    PelkDistributedNotification raw(SharedProductivityStore::workspaceDidChangeNotification,
                                    [&](const std::optional<QString> &) { ++seen; });
    if (!raw.isObserving())
        QSKIP("no session bus");
    // A plain file where the folder should be: the write fails even as root.
    QVERIFY(QDir(dir.filePath("folder")).removeRecursively());
    PelkTest::writeFile(dir.filePath("folder"), "x");
    store.mutateWorkspace(false, true, [](TaskWorkspaceSnapshot &) {});
    QVERIFY(!store.lastWriteOutcome().ok);
    // A notification sent after it comes after anything the write sent.
    PelkDistributedNotification::post(SharedProductivityStore::workspaceDidChangeNotification, QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(seen >= 1, PelkTest::stateWaitMs);
    QCOMPARE(seen, 1);
}

QTEST_GUILESS_MAIN(WorkspaceStoreBusTest)
#include "tst_workspace_store_dbus.moc"
