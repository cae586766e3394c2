#include "services/SharedProductivityStore.h"
#include "services/WorkspaceStoredForm.h"
#include "models/RecordJson.h"
#include "services/WorkspaceStreamReader.h"

#include "AnalyticsTestData.h"
#include "AnotherWriter.h"
#include "InPlaceWriter.h"
#include "InjectedFileModes.h"
#include "TaskBuilder.h"
#include "TestSupport.h"
#include "util/AtomicFile.h"
#include "util/FolderCallBound.h"
#include "util/CoreFormat.h"
#include "time/IsoDate.h"
#include "WorkspaceFailureText.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WorkspaceFileState)

// Open and read errors on the workspace file, injected under the store: the
// kernel gives EMFILE or ESTALE only to a whole process or a network mount.
// Only a path ending in "/workspace.json" is touched, and only while armed.
namespace injected {
std::atomic<int> openError{0};
std::atomic<int> readError{0};
std::atomic<int> failingFd{-1};

bool isWorkspace(const char *path)
{
    const size_t n = std::strlen(path);
    constexpr std::string_view kName = "/workspace.json";
    return n >= kName.size() && std::string_view(path + n - kName.size()) == kName;
}
} // namespace injected

extern "C" int open(const char *path, int flags, ...)
{
    using Open = int (*)(const char *, int, ...);
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const bool workspace = injected::isWorkspace(path);
    if (workspace && injected::openError) {
        errno = injected::openError;
        return -1;
    }
    const int fd = real(path, flags, mode);
    if (workspace && fd >= 0 && injected::readError)
        injected::failingFd = fd;
    return fd;
}

extern "C" int close(int fd)
{
    using Close = int (*)(int);
    static const Close real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
    int expected = fd;
    injected::failingFd.compare_exchange_strong(expected, -1);
    return real(fd);
}

extern "C" ssize_t read(int fd, void *buffer, size_t size)
{
    using Read = ssize_t (*)(int, void *, size_t);
    static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    if (fd >= 0 && fd == injected::failingFd && injected::readError) {
        errno = injected::readError;
        return -1;
    }
    return real(fd, buffer, size);
}

// The store's placing of a new workspace file, watched from the test:
// `beforePlacing` runs once, just before a temporary file is put at the
// workspace's place (another writer acting at that moment), and
// `placingErrors` makes the no-replace rename and the hard link fail as a
// file system without them would.
namespace injected {
std::function<void()> beforePlacing;
std::atomic<int> renameat2Error{0};
std::atomic<int> linkError{0};

void placing(const char *from)
{
    if (beforePlacing && std::strstr(from, ".tmp-"))
        std::exchange(beforePlacing, nullptr)();
}
} // namespace injected

extern "C" int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    using Rename = int (*)(int, const char *, int, const char *, unsigned int);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat2"));
    injected::placing(from);
    if (injected::renameat2Error) {
        errno = injected::renameat2Error;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    injected::placing(from);
    return real(from, to);
}

extern "C" int link(const char *from, const char *to)
{
    using Link = int (*)(const char *, const char *);
    static const Link real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
    if (injected::linkError) {
        errno = injected::linkError;
        return -1;
    }
    return real(from, to);
}

// How often the store has looked at the workspace file (lstat), to tell
// that a turn has waited on it a while without deciding.
namespace injected {
std::atomic<int> workspaceLooks{0};
} // namespace injected

extern "C" int lstat(const char *path, struct stat *st)
{
    using Lstat = int (*)(const char *, struct stat *);
    static const Lstat real = reinterpret_cast<Lstat>(::dlsym(RTLD_NEXT, "lstat"));
    if (injected::isWorkspace(path))
        ++injected::workspaceLooks;
    return real(path, st);
}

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

Calendar istanbul()
{
    return Calendar(PelkTest::zone("Europe/Istanbul"));
}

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

// Another program's workspace of `count` tasks, ids fixedId(1...).
QByteArray othersWorkspace(int count)
{
    QList<PelkTaskItem> tasks;
    for (int i = 1; i <= count; ++i)
        tasks.append(PelkTest::TaskBuilder(i, QStringLiteral("Their task %1").arg(i)).build());
    return PelkTest::makeWorkspace({}, std::move(tasks)).encode();
}

} // namespace

class WorkspaceStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFileWithoutSeedingWritesNothing();
    void readingDoesNotDependOnWhereTheTextEnds_data();
    void readingDoesNotDependOnWhereTheTextEnds();
    void byteOrderMarkIsReadPastAndNotWrittenBack();
    void seedingWritesStarterOnce();
    void undecodableFileReadsEmptyAndIsKeptBeforeOverwrite_data();
    void undecodableFileReadsEmptyAndIsKeptBeforeOverwrite();
    void fileRewrittenInPlaceIsWaitedFor_data();
    void fileRewrittenInPlaceIsWaitedFor();
    void fileUnsettledAtTheDeadlineIsLeftAsItIs_data();
    void fileUnsettledAtTheDeadlineIsLeftAsItIs();
    void fileSystemWithoutModesIsWrittenAllTheSame_data();
    void fileSystemWithoutModesIsWrittenAllTheSame();
    void fileFromANewerVersionIsNeverReplaced_data();
    void fileFromANewerVersionIsNeverReplaced();
    void unknownMembersAreWrittenBackByteForByte();
    void writerWaitsForTheLockAndGivesUpCleanly();
    void unusableLockFileRefusesTheWrite_data();
    void unusableLockFileRefusesTheWrite();
    void anotherWritersFileAtThePlaceIsNeverWrittenOver_data();
    void anotherWritersFileAtThePlaceIsNeverWrittenOver();
    void noReplacePlacingFallsBackOnlyWhereNoneIsOffered_data();
    void noReplacePlacingFallsBackOnlyWhereNoneIsOffered();
    void staleTemporaryFilesAreRemoved();
    void fileMadeWhileATurnFoundNoneIsReadNotWrittenOver_data();
    void fileMadeWhileATurnFoundNoneIsReadNotWrittenOver();
    void projectNamesFoldTurkishI();
    void mutationStampsAndAlwaysWrites();
    void conditionalChangeWritesOnlyWhenAsked();
    void saveStampsACopy();
    void givenFolderHoldsTheFileDirectly();
    void failedWriteIsReported();
    void failedWriteAfterMovingAsideNamesTheCopy();
    void readErrorsAreNeverTakenForDamage_data();
    void readErrorsAreNeverTakenForDamage();
    void damagedTextCostsOnlyItselfAndIsKept_data();
    void damagedTextCostsOnlyItselfAndIsKept();
    void damagedValueIsNamedAndKeptOnce_data();
    void damagedValueIsNamedAndKeptOnce();
    void damagedMemberNameIsWarned();
    void retriedWriteKeepsOneCopyOfTheSameDamage();
    void valuesTheParserCannotHoldAreKeptAsText_data();
    void valuesTheParserCannotHoldAreKeptAsText();
    void unknownValuesKeepTheirBytes_data();
    void unknownValuesKeepTheirBytes();
    void unencodableWorkspaceLeavesTheFileAsItWas_data();
    void unencodableWorkspaceLeavesTheFileAsItWas();
    void partialReadAgreesWithTheWholeRead_data();
    void partialReadAgreesWithTheWholeRead();
    void keptDocumentGivesWayToAnyOtherBytes_data();
    void keptDocumentGivesWayToAnyOtherBytes();
    void keptDocumentIsTheCallersCopyWhenEqual();
    void storedFormIsTakenOnlyWhereItsLabelHolds_data();
    void storedFormIsTakenOnlyWhereItsLabelHolds();
    void completedTasksArePassedOverOnlyWhereTheLabelHolds_data();
    void completedTasksArePassedOverOnlyWhereTheLabelHolds();
    void writingFromCarriedTasksGivesTheWholeEncoding_data();
    void writingFromCarriedTasksGivesTheWholeEncoding();
    void reenteringTheStoreAbortsLoudly();
    void quickCaptureOperations();
    void completionUnblocksRecursAndMarksBlocks();
    void completingACompletedTaskDoesNothing();
    void subtaskToggleAndFocusSessions();
    void concurrentProcessesLoseNoCapture();
    void killedWriterNeverLeavesABrokenFile();
    void noCallIsBegunPastAQuitsBound();
};

void WorkspaceStoreTest::readingDoesNotDependOnWhereTheTextEnds_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray task = R"({"id":"A0000000-0000-4000-8000-000000000001","title":"T","estimatedMinutes":45})";
    QTest::newRow("compact, no final newline") << R"({"tasks":[)" + task + "]}";
    QTest::newRow("a whole number of 64-byte blocks")
        << R"({"tasks":[)" + task + "]" + QByteArray(64 - (task.size() + 12) % 64, ' ') + "}";
    QTest::newRow("trailing spaces and newlines") << R"({"tasks":[)" + task + "]}" + QByteArray(200, ' ') + "\n\n";
    QTest::newRow("cut inside a number") << QByteArray(R"({"tasks":[{"estimatedMinutes":4)");
    QTest::newRow("cut inside a string") << QByteArray(R"({"tasks":[{"title":"Ha)");
}

// The store parses the text where it was read, reading past its end into the
// spare bytes the read leaves: what the file ends with changes nothing.
void WorkspaceStoreTest::readingDoesNotDependOnWhereTheTextEnds()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    PelkTest::writeOldFile(store.workspacePath(), text);
    const std::optional<QByteArray> read = AtomicFile::read(store.workspacePath(), 64);
    QVERIFY(read);
    QCOMPARE(*read, text);
    QCOMPARE(QByteArray(read->constData() + read->size(), 64), QByteArray(64, '\0'));
    const std::optional<TaskWorkspaceSnapshot> decoded = TaskWorkspaceSnapshot::decode(text, clock.now);
    const TaskWorkspaceSnapshot loaded = store.loadWorkspace(false);
    QCOMPARE(store.lastReadState(), decoded ? WorkspaceFileState::readable : WorkspaceFileState::notJson);
    if (decoded) {
        QCOMPARE(loaded.tasks.size(), qsizetype(1));
        QCOMPARE(loaded.encode(), decoded->encode());
    }
}

// An editor's UTF-8 byte-order mark before the JSON: the app's store (one
// that keeps what it wrote) reads the file as the JSON, whole and in part,
// and its next write leaves the mark out.
void WorkspaceStoreTest::byteOrderMarkIsReadPastAndNotWrittenBack()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    store.setKeepsWrittenDocument(true);
    const TaskWorkspaceSnapshot saved = PelkTest::makeWorkspace(
        {}, {PelkTest::TaskBuilder(1, QStringLiteral("First")), PelkTest::TaskBuilder(2, QStringLiteral("Second"))});
    PelkTest::writeOldFile(store.workspacePath(), QByteArray("\xEF\xBB\xBF") + saved.encode());
    QCOMPARE(store.loadWorkspace(false).tasks.size(), qsizetype(2));
    QCOMPARE(store.lastReadState(), WorkspaceFileState::readable);
    QCOMPARE(store.loadWorkspaceKeeping([](const PelkTaskItem &) { return true; }).tasks.size(), qsizetype(2));
    QCOMPARE(store.lastReadState(), WorkspaceFileState::readable);
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        ws.tasks.append(PelkTest::TaskBuilder(3, QStringLiteral("Third")).build());
    });
    QVERIFY(store.lastWriteOutcome().ok);
    QVERIFY(!store.lastWriteOutcome().keptUnreadableFile);
    const QByteArray written = PelkTest::readFile(store.workspacePath());
    QVERIFY(written.startsWith('{'));
    QCOMPARE(TaskWorkspaceSnapshot::decode(written, clock.now)->tasks.size(), qsizetype(3));
    QVERIFY(store.unreadableCopies().isEmpty());
}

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
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
}

void WorkspaceStoreTest::undecodableFileReadsEmptyAndIsKeptBeforeOverwrite()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    PelkTest::writeOldFile(store.workspacePath(), bytes);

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
    PelkTest::writeOldFile(store.workspacePath(), bytes);
    clock.now = clock.now.addSecs(1);
    store.loadWorkspace(true);
    QCOMPARE(unreadableCopies(dir.path()).size(), 2);
    PelkTest::writeOldFile(store.workspacePath(), bytes);
    clock.now = clock.now.addSecs(1);
    store.saveWorkspace(TaskWorkspaceSnapshot::empty(clock.now), false);
    QCOMPARE(unreadableCopies(dir.path()).size(), 3);
}

// Another program rewrites the file in place without the lock: it cuts the
// file short, pauses, then writes its whole text again. A turn that finds it
// cut short waits for it, and never takes it for damage.
void WorkspaceStoreTest::fileRewrittenInPlaceIsWaitedFor_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("capture") << QStringLiteral("capture");
    QTest::newRow("complete") << QStringLiteral("complete");
    QTest::newRow("load") << QStringLiteral("load");
    QTest::newRow("list") << QStringLiteral("list");
}

