#include "services/SharedProductivityStore.h"

#include "TestSupport.h"
#include "time/IsoDate.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

namespace {

QString probe()
{
    return QStringLiteral(PELK_PROBE_DIR "/probe_workspace_store");
}

QDateTime at(const char *iso)
{
    return *IsoDate::parse(std::string_view(iso));
}

// A clock the test moves by hand.
struct FakeClock {
    QDateTime now = at("2026-12-14T09:00:00Z");
    SharedProductivityStore::Clock fn()
    {
        return [this] { return now; };
    }
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList unreadableCopies(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("workspace.json.unreadable-*")}, QDir::Files, QDir::Name);
}

std::optional<TaskWorkspaceSnapshot> decodeFile(const QString &path)
{
    return TaskWorkspaceSnapshot::decode(PelkTest::readFile(path), QDateTime::currentDateTimeUtc());
}

} // namespace

class WorkspaceStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFileWithoutSeedingWritesNothing();
    void seedingWritesStarterOnce();
    void undecodableFileReadsEmptyAndIsKeptBeforeOverwrite_data();
    void undecodableFileReadsEmptyAndIsKeptBeforeOverwrite();
    void mutationStampsAndAlwaysWrites();
    void saveStampsACopy();
    void givenFolderHoldsTheFileDirectly();
    void failedWriteIsReported();
    void reenteringTheStoreAbortsLoudly();
    void quickCaptureOperations();
    void completionUnblocksRecursAndMarksBlocks();
    void completingACompletedTaskDoesNothing();
    void subtaskToggleAndFocusSessions();
    void concurrentProcessesLoseNoCapture();
    void killedWriterNeverLeavesABrokenFile();
};

void WorkspaceStoreTest::missingFileWithoutSeedingWritesNothing()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    const TaskWorkspaceSnapshot ws = store.loadWorkspace(false);
    QCOMPARE(ws.schemaVersion, qint64(1));
    QVERIFY(ws.tasks.isEmpty() && ws.projects.isEmpty() && ws.timeBlocks.isEmpty());
    QCOMPARE(ws.settings.dailyCapacityMinutes, qint64(360));
    QCOMPARE(ws.updatedAt, clock.now);
    QVERIFY(!store.hasPersistedWorkspace());
    QVERIFY(!QFile::exists(store.workspacePath()));
}

void WorkspaceStoreTest::seedingWritesStarterOnce()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    const TaskWorkspaceSnapshot first = store.loadWorkspace(true);
    QVERIFY(!first.tasks.isEmpty());
    QVERIFY(store.hasPersistedWorkspace());
    clock.now = clock.now.addSecs(60);
    const TaskWorkspaceSnapshot second = store.loadWorkspace(true);
    QCOMPARE(second.tasks.size(), first.tasks.size());
    QCOMPARE(second.tasks.first().id, first.tasks.first().id);
    QCOMPARE(second, first);
}

void WorkspaceStoreTest::undecodableFileReadsEmptyAndIsKeptBeforeOverwrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("{\"tasks\": [");
    QTest::newRow("date not ISO") << QByteArray(R"({"updatedAt":"14/12/2026","tasks":[]})");
    QTest::newRow("status from a newer peer") << QByteArray(R"({"tasks":[{"title":"Keep me","status":"someday"}]})");
}