void WorkspaceStoreTest::fileRewrittenInPlaceIsWaitedFor()
{
    QFETCH(QString, operation);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    // However slow the machine, the cut file does not settle before the
    // test has the other program write the rest.
    store.setChangingFileWait({std::chrono::hours(1), std::chrono::milliseconds(PelkTest::stateWaitMs)});
    const QByteArray theirs = othersWorkspace(30);
    QVERIFY(writeBytes(store.workspacePath(), theirs));
    PelkTest::InPlaceWriter writer(store.workspacePath());
    QVERIFY(writer.cut());

    qsizetype tasksSeen = -1;
    bool changed = false;
    std::atomic<bool> ended = false;
    injected::workspaceLooks = 0;
    std::thread turn([&] {
        if (operation == u"capture") {
            changed = store.quickCapture(QStringLiteral("Captured"), TaskStatus::todo, clock.now, false).has_value();
        } else if (operation == u"complete") {
            changed = store.changeWorkspaceIf(false, [&](TaskWorkspaceSnapshot &ws) {
                tasksSeen = ws.tasks.size();
                return SharedProductivityStore::completeTask(ws, PelkTest::fixedId(7), clock.now, istanbul()).completed.has_value();
            }, SharedProductivityStore::TasksShown::open);
        } else if (operation == u"load") {
            tasksSeen = store.loadWorkspace(false).tasks.size();
        } else {
            tasksSeen = store.loadWorkspaceKeeping([](const PelkTaskItem &) { return true; }).tasks.size();
        }
        ended = true;
    });
    // The turn has found the file cut short and looked at it again and
    // again, as long as the other program pauses; then that one writes.
    const bool waiting = QTest::qWaitFor([&] {
        return ended || (store.lastReadState() == WorkspaceFileState::notJson && injected::workspaceLooks >= 100);
    }, PelkTest::stateWaitMs);
    const bool written = writer.write(theirs);
    writer.close();
    turn.join();
    QVERIFY(waiting);
    QVERIFY(written);

    QVERIFY(unreadableCopies(dir.path()).isEmpty());
    QCOMPARE(store.lastReadState(), WorkspaceFileState::readable);
    const std::optional<TaskWorkspaceSnapshot> file = decodeFile(store.workspacePath());
    QVERIFY(file);
    if (operation == u"capture" || operation == u"complete") {
        QVERIFY(changed);
        QVERIFY(store.lastWriteOutcome().ok);
    }
    QCOMPARE(file->tasks.size(), operation == u"capture" ? 31 : 30);
    if (operation == u"capture")
        QCOMPARE(file->tasks.first().title, QStringLiteral("Captured"));
    else
        QCOMPARE(tasksSeen, qsizetype(30));
    if (operation == u"complete")
        QVERIFY(std::any_of(file->tasks.cbegin(), file->tasks.cend(), [](const PelkTaskItem &t) {
            return t.id == PelkTest::fixedId(7) && t.status.isCompleted();
        }));
    else if (operation != u"capture")
        QCOMPARE(PelkTest::readFile(store.workspacePath()), theirs);
}

// A file that is not JSON and has not held still past the settle time when
// the turn's wait ends is another program's, still at work: nothing is
// moved aside or written, and the read says why. One that has lain so
// since long ago is damaged, however short the wait.
void WorkspaceStoreTest::fileUnsettledAtTheDeadlineIsLeftAsItIs_data()
{
    QTest::addColumn<bool>("longAgo");
    QTest::addColumn<int>("deadlineMs");
    QTest::newRow("cut just now, a short wait") << false << 100;
    QTest::newRow("cut just now, no wait") << false << 0;
    QTest::newRow("cut long ago, no wait") << true << 0;
}

void WorkspaceStoreTest::fileUnsettledAtTheDeadlineIsLeftAsItIs()
{
    QFETCH(bool, longAgo);
    QFETCH(int, deadlineMs);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    const std::chrono::milliseconds deadline(deadlineMs);
    store.setChangingFileWait({std::chrono::hours(1), deadline});
    const QByteArray theirs = othersWorkspace(30);
    PelkTest::InPlaceWriter writer(store.workspacePath());
    if (longAgo) {
        PelkTest::writeOldFile(store.workspacePath(), "{\"tasks\": [");
    } else {
        QVERIFY(writer.cut());
        QVERIFY(writer.write("{\"tasks\": ["));
    }

    const std::optional<PelkTaskItem> captured =
        store.quickCapture(QStringLiteral("Captured"), TaskStatus::todo, clock.now, false);
    QVERIFY(captured);
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    if (longAgo) {
        QVERIFY(outcome.ok);
        QCOMPARE(unreadableCopies(dir.path()).size(), 1);
        QCOMPARE(PelkTest::readFile(dir.filePath(unreadableCopies(dir.path()).first())), QByteArray("{\"tasks\": ["));
        return;
    }
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.failure.kind, WorkspaceFailure::Kind::fileChanging);
    QCOMPARE(outcome.failure.path, store.workspacePath());
    QCOMPARE(outcome.failure.waited, deadline);
    QVERIFY(!outcome.keptUnreadableFile);
    QCOMPARE(store.lastReadState(), WorkspaceFileState::cannotOpen);
    QCOMPARE(store.lastCannotRead(), std::optional<WorkspaceFailure>(outcome.failure));
    QCOMPARE(PelkTest::readFile(store.workspacePath()), QByteArray("{\"tasks\": ["));
    // A read says so too, and takes nothing from the file.
    QVERIFY(store.loadWorkspace(false).tasks.isEmpty());
    QCOMPARE(store.lastReadFailure().kind, WorkspaceFailure::Kind::fileChanging);
    QVERIFY(unreadableCopies(dir.path()).isEmpty());

    // Once the other program is done, the next turn finds its work whole.
    QVERIFY(writer.cut());
    QVERIFY(writer.write(theirs));
    writer.close();
    QVERIFY(store.quickCapture(QStringLiteral("Captured"), TaskStatus::todo, clock.now, false));
    QVERIFY(store.lastWriteOutcome().ok);
    QCOMPARE(decodeFile(store.workspacePath())->tasks.size(), 31);
    QVERIFY(unreadableCopies(dir.path()).isEmpty());
}

void WorkspaceStoreTest::fileSystemWithoutModesIsWrittenAllTheSame_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("written");
    QTest::newRow("no call for modes") << int(ENOSYS) << true;
    QTest::newRow("a mode it cannot keep") << int(EPERM) << true;
    QTest::newRow("modes not offered") << int(EOPNOTSUPP) << true;
    // Not a file system without modes: the write fails as any would.
    QTest::newRow("an I/O error") << int(EIO) << false;
}

void WorkspaceStoreTest::fileSystemWithoutModesIsWrittenAllTheSame()
{
    QFETCH(int, error);
    QFETCH(bool, written);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    QVERIFY(store.quickCapture(QStringLiteral("Before"), TaskStatus::todo, clock.now, false));
    const QByteArray before = PelkTest::readFile(store.workspacePath());

    PelkTest::fchmodError = error;
    store.quickCapture(QStringLiteral("On the stick"), TaskStatus::todo, clock.now, false);
    PelkTest::fchmodError = 0;
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QCOMPARE(outcome.ok, written);
    if (!written) {
        QCOMPARE(outcome.failure.kind, WorkspaceFailure::Kind::writeFailed);
        QCOMPARE(outcome.failure.step, QStringLiteral("set permissions"));
        QCOMPARE(outcome.failure.error, error);
        QCOMPARE(PelkTest::readFile(store.workspacePath()), before);
        return;
    }
    QCOMPARE(outcome.modeNotKept, error);
    QCOMPARE(decodeFile(store.workspacePath())->tasks.size(), 2);
    // A file system that keeps modes says nothing of them.
    store.quickCapture(QStringLiteral("Elsewhere"), TaskStatus::todo, clock.now, false);
    QCOMPARE(store.lastWriteOutcome().modeNotKept, 0);
}

void WorkspaceStoreTest::fileFromANewerVersionIsNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown status") << QByteArray(R"({"tasks":[{"title":"Keep me"},{"title":"New","status":"waiting"}]})")
                                    << R"("waiting" at tasks[1].status)";
    QTest::newRow("schema above ours") << QByteArray(R"({"schemaVersion":2,"tasks":[]})") << "schemaVersion 2";
    QTest::newRow("date not ISO") << QByteArray(R"({"updatedAt":"14/12/2026","tasks":[]})") << R"("14/12/2026" at updatedAt)";
    QTest::newRow("colour as text") << QByteArray(R"({"projects":[{"name":"A","colorHex":"blue"}]})")
                                    << R"("blue" at projects[0].colorHex)";
    QTest::newRow("subtask id") << QByteArray(R"({"tasks":[{"subtasks":[{"id":"nope"}]}]})")
                                << R"("nope" at tasks[0].subtasks[0].id)";
    QTest::newRow("settings enum") << QByteArray(R"({"settings":{"standaloneAmbientProfile":"rain"}})")
                                   << R"("rain" at settings.standaloneAmbientProfile)";
    // A value the parser cannot hold is quoted as the file holds it, not as
    // what the parser read in its place.
    QTest::newRow("number beyond doubles") << QByteArray(R"({"tasks":[{"title":"T","estimatedMinutes":1e400}]})")
                                           << "1e400 at tasks[0].estimatedMinutes";
    QTest::newRow("number beyond doubles in a list") << QByteArray(R"({"tasks":[{"title":"T","tags":["home", 1e400 ,"x"]}]})")
                                                     << "1e400 at tasks[0].tags[1]";
    QTest::newRow("number beyond 64 bits in a list of ids")
        << QByteArray(R"({"tasks":[{"blockedByTaskIDs":[-123456789012345678901234567890]}]})")
        << "-123456789012345678901234567890 at tasks[0].blockedByTaskIDs[0]";
    QTest::newRow("number beyond doubles after a subtask")
        << QByteArray(R"({"tasks":[{"subtasks":[{"title":"S","x":[1,{}]},1E+999]}]})") << "1E+999 at tasks[0].subtasks[1]";
}

void WorkspaceStoreTest::fileFromANewerVersionIsNeverReplaced()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    QVERIFY(writeBytes(store.workspacePath(), bytes));

    QVERIFY(store.loadWorkspace(false).tasks.isEmpty());
    QCOMPARE(store.lastReadState(), WorkspaceFileState::notUnderstood);
    QVERIFY(store.lastReadFoundUnreadableFile());
    // The store gives where and what, and words none of it.
    QCOMPARE(store.lastReadFailure().value, QString());
    QCOMPARE(WorkspaceFailureText::readProblem(store.lastReadFailure()), problem);

    const QString refusal =
        store.workspacePath() + " holds " + problem + " that this version does not understand; nothing was changed";
    const auto task = store.quickCapture("Would split the file", TaskStatus::todo, clock.now, false);
    QVERIFY(task); // describes a change that was not stored
    QCOMPARE(store.lastWriteOutcome().ok, false);
    QCOMPARE(WorkspaceFailureText::refusal(store.lastWriteOutcome()), refusal);
    store.saveWorkspace(TaskWorkspaceSnapshot::empty(clock.now), false);
    QCOMPARE(WorkspaceFailureText::refusal(store.lastWriteOutcome()), refusal);
    store.loadWorkspace(true);
    QCOMPARE(WorkspaceFailureText::refusal(store.lastWriteOutcome()), refusal);

    QCOMPARE(PelkTest::readFile(store.workspacePath()), bytes);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList({"workspace.json", "workspace.json.lock"}));
}

void WorkspaceStoreTest::unknownMembersAreWrittenBackByteForByte()
{
    QTemporaryDir dir;
    FakeClock clock;
    const auto extra = [](std::vector<Json::UnknownMembers::Member> members) { return Json::UnknownMembers(std::move(members)); };
    Json::Node nested = Json::Node::object();
    nested.set("a", Json::Node::array().push(Json::Node()).push("x/y")).set("m", true).set("z", Json::Node(1.5));
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::seededStarterWorkspace(clock.now);
    ws.unknownMembers = extra({{"aaFirst", Json::Node(7)}, {"zzLast", nested}, {"sync", Json::Node(QString::fromUtf8("Işık \u202e"))}});
    ws.tasks[0].unknownMembers = extra({{"waitingSince", Json::Node(clock.now)}, {"big", Json::Node::unsignedInteger(18446744073709551615ull)}});
    ws.tasks[0].subtasks[0].unknownMembers = extra({{"note", Json::Node("first")}});
    ws.projects[1].unknownMembers = extra({{"emoji", Json::Node(QString::fromUtf8("🙂"))}});
    ws.settings.unknownMembers = extra({{"newSwitch", Json::Node(false)}, {"autoZ", Json::Node(-3)}});
    ws.timeBlocks.append(TimeBlockSlot(QUuid::createUuid(), std::nullopt, "Block", std::nullopt, "2026-12-14", 540, 30, false));
    ws.timeBlocks[0].unknownMembers = extra({{"colour", Json::Node("red")}});

    // The streaming encoder merges the unknown members in key order: the tree
    // writer, which sorts every object itself, gives the same bytes.
    const QByteArray bytes = ws.encode();
    QCOMPARE(bytes, Json::writeBytes(ws.toJson()));
    const auto decoded = TaskWorkspaceSnapshot::decode(bytes, clock.now);
    QVERIFY(decoded);
    QCOMPARE(decoded->encode(), bytes);
    QCOMPARE(decoded->tasks[0].unknownMembers.find("big")->rawText(), std::string("18446744073709551615"));

    // A rewrite by this version keeps every member; with nothing changed, the
    // very same bytes.
    SharedProductivityStore store(dir.path(), clock.fn());
    QVERIFY(writeBytes(store.workspacePath(), bytes));
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QVERIFY(store.lastWriteOutcome().ok);
    QCOMPARE(PelkTest::readFile(store.workspacePath()), bytes);

    // A capture adds its task and keeps the rest.
    store.quickCapture("New one", TaskStatus::todo, clock.now, false);
    const auto after = decodeFile(store.workspacePath());
    QVERIFY(after);
    QCOMPARE(after->tasks.size(), ws.tasks.size() + 1);
    QCOMPARE(after->unknownMembers, decoded->unknownMembers);
    QCOMPARE(after->tasks[1].unknownMembers, decoded->tasks[0].unknownMembers);
    QCOMPARE(after->tasks[1].subtasks[0].unknownMembers, decoded->tasks[0].subtasks[0].unknownMembers);
    QCOMPARE(after->projects[1].unknownMembers, decoded->projects[1].unknownMembers);
    QCOMPARE(after->settings.unknownMembers, decoded->settings.unknownMembers);
    QCOMPARE(after->timeBlocks[0].unknownMembers, decoded->timeBlocks[0].unknownMembers);
    QVERIFY(after->tasks[0].unknownMembers.empty());
}

void WorkspaceStoreTest::writerWaitsForTheLockAndGivesUpCleanly()
{
    QTemporaryDir dir;
    SharedProductivityStore store(dir.path());
    store.quickCapture("Before", TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
    const QByteArray before = PelkTest::readFile(store.workspacePath());

    // Another process holds the lock for a while: a writer with room to wait
    // gets its turn afterwards.
    QProcess holder;
    holder.start("flock", {store.workspacePath() + ".lock", "sleep", "0.6"});
    QVERIFY(holder.waitForStarted());
    QThread::msleep(150);
    store.setLockTimeout(std::chrono::seconds(20));
    QElapsedTimer waited;
    waited.start();
    store.quickCapture("After", TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
    QVERIFY(store.lastWriteOutcome().ok);
    QVERIFY(waited.elapsed() >= 200);
    QCOMPARE(decodeFile(store.workspacePath())->tasks.size(), 2);
    QVERIFY(holder.waitForFinished());

    // Past the limit nothing is written and the failure says why.
    const QByteArray two = PelkTest::readFile(store.workspacePath());
    holder.start("flock", {store.workspacePath() + ".lock", "sleep", "3"});
    QVERIFY(holder.waitForStarted());
    QThread::msleep(150);
    store.setLockTimeout(std::chrono::milliseconds(300));
    const auto task = store.quickCapture("Lost?", TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
    QVERIFY(task);
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QVERIFY(!outcome.ok);
    QVERIFY2(WorkspaceFailureText::refusal(outcome).contains("held the lock"), qPrintable(WorkspaceFailureText::refusal(outcome)));
    QCOMPARE(PelkTest::readFile(store.workspacePath()), two);
    QVERIFY(two != before);
    holder.kill();
    holder.waitForFinished();
}

void WorkspaceStoreTest::unusableLockFileRefusesTheWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link to another file") << "link";
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
}

void WorkspaceStoreTest::unusableLockFileRefusesTheWrite()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    SharedProductivityStore store(dir.path());
    const QString lock = store.workspacePath() + ".lock";
    const QString victim = dir.filePath("victim.txt");
    PelkTest::writeFile(victim, "precious");
    if (kind == "link")
        QVERIFY(QFile::link(victim, lock));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(lock));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    store.quickCapture("Never unlocked", TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
    QVERIFY(!store.lastWriteOutcome().ok);
    QVERIFY2(WorkspaceFailureText::refusal(store.lastWriteOutcome()).contains(lock), qPrintable(WorkspaceFailureText::refusal(store.lastWriteOutcome())));
    QVERIFY(!QFile::exists(store.workspacePath()));
    QCOMPARE(PelkTest::readFile(victim), QByteArray("precious"));
}

void WorkspaceStoreTest::fileMadeWhileATurnFoundNoneIsReadNotWrittenOver_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("a change") << QStringLiteral("change");
    QTest::newRow("a change over what the writer holds") << QStringLiteral("rebase");
    QTest::newRow("a change made only when asked") << QStringLiteral("changeIf");
}

// Another process that replaces the file by deleting it first puts its own
// there while a turn that found none is under way: the turn is taken again
// on that file, never written over it.
void WorkspaceStoreTest::fileMadeWhileATurnFoundNoneIsReadNotWrittenOver()
{
    QFETCH(QString, writer);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    const QByteArray theirBytes = PelkTest::anotherWritersNewStart(QStringLiteral("Theirs"), clock.now, istanbul());
    QList<WorkspaceFileState> rebased;
    SharedProductivityStore::Rebase rebase;
    if (writer == QStringLiteral("rebase"))
        rebase = [&](TaskWorkspaceSnapshot &, WorkspaceFileState state) { rebased.append(state); };

    int turns = 0;
    const auto change = [&](TaskWorkspaceSnapshot &w) {
        if (turns++ == 0)
            writeBytes(store.workspacePath(), theirBytes);
        SharedProductivityStore::captureTask(w, QStringLiteral("Mine"), TaskStatus::todo, clock.now, istanbul());
        return true;
    };
    if (writer == QStringLiteral("changeIf"))
        QVERIFY(store.changeWorkspaceIf(false, change));
    else
        store.mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) { change(w); },
                              SharedProductivityStore::TasksShown::all, rebase);
    QVERIFY2(store.lastWriteOutcome().ok, qPrintable(WorkspaceFailureText::refusal(store.lastWriteOutcome())));
    QCOMPARE(turns, 2);
    const std::optional<TaskWorkspaceSnapshot> stored = decodeFile(store.workspacePath());
    QVERIFY(stored);
    QStringList titles;
    for (const PelkTaskItem &t : stored->tasks)
        titles.append(t.title);
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("Mine"), QStringLiteral("Theirs")}));
    if (writer == QStringLiteral("rebase"))
        QCOMPARE(rebased, (QList<WorkspaceFileState>{WorkspaceFileState::missing, WorkspaceFileState::readable}));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".workspace.json.tmp-*")}, QDir::Files | QDir::Hidden), QStringList());
}

void WorkspaceStoreTest::anotherWritersFileAtThePlaceIsNeverWrittenOver_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("readOnly");
    // An unreadable file is moved aside by the turn; another writer makes a
    // new file before the turn's own takes the place.
    QTest::newRow("made after the unreadable one was moved aside") << QStringLiteral("aside") << false;
    QTest::newRow("made after the unreadable one was moved aside, a plain save") << QStringLiteral("aside") << true;
    // Another writer replaces the file whole between the turn's read and its write.
    QTest::newRow("replaced after the read") << QStringLiteral("replaced") << false;
    // The link the workspace path is turns to another file during the turn.
    QTest::newRow("the link re-pointed") << QStringLiteral("link") << false;
    // A writer that takes no lock deletes the file, creates it and writes
    // it a moment later: the turn reads it empty.
    QTest::newRow("empty right after a deletion") << QStringLiteral("empty") << false;
    QTest::newRow("cut short right after a deletion") << QStringLiteral("cut") << false;
}

// Whatever the other writer put at the place while a turn was under way is
// read by the turn taken again, and kept with the change on it; nothing it
// made is written over, moved aside or lost.
void WorkspaceStoreTest::anotherWritersFileAtThePlaceIsNeverWrittenOver()
{
    QFETCH(QString, how);
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    const auto workspaceWith = [&](const QString &title) { return PelkTest::anotherWritersNewStart(title, clock.now, istanbul()); };
    const QByteArray theirs = workspaceWith(QStringLiteral("Theirs"));
    const QString path = store.workspacePath();
    const QString a = dir.filePath(QStringLiteral("a.json"));
    const QString b = dir.filePath(QStringLiteral("b.json"));
    std::thread late;
    if (how == u"aside") {
        PelkTest::writeOldFile(path, "not json at all");
        injected::beforePlacing = [&] { QVERIFY(writeBytes(path, theirs)); };
    } else if (how == u"replaced") {
        QVERIFY(writeBytes(path, workspaceWith(QStringLiteral("Before"))));
    } else if (how == u"link") {
        QVERIFY(writeBytes(a, workspaceWith(QStringLiteral("In A"))));
        QVERIFY(writeBytes(b, theirs));
        QVERIFY(QFile::link(QStringLiteral("a.json"), path));
    } else {
        QVERIFY(writeBytes(path, how == u"empty" ? QByteArray() : theirs.left(theirs.size() / 2)));
        late = std::thread([&] {
            QThread::msleep(40);
            writeBytes(path, theirs);
        });
    }
    int runs = 0;
    const auto change = [&](TaskWorkspaceSnapshot &w) {
        if (runs++ == 0 && how == u"replaced")
            QVERIFY(AtomicFile::write(path, theirs));
        if (runs == 1 && how == u"link") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(QStringLiteral("b.json"), path));
        }
        if (!readOnly)
            SharedProductivityStore::captureTask(w, QStringLiteral("Mine"), TaskStatus::todo, clock.now, istanbul());
    };
    if (readOnly)
        store.loadWorkspace(true);
    else
        store.mutateWorkspace(false, false, change);
    if (late.joinable())
        late.join();
    injected::beforePlacing = nullptr;
    QVERIFY2(store.lastWriteOutcome().ok, qPrintable(WorkspaceFailureText::refusal(store.lastWriteOutcome())));

    const std::optional<TaskWorkspaceSnapshot> stored = decodeFile(how == u"link" ? b : path);
    QVERIFY(stored);
    QStringList titles;
    for (const PelkTaskItem &t : stored->tasks)
        titles.append(t.title);
    titles.sort();
    QCOMPARE(titles, readOnly ? QStringList{QStringLiteral("Theirs")} : (QStringList{QStringLiteral("Mine"), QStringLiteral("Theirs")}));
    if (how == u"aside") {
        QCOMPARE(unreadableCopies(dir.path()).size(), 1);
        QCOMPARE(PelkTest::readFile(dir.filePath(unreadableCopies(dir.path()).first())), QByteArray("not json at all"));
    } else {
        QVERIFY(unreadableCopies(dir.path()).isEmpty());
    }
    if (how == u"link") {
        QCOMPARE(QFileInfo(path).symLinkTarget(), QFileInfo(b).absoluteFilePath());
        QCOMPARE(decodeFile(a)->tasks.first().title, QStringLiteral("In A"));
    }
}

void WorkspaceStoreTest::noReplacePlacingFallsBackOnlyWhereNoneIsOffered_data()
{
    QTest::addColumn<int>("renameError");
    QTest::addColumn<int>("linkError");
    QTest::addColumn<bool>("written");
    QTest::newRow("no such rename, links refused for their own reason") << int(EINVAL) << int(EMLINK) << false;
    QTest::newRow("no such rename, no room for the link") << int(ENOSYS) << int(ENOSPC) << false;
    QTest::newRow("the rename refused for its own reason") << int(EACCES) << 0 << false;
    QTest::newRow("neither offered") << int(EINVAL) << int(EPERM) << true;
    QTest::newRow("no such rename, a link") << int(EINVAL) << 0 << true;
}

// A turn that found no file puts its own only where there still is none.
// A file system that offers no such placing gets the plain rename after a
// look; any other failure is the write's, never a reason to take that one.
void WorkspaceStoreTest::noReplacePlacingFallsBackOnlyWhereNoneIsOffered()
{
    QFETCH(int, renameError);
    QFETCH(int, linkError);
    QFETCH(bool, written);
    QTemporaryDir dir;
    SharedProductivityStore store(dir.path());
    injected::renameat2Error = renameError;
    injected::linkError = linkError;
    store.quickCapture(QStringLiteral("Mine"), TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
    injected::renameat2Error = 0;
    injected::linkError = 0;
    QCOMPARE(store.lastWriteOutcome().ok, written);
    QCOMPARE(QFile::exists(store.workspacePath()), written);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".workspace.json.tmp-*")}, QDir::Files | QDir::Hidden), QStringList());
}

void WorkspaceStoreTest::staleTemporaryFilesAreRemoved()
{
    QTemporaryDir dir;
    SharedProductivityStore store(dir.path());
    for (const char *name : {".workspace.json.tmp-abc123", ".workspace.json.tmp-XYZ999"})
        PelkTest::writeFile(dir.filePath(name), QByteArray(1000, 'x'));
    PelkTest::writeFile(dir.filePath(".other.json.tmp-abc123"), "someone else's");
    store.quickCapture("Cleans up", TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
    QVERIFY(store.lastWriteOutcome().ok);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({".other.json.tmp-abc123", "workspace.json", "workspace.json.lock"}));
}

void WorkspaceStoreTest::projectNamesFoldTurkishI()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    const auto capture = [&](const char *text) {
        return *store.quickCapture(QString::fromUtf8(text), TaskStatus::todo, clock.now, false);
    };
    const PelkTaskItem a = capture("One #İş");
    QCOMPARE(capture("Two #iş").projectID, a.projectID);
    QCOMPARE(capture("Three #İŞ").projectID, a.projectID);
    const PelkTaskItem b = capture("Four #Işık");
    QVERIFY(b.projectID != a.projectID);
    QCOMPARE(capture("Five #ışık").projectID, b.projectID);
    QCOMPARE(capture("Six #IŞIK").projectID, b.projectID);
    QCOMPARE(capture("Seven #Quick").projectID, capture("Eight #QUICK").projectID);
    const auto ws = decodeFile(store.workspacePath());
    QCOMPARE(ws->projects.size(), 3);
    QCOMPARE(ws->projects[0].name, QString::fromUtf8("İş")); // the first spelling stays
    QCOMPARE(capture("Tag @İŞ @iş").tags, QStringList{QString::fromUtf8("iş")});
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