void WorkspaceStoreTest::undecodableFileReadsEmptyAndIsKeptBeforeOverwrite()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    QVERIFY(writeBytes(store.workspacePath(), bytes));

    // Reading treats it as missing and leaves it alone.
    QVERIFY(store.loadWorkspace(false).tasks.isEmpty());
    QCOMPARE(PelkTest::readFile(store.workspacePath()), bytes);
    QVERIFY(unreadableCopies(dir.path()).isEmpty());

    // The first write over it keeps the original byte for byte.
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 420; });
    const QStringList kept = unreadableCopies(dir.path());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first(), QStringLiteral("workspace.json.unreadable-20261214T090000Z"));
    QCOMPARE(PelkTest::readFile(dir.filePath(kept.first())), bytes);
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.keptUnreadableFile, std::optional<QString>(dir.filePath(kept.first())));
    QCOMPARE(decodeFile(store.workspacePath())->settings.dailyCapacityMinutes, qint64(420));

    // A readable file is overwritten normally: no further copies.
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QCOMPARE(unreadableCopies(dir.path()).size(), 1);
    QVERIFY(!store.lastWriteOutcome().keptUnreadableFile);

    // Seeding and saving keep an unreadable file too.
    QVERIFY(writeBytes(store.workspacePath(), bytes));
    clock.now = clock.now.addSecs(1);
    store.loadWorkspace(true);
    QCOMPARE(unreadableCopies(dir.path()).size(), 2);
    QVERIFY(writeBytes(store.workspacePath(), bytes));
    clock.now = clock.now.addSecs(1);
    store.saveWorkspace(TaskWorkspaceSnapshot::empty(clock.now), false);
    QCOMPARE(unreadableCopies(dir.path()).size(), 3);
}

void WorkspaceStoreTest::mutationStampsAndAlwaysWrites()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    // A mutation on a missing file creates it.
    const TaskWorkspaceSnapshot written = store.mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
        ws.updatedAt = at("2001-01-01T00:00:00Z"); // the stamp wins
    });
    QCOMPARE(written.updatedAt, clock.now);
    QCOMPARE(decodeFile(store.workspacePath())->updatedAt, clock.now);
    // A change that does nothing still rewrites with a new stamp.
    clock.now = clock.now.addSecs(90);
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QCOMPARE(decodeFile(store.workspacePath())->updatedAt, clock.now);
}

void WorkspaceStoreTest::saveStampsACopy()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    const TaskWorkspaceSnapshot mine = TaskWorkspaceSnapshot::empty(at("2020-05-05T05:05:05Z"));
    store.saveWorkspace(mine, false);
    QCOMPARE(mine.updatedAt, at("2020-05-05T05:05:05Z"));
    QCOMPARE(decodeFile(store.workspacePath())->updatedAt, clock.now);
    // The file is pretty-printed with sorted keys, as other readers expect.
    const QByteArray bytes = PelkTest::readFile(store.workspacePath());
    QVERIFY(bytes.startsWith("{\n  \""));
    QVERIFY(bytes.indexOf("\"projects\"") < bytes.indexOf("\"schemaVersion\""));
}

void WorkspaceStoreTest::givenFolderHoldsTheFileDirectly()
{
    QTemporaryDir dir;
    SharedProductivityStore store(dir.filePath("nested/folder"));
    QCOMPARE(store.workspacePath(), dir.filePath("nested/folder/workspace.json"));
    QVERIFY(QFileInfo(dir.filePath("nested/folder")).isDir());
    QVERIFY(SharedProductivityStore::standardDirectory().endsWith("/QuespoOn/SharedProductivity"));
}

void WorkspaceStoreTest::failedWriteIsReported()
{
    QTemporaryDir dir;
    SharedProductivityStore store(dir.filePath("ro"));
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QVERIFY(store.lastWriteOutcome().ok);
    QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(dir.filePath("ro")).isWritable() || ::geteuid() == 0) {
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("running as root: folder permissions are not enforced");
    }
    const auto before = PelkTest::readFile(store.workspacePath());
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 480; });
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(PelkTest::readFile(store.workspacePath()), before);
}

void WorkspaceStoreTest::reenteringTheStoreAbortsLoudly()
{
    QTemporaryDir dir;
    QProcess p;
    p.start(probe(), {QStringLiteral("reenter"), dir.path()});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QVERIFY(p.readAllStandardError().contains("called the store again"));
}

QTEST_GUILESS_MAIN(WorkspaceStoreTest)
#include "tst_workspace_store.moc"