// A change decided by the records it reads: declining leaves the file's
// bytes and the last write's outcome exactly as they were.
void WorkspaceStoreTest::conditionalChangeWritesOnlyWhenAsked()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 300; });
    const QByteArray before = PelkTest::readFile(store.workspacePath());
    clock.now = clock.now.addSecs(60);
    qint64 seen = 0;
    QVERIFY(!store.changeWorkspaceIf(false, [&](TaskWorkspaceSnapshot &ws) {
        seen = ws.settings.dailyCapacityMinutes;
        ws.settings.dailyCapacityMinutes = 1; // dropped with the turn
        return false;
    }));
    QCOMPARE(seen, qint64(300));
    QCOMPARE(PelkTest::readFile(store.workspacePath()), before);
    QVERIFY(store.lastWriteOutcome().ok);
    // Asked to write, it stamps and writes like any mutation.
    QVERIFY(store.changeWorkspaceIf(false, [](TaskWorkspaceSnapshot &ws) {
        ws.settings.dailyCapacityMinutes = 420;
        return true;
    }));
    const std::optional<TaskWorkspaceSnapshot> after = decodeFile(store.workspacePath());
    QCOMPARE(after->settings.dailyCapacityMinutes, qint64(420));
    QCOMPARE(after->updatedAt, clock.now);
    // A file this version does not understand reads as empty; declining
    // leaves it alone, asking is refused.
    const QByteArray newer = R"({"tasks":[{"title":"Theirs","status":"waiting"}]})";
    QVERIFY(writeBytes(store.workspacePath(), newer));
    QVERIFY(!store.changeWorkspaceIf(false, [](TaskWorkspaceSnapshot &ws) { return !ws.tasks.isEmpty(); }));
    QCOMPARE(store.lastReadState(), WorkspaceFileState::notUnderstood);
    QVERIFY(store.changeWorkspaceIf(false, [](TaskWorkspaceSnapshot &) { return true; }));
    QVERIFY(!store.lastWriteOutcome().ok);
    QCOMPARE(PelkTest::readFile(store.workspacePath()), newer);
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
    // Made by the first write, or when asked (the studio asks on the store's
    // thread), never by the store being made on the window's thread.
    QVERIFY(!QFileInfo::exists(dir.filePath("nested")));
    QVERIFY(store.makeFolder());
    QVERIFY(QFileInfo(dir.filePath("nested/folder")).isDir());
    SharedProductivityStore writer(dir.filePath("other/folder"));
    writer.saveWorkspace(TaskWorkspaceSnapshot::empty(at("2020-05-05T05:05:05Z")), false);
    QVERIFY(QFileInfo::exists(writer.workspacePath()));
    QVERIFY(SharedProductivityStore::standardDirectory().endsWith("/QuespoOn/SharedProductivity"));
}

void WorkspaceStoreTest::unencodableWorkspaceLeavesTheFileAsItWas_data()
{
    QTest::addColumn<bool>("unreadableFile");
    QTest::newRow("readable file") << false;
    QTest::newRow("unreadable file") << true;
}

void WorkspaceStoreTest::unencodableWorkspaceLeavesTheFileAsItWas()
{
    // Enough tasks that the file is written in several pieces before the
    // last task, which cannot be encoded, is reached.
    QFETCH(bool, unreadableFile);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    store.setKeepsWrittenDocument(true);
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        for (int i = 0; i < 1500; ++i)
            ws.tasks.append(PelkTest::TaskBuilder(i + 1, QStringLiteral("Task %1 of a long list").arg(i)).build());
    });
    QVERIFY(store.lastWriteOutcome().ok);
    const QString path = store.workspacePath();
    QVERIFY(QFileInfo(path).size() > 3 * 256 * 1024);
    if (unreadableFile)
        PelkTest::writeOldFile(path, "{ not json");
    const QByteArray before = PelkTest::readFile(path);

    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        if (ws.tasks.isEmpty())
            ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Only")).build());
        ws.tasks.last().trackedFocusSeconds = std::numeric_limits<double>::quiet_NaN();
    });
    QVERIFY(!store.lastWriteOutcome().ok);
    QVERIFY(WorkspaceFailureText::refusal(store.lastWriteOutcome()).contains(QStringLiteral("non-finite")));
    QCOMPARE(PelkTest::readFile(path), before);
    // Nothing else was left beside it: no temporary file, no copy kept aside.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("workspace.json"), QStringLiteral("workspace.json.lock")}));

    // And a good change after it is written whole.
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 421; });
    QVERIFY(store.lastWriteOutcome().ok);
    const std::optional<TaskWorkspaceSnapshot> after = decodeFile(path);
    QVERIFY(after);
    QCOMPARE(after->tasks.size(), unreadableFile ? 0 : 1500);
    QCOMPARE(after->settings.dailyCapacityMinutes, qint64(421));
}

void WorkspaceStoreTest::failedWriteIsReported()
{
    QTemporaryDir dir;
    SharedProductivityStore store(dir.filePath("folder"));
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QVERIFY(store.lastWriteOutcome().ok);
    // Replace the folder by a plain file: no write can succeed, even as root.
    QVERIFY(QDir(dir.filePath("folder")).removeRecursively());
    PelkTest::writeFile(dir.filePath("folder"), "not a folder");
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 480; });
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QVERIFY(!outcome.ok);
    QVERIFY(!WorkspaceFailureText::refusal(outcome).isEmpty());
    QCOMPARE(PelkTest::readFile(dir.filePath("folder")), QByteArray("not a folder"));
}

// The unreadable file is moved aside before the write; when the write then
// fails the workspace is only in that copy, so the failure names it too.
void WorkspaceStoreTest::failedWriteAfterMovingAsideNamesTheCopy()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    const QByteArray bytes("{\"tasks\": [");
    PelkTest::writeOldFile(store.workspacePath(), bytes);
    // A file-size limit below the new file's size fails its write with EFBIG.
    struct rlimit was {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Bigger than the limit")).build());
    });
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, previous);
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QVERIFY(!outcome.ok);
    const QString refusal = WorkspaceFailureText::refusal(outcome);
    QVERIFY2(refusal.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(refusal));
    const QStringList kept = unreadableCopies(dir.path());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(outcome.keptUnreadableFile, std::optional<QString>(dir.filePath(kept.first())));
    QCOMPARE(PelkTest::readFile(dir.filePath(kept.first())), bytes);
}

void WorkspaceStoreTest::readErrorsAreNeverTakenForDamage_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("whileReading");
    for (const int error : {EMFILE, ENFILE, ENOMEM, ESTALE, ETIMEDOUT, ENOTCONN, EINTR, EIO, EACCES})
        QTest::addRow("open: %s", strerrorname_np(error)) << error << false;
    for (const int error : {EIO, ESTALE, ETIMEDOUT, ENOTCONN, ENOMEM})
        QTest::addRow("read: %s", strerrorname_np(error)) << error << true;
}

// Only bytes read whole tell what a file holds. Any error while opening or
// reading it leaves it as it is: never moved aside, never written over, the
// read reported as one that could not be made, with the system's reason.
void WorkspaceStoreTest::readErrorsAreNeverTakenForDamage()
{
    QFETCH(int, error);
    QFETCH(bool, whileReading);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        for (int i = 1; i <= 3; ++i)
            ws.tasks.append(PelkTest::TaskBuilder(i, QStringLiteral("Task %1").arg(i)).build());
    });
    const QByteArray original = PelkTest::readFile(store.workspacePath());
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    const QString message = QStringLiteral("Cannot read ") + store.workspacePath() + QStringLiteral(": ") + reason;

    (whileReading ? injected::readError : injected::openError) = error;
    const TaskWorkspaceSnapshot loaded = store.loadWorkspace(false);
    const WorkspaceFileState loadState = store.lastReadState();
    const QString loadProblem = WorkspaceFailureText::readProblem(store.lastReadFailure());
    const std::optional<WorkspaceFailure> loadFailure = store.lastCannotRead();
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        ws.tasks.append(PelkTest::TaskBuilder(9, QStringLiteral("Lost")).build());
    });
    const std::optional<PelkTaskItem> captured =
        store.quickCapture(QStringLiteral("Capture"), TaskStatus::todo, clock.now, false);
    injected::openError = 0;
    injected::readError = 0;
    injected::failingFd = -1;

    QCOMPARE(loadState, WorkspaceFileState::cannotOpen);
    QCOMPARE(loadProblem, reason);
    QVERIFY(loadFailure);
    QCOMPARE(WorkspaceFailureText::cannotRead(*loadFailure), message);
    QVERIFY(loaded.tasks.isEmpty());
    QVERIFY(captured); // the change ran on what was read; its write was refused
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QVERIFY(!outcome.ok);
    QCOMPARE(WorkspaceFailureText::refusal(outcome), message);
    QVERIFY(!outcome.keptUnreadableFile);
    QCOMPARE(PelkTest::readFile(store.workspacePath()), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // Once the file can be read again it reads whole.
    QCOMPARE(store.loadWorkspace(false).tasks.size(), qsizetype(3));
    QCOMPARE(store.lastReadState(), WorkspaceFileState::readable);
}

namespace {

QStringList damagedCopies(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("workspace.json.damaged-*")}, QDir::Files, QDir::Name);
}

} // namespace

void WorkspaceStoreTest::damagedTextCostsOnlyItselfAndIsKept_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<QString>("how");
    const QString fffd(QChar(0xFFFD));
    const struct {
        const char *name;
        QByteArray bad;
        QString reads;
    } texts[] = {
        {"invalid byte", QByteArray("\xff"), fffd},
        {"encoded surrogate", QByteArray("\xed\xa0\x80"), fffd},
        {"cut sequence", QByteArray("\xe2\x82"), fffd},
        {"escaped lone high surrogate", QByteArray("\\ud800"), fffd},
        {"escaped lone low surrogate", QByteArray("\\udc00"), fffd},
        {"raw escape character", QByteArray("\x1b"), fffd},
    };
    // "whole": a one-shot store's full read and write; "kept": a store that
    // keeps what it read; "carried": a labelled file and a capture that
    // would carry the damaged task as its bytes.
    for (const auto &t : texts)
        for (const char *how : {"whole", "kept", "carried"})
            QTest::addRow("%s, %s", t.name, how) << t.bad << t.reads << QString::fromLatin1(how);
}

// One bad string never costs the rest: it reads with U+FFFD in its place,
// a warning names its task, and the file as it was is kept byte for byte
// beside it before the first write replaces it.
void WorkspaceStoreTest::damagedTextCostsOnlyItselfAndIsKept()
{
    QFETCH(QByteArray, bad);
    QFETCH(QString, reads);
    QFETCH(QString, how);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(clock.now);
    for (int i = 1; i <= 3; ++i)
        ws.tasks.append(PelkTest::TaskBuilder(i, QStringLiteral("Task %1 MARK").arg(i)).build());
    QByteArray bytes = ws.encode();
    const qsizetype at = bytes.indexOf("Task 2 MARK");
    bytes.replace(at + 7, 4, bad);
    QVERIFY(writeBytes(store.workspacePath(), bytes));
    if (how == u"carried") {
        const std::string_view text(bytes.constData(), size_t(bytes.size()));
        const AtomicFile::Attribute label = WorkspaceStoredForm::label({&text, 1});
        if (::setxattr(QFile::encodeName(store.workspacePath()).constData(), label.name, label.value.constData(),
                       size_t(label.value.size()), 0) != 0)
            QSKIP("this file system keeps no extended attributes");
    }
    if (how == u"kept")
        store.setKeepsWrittenDocument(true);
    const QString title = QStringLiteral("Task 2 ") + reads;

    if (how != u"carried") {
        const TaskWorkspaceSnapshot loaded = store.loadWorkspace(false);
        QCOMPARE(store.lastReadState(), WorkspaceFileState::readable);
        QCOMPARE(loaded.tasks.size(), qsizetype(3));
        QCOMPARE(loaded.tasks[1].title, title);
        QCOMPARE(loaded.tasks[2].title, QStringLiteral("Task 3 MARK"));
        QCOMPARE(WorkspaceFailureText::damagedTextWarning(store.lastReadDamage().value_or(DamagedTextPlace{})), QStringLiteral("damaged text in task \"") + title
                                              + QStringLiteral("\" was read with U+FFFD (\uFFFD) in its place"));
        // Reading changes nothing.
        QCOMPARE(PelkTest::readFile(store.workspacePath()), bytes);
        QVERIFY(damagedCopies(dir.path()).isEmpty());
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.settings.dailyCapacityMinutes = 421; });
    } else {
        QVERIFY(store.quickCapture(QStringLiteral("Captured"), TaskStatus::todo, clock.now, false));
    }

    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QVERIFY2(outcome.ok, qPrintable(WorkspaceFailureText::refusal(outcome)));
    const QStringList kept = damagedCopies(dir.path());
    QCOMPARE(kept, QStringList{QStringLiteral("workspace.json.damaged-20261214T090000Z")});
    QCOMPARE(outcome.keptDamagedFile, std::optional<QString>(dir.filePath(kept.first())));
    QCOMPARE(PelkTest::readFile(dir.filePath(kept.first())), bytes);
    QVERIFY(unreadableCopies(dir.path()).isEmpty());
    // The new file is sound JSON throughout, every task in it.
    const QByteArray written = PelkTest::readFile(store.workspacePath());
    simdjson::dom::parser strict;
    QVERIFY(!strict.parse(written.constData(), size_t(written.size())).error());
    const std::optional<TaskWorkspaceSnapshot> after = decodeFile(store.workspacePath());
    QVERIFY(after);
    QCOMPARE(after->tasks.size(), qsizetype(how == u"carried" ? 4 : 3));
    QVERIFY(std::any_of(after->tasks.cbegin(), after->tasks.cend(), [&](const PelkTaskItem &t) { return t.title == title; }));
    // Once replaced, the file reads plainly and no further copy is made.
    clock.now = clock.now.addSecs(1);
    store.loadWorkspace(false);
    QVERIFY(!store.lastReadDamage());
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QVERIFY(!store.lastWriteOutcome().keptDamagedFile);
    QCOMPARE(damagedCopies(dir.path()).size(), 1);
}

namespace {

// A task in JSON text, open unless a status is given; `extra` is spliced in
// as further members.
QByteArray taskText(int n, const char *status = "todo", const QByteArray &extra = {})
{
    return "{\"id\":\"" + CoreFormat::uuidText(PelkTest::fixedId(n)).toUtf8() + "\",\"title\":\"Task "
           + QByteArray::number(n) + "\",\"status\":\"" + status + '"' + (extra.isEmpty() ? "" : ",") + extra + '}';
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

namespace {

// Three tasks in the store's form, with `bad` spliced into the second
// task's `field` value, `keep` bytes into its text.
QByteArray damagedIn(const char *field, int keep, const QByteArray &bad, const QDateTime &now)
{
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(now);
    for (int i = 1; i <= 3; ++i)
        ws.tasks.append(PelkTest::TaskBuilder(i, QStringLiteral("Task %1").arg(i)).due(now).build());
    QByteArray bytes = ws.encode();
    const qsizetype title = bytes.indexOf("\"title\" : \"Task 2\"");
    const qsizetype start = bytes.lastIndexOf("\n    {", title);
    const qsizetype member = bytes.indexOf(QByteArray("\n      \"" + QByteArray(field) + "\" : \""), start);
    Q_ASSERT(member > start && member < bytes.indexOf("\n    }", start));
    bytes.insert(member + qsizetype(std::strlen(field)) + 13 + keep, bad);
    return bytes;
}

} // namespace

void WorkspaceStoreTest::damagedValueIsNamedAndKeptOnce_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("id") << QByteArray("id");
    QTest::newRow("status") << QByteArray("status");
    QTest::newRow("due date") << QByteArray("dueDate");
    QTest::newRow("creation date") << QByteArray("createdAt");
}

// Damaged text in a value the store must read is damage, not a newer
// version: the read names the task, the field and the value; every write is
// refused, and the first refusal keeps a byte copy that every later one, in
// this process or another, names again.
void WorkspaceStoreTest::damagedValueIsNamedAndKeptOnce()
{
    QFETCH(QByteArray, field);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    const QByteArray bytes = damagedIn(field.constData(), 2, "\xff", clock.now);
    QVERIFY(writeBytes(store.workspacePath(), bytes));

    QVERIFY(store.loadWorkspace(false).tasks.isEmpty());
    QCOMPARE(store.lastReadState(), WorkspaceFileState::notUnderstood);
    const std::optional<DamagedValue> damaged = store.lastReadDamagedValue();
    QVERIFY(damaged);
    QCOMPARE(damaged->task, QStringLiteral("Task 2"));
    QCOMPARE(damaged->field, QString::fromUtf8(field));
    QVERIFY2(damaged->value.contains(QChar(0xFFFD)), qPrintable(damaged->value));
    QCOMPARE(WorkspaceFailureText::readProblem(store.lastReadFailure()), QStringLiteral("damaged text in the ") + damaged->field
                                          + QStringLiteral(" of task \"Task 2\": ") + damaged->value);

    QVERIFY(damagedCopies(dir.path()).isEmpty()); // reading writes nothing
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 421; });
    const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
    QVERIFY(!outcome.ok);
    const QString copy = dir.filePath(QStringLiteral("workspace.json.damaged-20261214T090000Z"));
    QCOMPARE(outcome.keptDamagedFile, std::optional<QString>(copy));
    QCOMPARE(WorkspaceFailureText::refusal(outcome), store.workspacePath() + QStringLiteral(" holds ") + WorkspaceFailureText::readProblem(store.lastReadFailure())
                                + QStringLiteral("; a copy was kept as ") + copy + QStringLiteral("; nothing was changed"));
    QCOMPARE(PelkTest::readFile(copy), bytes);
    QCOMPARE(PelkTest::readFile(store.workspacePath()), bytes);

    // Tried again later, and by another process: the same copy.
    clock.now = clock.now.addSecs(5);
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QCOMPARE(store.lastWriteOutcome().keptDamagedFile, std::optional<QString>(copy));
    SharedProductivityStore another(dir.path(), clock.fn());
    another.saveWorkspace(TaskWorkspaceSnapshot::empty(clock.now), false);
    QVERIFY(!another.lastWriteOutcome().ok);
    QCOMPARE(another.lastWriteOutcome().keptDamagedFile, std::optional<QString>(copy));
    QCOMPARE(damagedCopies(dir.path()).size(), 1);
    // Other bytes are other damage: a copy of their own.
    const QByteArray worse = damagedIn(field.constData(), 1, "\xfe", at("2026-12-14T09:00:00Z"));
    QVERIFY(writeBytes(store.workspacePath(), worse));
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QCOMPARE(damagedCopies(dir.path()).size(), 2);
    QCOMPARE(PelkTest::readFile(*store.lastWriteOutcome().keptDamagedFile), worse);
    QCOMPARE(PelkTest::readFile(store.workspacePath()), worse);
}

// A damaged member name leaves the field it meant as missing: the warning
// says so and names it, and its value is kept as it was read.
void WorkspaceStoreTest::damagedMemberNameIsWarned()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(clock.now);
    ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Finished")).completed(clock.now).build());
    QByteArray bytes = ws.encode();
    QVERIFY(bytes.contains("\"status\" : \"done\""));
    bytes.replace("\"status\" : \"done\"", "\"st\xff" "atus\" : \"done\"");
    QVERIFY(writeBytes(store.workspacePath(), bytes));
    const TaskWorkspaceSnapshot read = store.loadWorkspace(false);
    QCOMPARE(store.lastReadState(), WorkspaceFileState::readable);
    const QString name = QStringLiteral("st\uFFFDatus");
    QVERIFY(store.lastReadDamage());
    QCOMPARE(store.lastReadDamage()->key, name);
    QCOMPARE(store.lastReadDamage()->task, QStringLiteral("Finished"));
    QCOMPARE(WorkspaceFailureText::damagedTextWarning(store.lastReadDamage().value_or(DamagedTextPlace{})),
             QStringLiteral("damaged text in task \"Finished\" was read with U+FFFD (\uFFFD) in its place; the member \"")
                 + name + QStringLiteral("\" is a damaged name: its value is kept as it was read, and the field it names reads as missing"));
    QVERIFY(read.tasks.first().unknownMembers.find(name.toStdString()));
}

// While writes keep failing on the same damaged bytes (the app tries again
// every few seconds), one copy is kept, named by every attempt.
void WorkspaceStoreTest::retriedWriteKeepsOneCopyOfTheSameDamage()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    store.setKeepsWrittenDocument(true);
    const QByteArray bytes = damagedIn("title", 3, "\xff", clock.now);
    QVERIFY(writeBytes(store.workspacePath(), bytes));
    QCOMPARE(store.loadWorkspace(false).tasks.size(), qsizetype(3));
    struct rlimit was {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = was;
    limit.rlim_cur = rlim_t(bytes.size()) + 16; // the copy fits, the larger workspace does not
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QStringList named;
    for (int attempt = 0; attempt < 3; ++attempt) {
        clock.now = clock.now.addSecs(5);
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
            ws.tasks.append(PelkTest::TaskBuilder(9, QStringLiteral("A task that makes the file larger")).build());
        });
        named.append(store.lastWriteOutcome().keptDamagedFile.value_or(QString()));
        QVERIFY(!store.lastWriteOutcome().ok);
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, previous);
    const QString copy = dir.filePath(QStringLiteral("workspace.json.damaged-20261214T090005Z"));
    QCOMPARE(named, QStringList(3, copy));
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QVERIFY2(store.lastWriteOutcome().ok, qPrintable(WorkspaceFailureText::refusal(store.lastWriteOutcome())));
    QCOMPARE(damagedCopies(dir.path()), QStringList{QFileInfo(copy).fileName()});
    QCOMPARE(PelkTest::readFile(copy), bytes);
}

void WorkspaceStoreTest::valuesTheParserCannotHoldAreKeptAsText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("written"); // at a task's level, as the file holds it
    QTest::addColumn<int>("times");           // where the file holds that text
    QTest::newRow("integer beyond 64 bits") << QByteArray("-123456789012345678901234567890")
                                            << QByteArray("-123456789012345678901234567890") << 3;
    QTest::newRow("double overflow") << QByteArray("1.0e+400") << QByteArray("1.0e+400") << 3;
    QTest::newRow("in an array, beside plain values")
        << QByteArray("[ 1, 1e999, {\"k\": 18446744073709551616} ]")
        << QByteArray("[ 1, 1e999, {\"k\": 18446744073709551616} ]") << 3;
    QTest::newRow("nested past the parser's limit")
        << QByteArray(1030, '[') + "{\"z\":0.10,\"a\":[]}" + QByteArray(1030, ']') << QByteArray() << 0;
}

// Every valid file is read: a value the parser cannot hold, in a member
// this version does not know, is kept as its text and written back as it
// is, by the whole read, the partial read and the short way.
void WorkspaceStoreTest::valuesTheParserCannotHoldAreKeptAsText()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);
    QFETCH(int, times);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), [] { return istanbul(); });
    const QByteArray bytes = "{\"tasks\":[" + taskText(1, "todo", "\"future\":" + value) + ','
                             + taskText(2, "done", "\"future\":" + value) + "],\"future\":" + value + '}';
    QVERIFY(writeBytes(store.workspacePath(), bytes));
    const TaskWorkspaceSnapshot read = store.loadWorkspace(false);
    QCOMPARE(store.lastReadState(), WorkspaceFileState::readable);
    QCOMPARE(read.tasks.size(), qsizetype(2));
    QVERIFY(read.unknownMembers.find("future"));
    const TaskWorkspaceSnapshot partial =
        store.loadWorkspaceKeeping([](const PelkTaskItem &t) { return !t.status.isCompleted(); });
    QCOMPARE(partial.tasks.size(), qsizetype(1));
    QVERIFY(partial.tasks.first() == read.tasks.first());

    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    QVERIFY(store.lastWriteOutcome().ok);
    const QByteArray first = PelkTest::readFile(store.workspacePath());
    if (!written.isEmpty())
        QCOMPARE(first.count(QByteArray("\"future\" : " + written)), times);
    // Once written, the file is its own fixed point, whichever way a later
    // change takes: the capture carries the completed task as its bytes
    // where the file's label allows.
    QVERIFY(store.quickCapture(QStringLiteral("Next"), TaskStatus::todo, clock.now, false));
    QVERIFY(store.lastWriteOutcome().ok);
    TaskWorkspaceSnapshot again = *TaskWorkspaceSnapshot::decode(PelkTest::readFile(store.workspacePath()), clock.now);
    again.tasks.removeFirst();
    QCOMPARE(again.encode(), first);
}

void WorkspaceStoreTest::unknownValuesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("fraction of zeros") << QByteArray("1.0");
    QTest::newRow("capital exponent") << QByteArray("1E5");
    QTest::newRow("negative zero") << QByteArray("-0");
    QTest::newRow("negative zero, fraction") << QByteArray("-0.0");
    QTest::newRow("more digits than a double") << QByteArray("0.30000000000000000000001");
    QTest::newRow("too small to tell from zero") << QByteArray("0.0000000000000000000000000001e-299");
    QTest::newRow("beyond doubles") << QByteArray("1e400");
    QTest::newRow("beyond 64 bits") << QByteArray("-123456789012345678901234567890");
    QTest::newRow("escaped letter") << QByteArray(R"("caf\u00e9")");
    QTest::newRow("plain letter") << QByteArray("\"caf\xc3\xa9\"");
    QTest::newRow("escaped slash") << QByteArray(R"("a\/b")");
    QTest::newRow("plain slash") << QByteArray(R"("a/b")");
    QTest::newRow("repeated key") << QByteArray(R"({"dup":1,"dup":2})");
    QTest::newRow("nested, odd spacing") << QByteArray("[ [1,[ 2 ,[]]] ,{ } ,\t\"x\" ]");
    // Lines that look like the store's own layout of the tasks, at the
    // places where a file of that layout holds its tasks.
    QTest::newRow("laid out over lines")
        << QByteArray("{\n  \"tasks\" : [\n    {\n      \"id\" : \"X\",\n      \"status\" : \"todo\"\n    }\n  ]\n}");
    QTest::newRow("null") << QByteArray("null");
}

// A member this version does not know is written back as the very bytes it
// was read as, at every level of the file, beside a change to each record
// that holds it, and again by a later change that takes the short way.
void WorkspaceStoreTest::unknownValuesKeepTheirBytes()
{
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), [] { return istanbul(); });
    const QByteArray member = "\"future\":" + value;
    QVERIFY(writeBytes(store.workspacePath(),
                       '{' + member + R"(,"tasks":[{"title":"Task",)" + member + R"(,"subtasks":[{"title":"Step",)" + member
                           + R"(}]}],"projects":[{"name":"Home",)" + member + R"(}],"settings":{)" + member
                           + R"(},"timeBlocks":[{"title":"Block",)" + member + "}]}"));
    const auto kept = [&] {
        const QByteArray file = PelkTest::readFile(store.workspacePath());
        const QByteArray written = "\"future\" : " + value;
        return file.count(QByteArray(written + ",\n")) + file.count(QByteArray(written + "\n"));
    };
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        ws.tasks[0].title = QStringLiteral("Renamed");
        ws.tasks[0].subtasks[0].title = QStringLiteral("First step");
        ws.projects[0].name = QStringLiteral("Work");
        ws.settings.dailyCapacityMinutes = 421;
        ws.timeBlocks[0].title = QStringLiteral("Focus");
    });
    QVERIFY2(store.lastWriteOutcome().ok, qPrintable(WorkspaceFailureText::refusal(store.lastWriteOutcome())));
    QCOMPARE(kept(), 6);
    const std::optional<TaskWorkspaceSnapshot> written = decodeFile(store.workspacePath());
    QVERIFY(written);
    QCOMPARE(written->tasks.first().title, QStringLiteral("Renamed"));
    QCOMPARE(written->settings.dailyCapacityMinutes, qint64(421));

    SharedProductivityStore another(dir.path(), clock.fn(), [] { return istanbul(); });
    QVERIFY(another.quickCapture(QStringLiteral("Next"), TaskStatus::todo, clock.now, false));
    QVERIFY2(another.lastWriteOutcome().ok, qPrintable(WorkspaceFailureText::refusal(another.lastWriteOutcome())));
    QCOMPARE(kept(), 6);
    QCOMPARE(decodeFile(store.workspacePath())->tasks.size(), qsizetype(2));
}

void WorkspaceStoreTest::partialReadAgreesWithTheWholeRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether the file is read piece by piece; otherwise it is read whole.
    QTest::addColumn<bool>("streams");

    TaskWorkspaceSnapshot canonical = TaskWorkspaceSnapshot::empty(at("2026-12-01T08:00:00Z"));
    canonical.projects.append(PelkTest::makeProject(90, QStringLiteral("Home")));
    for (int i = 1; i <= 40; ++i) {
        PelkTest::TaskBuilder b(i, QStringLiteral("Task %1").arg(i));
        if (i % 3 == 0)
            b.completed(at("2026-12-02T08:00:00Z"));
        if (i % 7 == 0)
            b.status(TaskStatus::archived);
        if (i % 5 == 0)
            b.notes(QStringLiteral("braces } ] { [ and \"quotes\" \\ in text"));
        canonical.tasks.append(b.build());
    }
    QTest::newRow("store's own form") << canonical.encode() << true;

    const QByteArray open = taskText(1), done = taskText(2, "done");
    QTest::newRow("compact, tasks first") << "{\"tasks\":[" + open + ',' + done + "],\"schemaVersion\":1}" << true;
    QTest::newRow("no members") << QByteArray("{}") << true;
    QTest::newRow("empty task list") << QByteArray(" {\n \"tasks\" : [ \n ] } \n") << true;
    QTest::newRow("repeated tasks member: the first counts")
        << "{\"tasks\":[" + open + "],\"tasks\":[" + done + ',' + taskText(3) + "]}" << true;
    QTest::newRow("tasks null, then an array") << "{\"tasks\":null,\"tasks\":[" + open + "]}" << true;
    QTest::newRow("repeated key in a completed task")
        << "{\"tasks\":[" + taskText(2, "done", "\"status\":\"todo\"") + ',' + open + "]}" << true;
    QTest::newRow("unknown members in a completed task")
        << "{\"tasks\":[" + taskText(2, "done", "\"cloud\":{\"rev\":[1,{\"a\":\"]}\"}]}") + "],\"x\":{\"tasks\":[1]}}" << true;
    QTest::newRow("a key named tasks deeper down, a value named tasks")
        << "{\"settings\":{\"tasks\":[]},\"name\":\"tasks\",\"tasks\":[" + open + "]}" << true;
    QTest::newRow("nesting just within the limit")
        << "{\"tasks\":[" + taskText(2, "done", "\"deep\":" + nested(1021)) + "]}" << true;
    QTest::newRow("tasks across several pieces of the file")
        << "{\"tasks\":[" + taskText(1, "todo", "\"notes\":\"" + QByteArray(3 << 20, 'n') + '"') + ','
               + QByteArrayList(QList<QByteArray>(4000, taskText(2, "done", "\"notes\":\"" + QByteArray(600, 'x') + '"'))).join(',')
               + ',' + taskText(3) + "]}"
        << true;

    // Everything else is decided by the whole read.
    QTest::newRow("key spelt with escapes") << "{\"t\\u0061sks\":[" + open + "]}" << false;
    QTest::newRow("invalid JSON inside a completed task")
        << "{\"tasks\":[" + open + ',' + taskText(2, "done", "\"flag\":tru") + "]}" << false;
    QTest::newRow("invalid UTF-8 in a completed task")
        << "{\"tasks\":[" + taskText(2, "done", "\"notes\":\"\xff\xfe\"") + "]}" << false;
    QTest::newRow("nesting past the parser's limit")
        << "{\"tasks\":[" + taskText(2, "done", "\"deep\":" + nested(1022)) + "]}" << true;
    QTest::newRow("completed task with an unknown status")
        << "{\"tasks\":[" + open + ',' + taskText(2, "waiting") + "]}" << false;
    QTest::newRow("completed task of the wrong type")
        << "{\"tasks\":[" + taskText(2, "done", "\"estimatedMinutes\":\"many\"") + "]}" << false;
    QTest::newRow("task that is not an object") << "{\"tasks\":[" + open + ",7]}" << false;
    QTest::newRow("tasks not an array") << QByteArray("{\"tasks\":{}}") << false;
    QTest::newRow("trailing comma") << "{\"tasks\":[" + open + ",]}" << false;
    QTest::newRow("missing comma") << "{\"tasks\":[" + open + ' ' + done + "]}" << false;
    QTest::newRow("text after the document") << "{\"tasks\":[" + open + "]} {}" << false;
    QTest::newRow("cut short") << "{\"tasks\":[" + open + ',' + done.left(20) << false;
    QTest::newRow("newer schemaVersion") << "{\"schemaVersion\":2,\"tasks\":[" + open + "]}" << false;
    QTest::newRow("top level is an array") << "[{\"tasks\":[" + open + "]}]" << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

// The read that keeps only some tasks gives what the whole read gives with
// the others left out: the same records, the same state and the same
// problem. Where it cannot be sure of that it must not answer at all.
void WorkspaceStoreTest::partialReadAgreesWithTheWholeRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, streams);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), [] { return istanbul(); });
    PelkTest::writeOldFile(store.workspacePath(), bytes);
    const auto keep = [](const PelkTaskItem &t) { return !t.status.isCompleted(); };

    TaskWorkspaceSnapshot whole = store.loadWorkspace(false);
    const WorkspaceFileState state = store.lastReadState();
    const QString problem = WorkspaceFailureText::readProblem(store.lastReadFailure());
    QList<QUuid> everyId;
    for (const PelkTaskItem &t : std::as_const(whole.tasks))
        everyId.append(t.id);
    whole.tasks.removeIf([&keep](const PelkTaskItem &t) { return !keep(t); });

    // Every task is offered once, in file order, counting from the last restart.
    QList<QUuid> offered;
    const TaskWorkspaceSnapshot partial = store.loadWorkspaceKeeping(
        [&](const PelkTaskItem &t) {
            offered.append(t.id);
            return keep(t);
        },
        [&offered] { offered.clear(); });
    QCOMPARE(store.lastReadState(), state);
    QCOMPARE(WorkspaceFailureText::readProblem(store.lastReadFailure()), problem);
    QCOMPARE(partial, whole);
    QCOMPARE(offered, everyId);

    RecordContext context = RecordContext::at(clock.now);
    context.calendar = istanbul();
    const std::optional<TaskWorkspaceSnapshot> streamed = WorkspaceStreamReader::read(store.workspacePath(), context, keep);
    QCOMPARE(streamed.has_value(), streams);
    if (streamed) {
        QCOMPARE(state, WorkspaceFileState::readable);
        QCOMPARE(*streamed, whole);
    }
    QCOMPARE(PelkTest::readFile(store.workspacePath()), bytes);
}

namespace {

RecordContext contextAt(const QDateTime &now)
{
    RecordContext context = RecordContext::at(now);
    context.calendar = istanbul();
    return context;
}

// The tasks a change that completes a task works on: a recurring task with a
// time block, dependants it alone blocks, one still blocked by another open
// task, and completed tasks around them.
TaskWorkspaceSnapshot completionWorkspace()
{
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(at("2026-12-01T08:00:00Z"));
    ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Old report")).completed(at("2026-11-02T08:00:00Z")).build());
    ws.tasks.append(PelkTest::TaskBuilder(2, QStringLiteral("Water plants"))
                        .recurrence(TaskRecurrenceRule::daily)
                        .due(at("2026-12-14T07:00:00Z"))
                        .build());
    ws.tasks.append(PelkTest::TaskBuilder(3, QStringLiteral("Freed")).status(TaskStatus::blocked).blockedBy({PelkTest::fixedId(2)}).build());
    ws.tasks.append(PelkTest::TaskBuilder(4, QStringLiteral("Freed too"))
                        .status(TaskStatus::blocked)
                        .blockedBy({PelkTest::fixedId(2), PelkTest::fixedId(1)})
                        .build());
    ws.tasks.append(PelkTest::TaskBuilder(5, QStringLiteral("Still waiting"))
                        .status(TaskStatus::blocked)
                        .blockedBy({PelkTest::fixedId(2), PelkTest::fixedId(6)})
                        .build());
    ws.tasks.append(PelkTest::TaskBuilder(6, QStringLiteral("Open blocker")).build());
    ws.tasks.append(PelkTest::TaskBuilder(7, QStringLiteral("Archived")).status(TaskStatus::archived).build());
    ws.timeBlocks.append(TimeBlockSlot(PelkTest::fixedId(90), PelkTest::fixedId(2), "Plants", std::nullopt, "2026-12-14", 540, 30, false));
    return ws;
}

// Every identifier in a file (upper-case canonical text), in order.
QList<QByteArray> idsIn(const QByteArray &file)
{
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    QList<QByteArray> ids;
    for (qsizetype i = 0; i + 36 <= file.size(); ++i) {
        bool match = true;
        for (qsizetype j = 0; j < 36 && match; ++j)
            match = (j == 8 || j == 13 || j == 18 || j == 23) ? file[i + j] == '-' : isHex(file[i + j]);
        if (match) {
            ids.append(file.mid(i, 36));
            i += 35;
        }
    }
    return ids;
}

// The file with every identifier not in `before` numbered in order of
// appearance: two stores draw different random ids for new records.
QByteArray newIdsNumbered(QByteArray file, const QSet<QByteArray> &before)
{
    QList<QByteArray> seen;
    for (const QByteArray &id : idsIn(file))
        if (!before.contains(id) && !seen.contains(id))
            seen.append(id);
    for (qsizetype i = 0; i < seen.size(); ++i)
        file.replace(seen[i], QByteArray(QByteArray("NEW-") + QByteArray::number(i)));
    return file;
}

} // namespace

namespace {

enum class StoredEdit { made, noAttributes, failed };

// Saves completionWorkspace() through `store` (with a completed task taking
// an open task's id for "twin"), then changes the file as `edit` says:
// "unlabel" drops the label, "form" names another form in it, "letter" and
// "undecodable" change the contents in place under the label, the latter so
// that the completed task first in the file no longer decodes.
StoredEdit saveAndEdit(SharedProductivityStore &store, const QString &edit)
{
    TaskWorkspaceSnapshot ws = completionWorkspace();
    if (edit == u"twin")
        ws.tasks[0].id = PelkTest::fixedId(6);
    store.saveWorkspace(ws, false);
    const QByteArray path = QFile::encodeName(store.workspacePath());
    const QByteArray stored = PelkTest::readFile(store.workspacePath());
    constexpr const char *kName = "user.quespoon.stored-form";
    char label[64];
    const ssize_t labelSize = ::getxattr(path.constData(), kName, label, sizeof label);
    if (labelSize <= 0)
        return StoredEdit::noAttributes;
    const auto overwrite = [&](const QByteArray &was, const QByteArray &now) {
        const qsizetype at = stored.indexOf(was);
        const int fd = ::open(path.constData(), O_WRONLY);
        const bool ok = at > 0 && was.size() == now.size() && fd >= 0
                        && ::pwrite(fd, now.constData(), size_t(now.size()), at) == ssize_t(now.size());
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    bool ok = true;
    if (edit == u"unlabel") {
        ok = ::removexattr(path.constData(), kName) == 0;
    } else if (edit == u"letter") {
        ok = overwrite("Water plants", "water plants");
    } else if (edit == u"form") {
        QByteArray other(label, labelSize);
        other.replace("workspace-1 ", "workspace-0 ");
        ok = ::setxattr(path.constData(), kName, other.constData(), size_t(other.size()), 0) == 0;
    } else if (edit == u"undecodable") {
        ok = stored.indexOf("\"priority\" : \"medium\"") < stored.indexOf("Old report")
             && overwrite("\"priority\" : \"medium\"", "\"priority\" : \"mediux\"");
    }
    return ok ? StoredEdit::made : StoredEdit::failed;
}

} // namespace

void WorkspaceStoreTest::storedFormIsTakenOnlyWhereItsLabelHolds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("openTaken");
    QTest::addColumn<bool>("noneTaken");
    QTest::newRow("as the store wrote it") << "" << true << true;
    QTest::newRow("same bytes, no label") << "unlabel" << false << false;
    QTest::newRow("one letter edited in place") << "letter" << false << false;
    QTest::newRow("label of another form") << "form" << false << false;
    QTest::newRow("completed task shares an id with an open one") << "twin" << false << true;
}

// Only a file whose contents are still what its label says is read as the
// store's own form; a damaged file that repeats an id across open and
// completed tasks is left to the whole read whenever open tasks are shown.
void WorkspaceStoreTest::storedFormIsTakenOnlyWhereItsLabelHolds()
{
    QFETCH(QString, edit);
    QFETCH(bool, openTaken);
    QFETCH(bool, noneTaken);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), [] { return istanbul(); });
    const StoredEdit made = saveAndEdit(store, edit);
    if (made == StoredEdit::noAttributes)
        QSKIP("this file system keeps no extended attributes");
    QCOMPARE(made, StoredEdit::made);
    const RecordContext context = contextAt(clock.now);
    const auto open = WorkspaceStoredForm::read(store.workspacePath(), context, WorkspaceStoredForm::View::open);
    QCOMPARE(open.has_value(), openTaken);
    QCOMPARE(WorkspaceStoredForm::read(store.workspacePath(), context, WorkspaceStoredForm::View::none).has_value(),
             noneTaken);
    if (open) {
        // Everything but the completed tasks, as the whole read gives it.
        TaskWorkspaceSnapshot whole = store.loadWorkspace(false);
        whole.tasks.removeIf([](const PelkTaskItem &t) { return t.status.isCompleted(); });
        QCOMPARE(open->snapshot, whole);
        QCOMPARE(open->elements.size(), size_t(completionWorkspace().tasks.size()));
    }
}

void WorkspaceStoreTest::completedTasksArePassedOverOnlyWhereTheLabelHolds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("passedOver");
    QTest::newRow("as the store wrote it") << "" << true;
    QTest::newRow("same bytes, no label") << "unlabel" << false;
    QTest::newRow("one letter edited in place") << "letter" << false;
    QTest::newRow("label of another form") << "form" << false;
    QTest::newRow("completed task shares an id with an open one") << "twin" << true;
    // The label no longer holds, and the task passed over would have failed:
    // only reading it again tells that the file cannot be read.
    QTest::newRow("completed task made undecodable in place") << "undecodable" << false;
}

// A read that cannot show completed tasks skips decoding them where the file
// is still what the store wrote, and gives exactly what the whole read gives
// everywhere: the same records, state and problem, every skipped id reported
// and, where the label turns out not to hold, every task offered again.
void WorkspaceStoreTest::completedTasksArePassedOverOnlyWhereTheLabelHolds()
{
    QFETCH(QString, edit);
    QFETCH(bool, passedOver);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), [] { return istanbul(); });
    const StoredEdit made = saveAndEdit(store, edit);
    if (made == StoredEdit::noAttributes)
        QSKIP("this file system keeps no extended attributes");
    QCOMPARE(made, StoredEdit::made);
    const QByteArray stored = PelkTest::readFile(store.workspacePath());

    const auto keep = [](const PelkTaskItem &t) { return !t.status.isCompleted(); };
    TaskWorkspaceSnapshot whole = store.loadWorkspace(false);
    const WorkspaceFileState state = store.lastReadState();
    const QString problem = WorkspaceFailureText::readProblem(store.lastReadFailure());
    QList<QUuid> everyId;
    QList<QUuid> openIds;
    QList<QUuid> completedIds;
    for (const PelkTaskItem &t : std::as_const(whole.tasks)) {
        everyId.append(t.id);
        (keep(t) ? openIds : completedIds).append(t.id);
    }
    whole.tasks.removeIf([&keep](const PelkTaskItem &t) { return !keep(t); });

    QList<QUuid> offered;
    QList<QUuid> passed;
    const TaskWorkspaceSnapshot partial = store.loadWorkspaceKeeping(
        [&](const PelkTaskItem &t) {
            offered.append(t.id);
            return keep(t);
        },
        [&] {
            offered.clear();
            passed.clear();
        },
        [&](std::string_view text, const WorkspaceStoredForm::TaskMark &mark) {
            // Taken as it stands in the file, whole.
            if (!text.starts_with('{') || !text.ends_with('}') || !stored.contains(QByteArrayView(text)))
                passed.append(QUuid());
            if (!mark.completed)
                return false;
            passed.append(*RecordJson::detail::parseUuid(mark.id));
            return true;
        });
    QCOMPARE(store.lastReadState(), state);
    QCOMPARE(WorkspaceFailureText::readProblem(store.lastReadFailure()), problem);
    QCOMPARE(partial, whole);
    if (passedOver) {
        QCOMPARE(offered, openIds);
        QCOMPARE(passed, completedIds);
    } else {
        QCOMPARE(passed, QList<QUuid>());
        QCOMPARE(offered, everyId);
    }
    if (edit == u"undecodable")
        QCOMPARE(state, WorkspaceFileState::notUnderstood);
}

void WorkspaceStoreTest::writingFromCarriedTasksGivesTheWholeEncoding_data()
{
    // Each form of the equivalence table, as the store writes it back.
    partialReadAgreesWithTheWholeRead_data();
    QTest::newRow("completion with recurrence, dependants and a time block") << completionWorkspace().encode() << true;
    TaskWorkspaceSnapshot twin = completionWorkspace();
    twin.tasks[0].id = PelkTest::fixedId(2);
    QTest::newRow("completed task shares an id with the recurring one") << twin.encode() << true;
}

// `add` and `done` write the tasks they do not touch as the bytes they were
// read as; the file must be exactly what decoding and encoding every task
// gives. Each file is first written by a store (and so labelled); the same
// bytes without the label are the reference, written the whole way.
void WorkspaceStoreTest::writingFromCarriedTasksGivesTheWholeEncoding()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir carriedDir;
    QTemporaryDir wholeDir;
    FakeClock clock;
    SharedProductivityStore carried(carriedDir.path(), clock.fn(), [] { return istanbul(); });
    SharedProductivityStore whole(wholeDir.path(), clock.fn(), [] { return istanbul(); });
    PelkTest::writeOldFile(carried.workspacePath(), bytes);
    carried.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &) {});
    const QByteArray start = PelkTest::readFile(carried.workspacePath());
    PelkTest::writeOldFile(whole.workspacePath(), start);
    const QList<QByteArray> startIds = idsIn(start);
    const QSet<QByteArray> before(startIds.cbegin(), startIds.cend());
    const RecordContext context = contextAt(clock.now);
    QVERIFY(!WorkspaceStoredForm::read(whole.workspacePath(), context, WorkspaceStoredForm::View::none));
    if (carried.lastWriteOutcome().ok) {
        char label[64];
        if (::getxattr(QFile::encodeName(carried.workspacePath()).constData(), "user.quespoon.stored-form", label,
                       sizeof label) <= 0)
            QSKIP("this file system keeps no extended attributes");
        QVERIFY(WorkspaceStoredForm::read(carried.workspacePath(), context, WorkspaceStoredForm::View::none));
    }

    // add: a new task first, an existing or a new project.
    for (const char *text : {"Call the bank #Home !1 ~20m today", "Plan the trip #Travel @later"}) {
        clock.now = clock.now.addSecs(60);
        const auto a = carried.quickCapture(QString::fromUtf8(text), TaskStatus::todo, clock.now, false);
        const auto b = whole.quickCapture(QString::fromUtf8(text), TaskStatus::todo, clock.now, false);
        QCOMPARE(a.has_value(), b.has_value());
        QCOMPARE(carried.lastWriteOutcome().ok, whole.lastWriteOutcome().ok);
        QCOMPARE(newIdsNumbered(PelkTest::readFile(carried.workspacePath()), before),
                 newIdsNumbered(PelkTest::readFile(whole.workspacePath()), before));
    }

    // done: the change chooses among the open tasks it is shown.
    const QList<QUuid> order{PelkTest::fixedId(2), PelkTest::fixedId(6), PelkTest::fixedId(1)};
    for (const QUuid &id : order) {
        clock.now = clock.now.addSecs(60);
        TaskCompletionResult results[2];
        bool asked[2];
        SharedProductivityStore *stores[2] = {&carried, &whole};
        for (int i = 0; i < 2; ++i) {
            asked[i] = stores[i]->changeWorkspaceIf(
                false,
                [&](TaskWorkspaceSnapshot &ws) {
                    const bool found = std::any_of(ws.tasks.cbegin(), ws.tasks.cend(), [&](const PelkTaskItem &t) {
                        return t.id == id && !t.status.isCompleted();
                    });
                    if (found)
                        results[i] = SharedProductivityStore::completeTask(ws, id, clock.now, istanbul());
                    return found;
                },
                SharedProductivityStore::TasksShown::open);
        }
        QCOMPARE(asked[0], asked[1]);
        QCOMPARE(results[0].completed, results[1].completed);
        QCOMPARE(results[0].newlyUnblocked, results[1].newlyUnblocked);
        QCOMPARE(results[0].nextRecurrence.has_value(), results[1].nextRecurrence.has_value());
        QCOMPARE(newIdsNumbered(PelkTest::readFile(carried.workspacePath()), before),
                 newIdsNumbered(PelkTest::readFile(whole.workspacePath()), before));
    }
    QCOMPARE(carried.lastReadState(), whole.lastReadState());
}

void WorkspaceStoreTest::keptDocumentGivesWayToAnyOtherBytes_data()
{
    // What happens to the file between two turns of a store that keeps its
    // last write, and what the next turn must find.
    // The store keeps what it wrote, or what it decoded when it loaded a
    // file another process wrote.
    QTest::addColumn<bool>("keptFromLoad");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("title"); // empty: no task
    QTest::addColumn<WorkspaceFileState>("state");
    for (const bool fromLoad : {false, true}) {
        const char *from = fromLoad ? "loaded, " : "written, ";
        QTest::addRow("%snothing", from) << fromLoad << "nothing" << "Alpha" << WorkspaceFileState::readable;
        QTest::addRow("%sone letter edited in place", from) << fromLoad << "letter" << "Alphb" << WorkspaceFileState::readable;
        QTest::addRow("%sanother store's write", from) << fromLoad << "peer" << "Gamma" << WorkspaceFileState::readable;
        QTest::addRow("%sgarbage of the same size", from) << fromLoad << "garbage" << "" << WorkspaceFileState::notJson;
        QTest::addRow("%sremoved", from) << fromLoad << "removed" << "" << WorkspaceFileState::missing;
    }
}

void WorkspaceStoreTest::keptDocumentGivesWayToAnyOtherBytes()
{
    QFETCH(bool, keptFromLoad);
    QFETCH(QString, meanwhile);
    QFETCH(QString, title);
    QFETCH(WorkspaceFileState, state);
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    store.setKeepsWrittenDocument(true);
    if (keptFromLoad) {
        SharedProductivityStore writer(dir.path(), clock.fn(), istanbul);
        QVERIFY(writer.quickCapture(QStringLiteral("Alpha"), TaskStatus::inbox, clock.now, false));
        QCOMPARE(store.loadWorkspace(false).tasks.size(), 1);
    } else {
        QVERIFY(store.quickCapture(QStringLiteral("Alpha"), TaskStatus::inbox, clock.now, false));
    }
    const QString path = store.workspacePath();
    const QByteArray written = PelkTest::readFile(path);

    if (meanwhile == QLatin1String("letter")) {
        QByteArray edited = written;
        edited.replace("\"Alpha\"", "\"Alphb\"");
        QCOMPARE(edited.size(), written.size());
        QVERIFY(writeBytes(path, edited));
    } else if (meanwhile == QLatin1String("peer")) {
        SharedProductivityStore peer(dir.path(), clock.fn(), istanbul);
        peer.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.tasks.first().title = QStringLiteral("Gamma"); });
    } else if (meanwhile == QLatin1String("garbage")) {
        PelkTest::writeOldFile(path, QByteArray(written.size(), 'x'));
    } else if (meanwhile == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
    }

    const TaskWorkspaceSnapshot read = store.loadWorkspace(false);
    QCOMPARE(store.lastReadState(), state);
    QCOMPARE(read.tasks.isEmpty() ? QString() : read.tasks.first().title, title);

    // A turn over what it found writes a file that decodes to what it returned.
    clock.now = clock.now.addSecs(5);
    const TaskWorkspaceSnapshot next =
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 421; });
    QCOMPARE(next.tasks.isEmpty() ? QString() : next.tasks.first().title, title);
    const std::optional<TaskWorkspaceSnapshot> onDisk = decodeFile(path);
    QVERIFY(onDisk);
    QVERIFY(*onDisk == next);
    // And the same again from what it kept.
    clock.now = clock.now.addSecs(5);
    const TaskWorkspaceSnapshot again =
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 422; });
    QVERIFY(*decodeFile(path) == again);
    QCOMPARE(again.settings.dailyCapacityMinutes, qint64(422));
}

void WorkspaceStoreTest::keptDocumentIsTheCallersCopyWhenEqual()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    QVERIFY(store.quickCapture(QStringLiteral("Alpha"), TaskStatus::inbox, clock.now, false));
    // A store that keeps nothing has nothing to share.
    QVERIFY(!store.shareKeptDocument(store.loadWorkspace(false)));
    store.setKeepsWrittenDocument(true);
    store.loadWorkspace(false);

    // An equal workspace decoded apart: equal records, texts of their own.
    const std::optional<TaskWorkspaceSnapshot> ours = decodeFile(store.workspacePath());
    QVERIFY(ours);
    TaskWorkspaceSnapshot other = *ours;
    other.tasks.first().title = QStringLiteral("Beta");
    QVERIFY(!store.shareKeptDocument(other));
    QVERIFY(store.shareKeptDocument(*ours));

    // The next turn starts from our copy (no decoding of the file it wrote
    // or read last), and it refused the other one.
    clock.now = clock.now.addSecs(5);
    const TaskWorkspaceSnapshot next =
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) { ws.settings.dailyCapacityMinutes = 421; });
    QCOMPARE(next.tasks.first().title, QStringLiteral("Alpha"));
    QCOMPARE(next.tasks.first().title.constData(), ours->tasks.first().title.constData());
    QVERIFY(*decodeFile(store.workspacePath()) == next);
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

void WorkspaceStoreTest::quickCaptureOperations()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    const QDateTime now = at("2026-12-14T07:00:00Z");

    // Blank input touches nothing.
    QVERIFY(!store.quickCapture(QStringLiteral(" \n\t "), TaskStatus::inbox, now, false));
    QVERIFY(!store.hasPersistedWorkspace());

    const auto first = store.quickCapture(QStringLiteral("Write intro #Docs ~2m"), TaskStatus::inbox, now, false);
    QVERIFY(first);
    QCOMPARE(first->status, TaskStatus(TaskStatus::inbox)); // no date, no pin: the default status
    QCOMPARE(first->estimatedMinutes, qint64(5));           // clamped up
    QCOMPARE(first->createdAt, now);
    QVERIFY(first->focusProfile.autoEngageAppLock && first->focusProfile.autoEngageDomainShield);
    TaskWorkspaceSnapshot ws = store.loadWorkspace(false);
    QCOMPARE(ws.projects.size(), 1);
    const TaskProject &docs = ws.projects.first();
    QCOMPARE(docs.name, QStringLiteral("Docs"));
    QCOMPARE(docs.colorHex, 0x5CC4FFu);
    QCOMPARE(docs.symbolName, QStringLiteral("folder.fill"));
    QVERIFY(docs.isBillable);
    QCOMPARE(docs.hourlyRate, 90.0);
    QCOMPARE(docs.focusCategory, FocusCategory(FocusCategory::deepWork));
    QCOMPARE(ws.updatedAt, clock.now); // the document carries the write time, the task the argument

    // Same project in other letter case, archived or not: no second project.
    store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.projects.first().isArchived = true; });
    const auto second = store.quickCapture(QStringLiteral("Review #DOCS tomorrow ~2000m"), TaskStatus::inbox, now, false);
    QVERIFY(second);
    QCOMPARE(second->status, TaskStatus(TaskStatus::todo)); // dated → todo
    QCOMPARE(second->estimatedMinutes, qint64(960));
    ws = store.loadWorkspace(false);
    QCOMPARE(ws.projects.size(), 1);
    QCOMPARE(second->projectID, std::optional<QUuid>(docs.id));
    QCOMPARE(ws.tasks.first().id, second->id); // newest first
    QCOMPARE(ws.tasks.size(), 2);
}

void WorkspaceStoreTest::completionUnblocksRecursAndMarksBlocks()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), [] { return Calendar(PelkTest::zone("America/New_York")); });
    const QDateTime now = at("2026-12-14T15:00:00Z");
    const auto base = store.quickCapture(QStringLiteral("Base daily"), TaskStatus::todo, now, false);
    const auto blockedDep = store.quickCapture(QStringLiteral("Blocked dependant"), TaskStatus::todo, now, false);
    const auto activeDep = store.quickCapture(QStringLiteral("Active dependant"), TaskStatus::todo, now, false);
    const auto other = store.quickCapture(QStringLiteral("Other"), TaskStatus::todo, now, false);
    QVERIFY(base && blockedDep && activeDep && other);
    const QDateTime due = at("2026-12-14T14:00:00Z");
    store.mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
        for (PelkTaskItem &t : ws.tasks) {
            if (t.id == base->id) {
                t.recurrence = TaskRecurrenceRule::daily;
                t.dueDate = due;
            }
            if (t.id == blockedDep->id) {
                t.status = TaskStatus::blocked;
                t.blockedByTaskIDs = {base->id};
            }
            if (t.id == activeDep->id) {
                t.status = TaskStatus::inProgress;
                t.blockedByTaskIDs = {base->id};
            }
        }
        ws.timeBlocks.append(TimeBlockSlot(QUuid::createUuid(), base->id, "b", std::nullopt, "2026-12-14", 540, 30, false));
        ws.timeBlocks.append(TimeBlockSlot(QUuid::createUuid(), other->id, "o", std::nullopt, "2026-12-14", 600, 30, false));
        ws.timeBlocks.append(TimeBlockSlot(QUuid::createUuid(), std::nullopt, "free", std::nullopt, "2026-12-14", 660, 30, false));
    });

    const QDateTime doneAt = at("2026-12-16T20:00:00Z");
    const TaskCompletionResult r = store.markTaskCompleted(base->id, doneAt, false);
    QVERIFY(r.completed);
    QCOMPARE(r.completed->status, TaskStatus(TaskStatus::done));
    QCOMPARE(r.completed->completedAt, std::optional<QDateTime>(doneAt));
    QCOMPARE(r.newlyUnblocked.size(), 2);
    QCOMPARE(r.newlyUnblocked.first().status, TaskStatus(TaskStatus::inProgress)); // values from before the change
    QVERIFY(r.nextRecurrence);
    // Stepped from the due date, not from the completion.
    QCOMPARE(r.nextRecurrence->dueDate, std::optional<QDateTime>(at("2026-12-15T14:00:00Z")));

    const TaskWorkspaceSnapshot ws = store.loadWorkspace(false);
    QCOMPARE(ws.tasks.first().id, r.nextRecurrence->id);
    for (const PelkTaskItem &t : ws.tasks) {
        if (t.id == blockedDep->id)
            QCOMPARE(t.status, TaskStatus(TaskStatus::todo));
        if (t.id == activeDep->id)
            QCOMPARE(t.status, TaskStatus(TaskStatus::inProgress));
    }
    QCOMPARE(ws.timeBlocks[0].isCompleted, true);
    QCOMPARE(ws.timeBlocks[1].isCompleted, false);
    QCOMPARE(ws.timeBlocks[2].isCompleted, false);

    // An unknown id changes no task but still rewrites the file.
    clock.now = clock.now.addSecs(5);
    const TaskCompletionResult none = store.markTaskCompleted(QUuid::createUuid(), doneAt, false);
    QVERIFY(!none.completed && !none.nextRecurrence && none.newlyUnblocked.isEmpty());
    QCOMPARE(store.loadWorkspace(false).updatedAt, clock.now);
}

void WorkspaceStoreTest::completingACompletedTaskDoesNothing()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn(), istanbul);
    const QDateTime now = at("2026-12-14T15:00:00Z");
    const auto task = store.quickCapture(QStringLiteral("Stand-up daily"), TaskStatus::todo, now, false);
    QVERIFY(task && task->recurrence.isRecurring());
    QVERIFY(store.markTaskCompleted(task->id, now, false).nextRecurrence);
    const TaskCompletionResult again = store.markTaskCompleted(task->id, now.addSecs(60), false);
    QVERIFY(again.completed);
    QCOMPARE(again.completed->completedAt, std::optional<QDateTime>(now));
    QVERIFY(!again.nextRecurrence);
    QCOMPARE(store.loadWorkspace(false).tasks.size(), 2); // one occurrence, not two
}

void WorkspaceStoreTest::subtaskToggleAndFocusSessions()
{
    QTemporaryDir dir;
    FakeClock clock;
    SharedProductivityStore store(dir.path(), clock.fn());
    const auto task = store.quickCapture(QStringLiteral("Checklist"), TaskStatus::todo, clock.now, false);
    const QUuid subID = QUuid::createUuid();
    store.mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
        ws.tasks.first().subtasks.append(TaskSubtask(subID, "step", false, 10));
    });
    clock.now = clock.now.addSecs(10);
    auto toggled = store.toggleSubtask(task->id, subID, false);
    QVERIFY(toggled && toggled->subtasks.first().isCompleted);
    QCOMPARE(toggled->updatedAt, clock.now);
    QCOMPARE(toggled->status, TaskStatus(TaskStatus::todo));
    clock.now = clock.now.addSecs(10);
    toggled = store.toggleSubtask(task->id, subID, false);
    QVERIFY(toggled && !toggled->subtasks.first().isCompleted);
    QCOMPARE(toggled->updatedAt, clock.now);
    QVERIFY(!store.toggleSubtask(task->id, QUuid::createUuid(), false));

    auto recorded = store.recordCompletedFocusSession(task->id, 1500, true, false);
    QCOMPARE(recorded->trackedFocusSeconds, 1500.0);
    QCOMPARE(recorded->completedPomodoros, qint64(1));
    recorded = store.recordCompletedFocusSession(task->id, -30, true, false);
    QCOMPARE(recorded->trackedFocusSeconds, 1500.0);
    QCOMPARE(recorded->completedPomodoros, qint64(2));
    recorded = store.recordCompletedFocusSession(task->id, std::nan(""), false, false);
    QCOMPARE(recorded->trackedFocusSeconds, 1500.0);
    QVERIFY(!store.recordCompletedFocusSession(QUuid::createUuid(), 60, true, false));
}

void WorkspaceStoreTest::concurrentProcessesLoseNoCapture()
{
    QTemporaryDir dir;
    QList<QProcess *> writers;
    for (int w = 0; w < 4; ++w) {
        auto *p = new QProcess(this);
        p->start(probe(), {QStringLiteral("capture"), dir.path(), QStringLiteral("25"), QStringLiteral("writer%1").arg(w)});
        writers.append(p);
    }
    for (QProcess *p : writers) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    const auto ws = decodeFile(dir.filePath("workspace.json"));
    QVERIFY(ws);
    QCOMPARE(ws->tasks.size(), 100);
    QSet<QString> titles;
    for (const PelkTaskItem &t : ws->tasks)
        titles.insert(t.title);
    QCOMPARE(titles.size(), 100);
}

void WorkspaceStoreTest::killedWriterNeverLeavesABrokenFile()
{
    QTemporaryDir dir;
    QSet<QString> reported;
    auto *rng = QRandomGenerator::global();
    for (int kill = 0; kill < 50; ++kill) {
        QProcess p;
        p.start(probe(), {QStringLiteral("loop"), dir.path(), QStringLiteral("run%1").arg(kill)});
        QVERIFY(p.waitForStarted());
        // Start the random delay once the writer is up, so a slow start on a
        // busy machine does not turn every run into a kill before any write.
        p.waitForReadyRead(10000);
        QThread::msleep(rng->bounded(0, 40));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
        // The kill can cut the last line short: only whole lines count.
        QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        lines.removeLast();
        for (const QByteArray &line : std::as_const(lines))
            if (line.startsWith("done "))
                reported.insert(QString::fromUtf8(line.mid(5)));
        const auto ws = decodeFile(dir.filePath("workspace.json"));
        if (!QFile::exists(dir.filePath("workspace.json")))
            continue; // killed before its first write
        QVERIFY2(ws, "the file must always decode");
        QSet<QString> stored;
        for (const PelkTaskItem &t : ws->tasks)
            stored.insert(t.title);
        for (const QString &title : std::as_const(reported))
            QVERIFY2(stored.contains(title), qPrintable(title));
    }
    QVERIFY(!reported.isEmpty());
}


// Past a quit's bound the thread bound to it begins no new call on the
// workspace's folder: a turn begun after it takes no lock and reads nothing;
// one under way when it passes writes no new file, puts nothing in the
// file's place and removes nothing (what it had begun is the next writer's
// to remove).
void WorkspaceStoreTest::noCallIsBegunPastAQuitsBound()
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const auto end = std::make_shared<FolderCallBound::End>(FolderCallBound::none);
    FolderCallBound::bindThisThread(end);
    const auto unbind = qScopeGuard([] { FolderCallBound::bindThisThread(nullptr); });
    const auto passed = [&] { FolderCallBound::set(*end, FolderCallBound::Clock::now() - 1s); };
    SharedProductivityStore store(dir.path());

    passed();
    store.mutateWorkspace(true, false, [](TaskWorkspaceSnapshot &w) { w.settings.dailyCapacityMinutes = 300; });
    QVERIFY(!store.lastWriteOutcome().ok);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    FolderCallBound::set(*end, FolderCallBound::Clock::time_point::max());
    store.quickCapture("Before the quit", TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
    QVERIFY(store.lastWriteOutcome().ok);
    const QByteArray before = PelkTest::readFile(store.workspacePath());
    const QStringList files = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Read, changed, and the bound passes before the write.
    store.mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) {
        w.settings.dailyCapacityMinutes = 300;
        passed();
    });
    QVERIFY(!store.lastWriteOutcome().ok);
    QCOMPARE(PelkTest::readFile(store.workspacePath()), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
}

QTEST_GUILESS_MAIN(WorkspaceStoreTest)
#include "tst_workspace_store.moc"
