#pragma once
// The only code that reads or writes the shared task workspace file
// ("workspace.json"). The app, the CLI and the sibling focus app each build a
// store over the same file and read, change and write the whole document.
//
// Within a process every operation holds one non-recursive mutex for its
// whole read-change-write; a change that calls the store again is a bug and
// aborts loudly instead of deadlocking. Between processes an advisory lock
// on "workspace.json.lock" serialises read-change-write turns, so concurrent
// writers never lose each other's changes. A writer waits for the lock in the
// kernel's queue up to lockTimeout(); one that still does not get it (or
// cannot open the lock file) writes nothing and reports the failure. Readers
// need no lock: files are replaced atomically.
//
// I/O errors are swallowed at this API, as callers expect, but the outcome of
// the last write is kept (lastWriteOutcome) so callers can tell the user: in
// parts (WorkspaceFailure), which each caller words in its own language. A
// file that exists but is not JSON reads as the empty workspace and is moved
// aside to "workspace.json.unreadable-<time>" before anything is written over
// it, but only once it has held still, unreadable, past a settle time: until
// then it may be another program's, half-way through writing it in place
// without the lock (cut short, then written again). Such a file is waited
// for, up to a deadline on a steady clock; one still changing then is left
// as it is, and the read says so (cannotOpen, kind fileChanging).
// A file that is JSON this version cannot decode (a newer peer's status,
// a higher schemaVersion) also reads as empty, but writes are refused while
// it is there: replacing it would split the user's tasks between two files.
// A file this process may not open or read to the end (permission denied,
// too many open files, an I/O error, a network file system gone stale) is
// not content at all: it is left where it is and writes are refused too.
// A file whose only fault is bad text in a string (invalid UTF-8, a raw
// control character, an unpaired surrogate escape) reads with U+FFFD in
// place of each bad sequence (lastReadDamage says where), and a byte copy
// "workspace.json.damaged-<time>" is kept before the first write replaces it.
// Members this version does not know are kept and written back.
//
// A long-lived writer (the studio) can ask the store to keep the document it
// last wrote: a later turn that finds exactly those bytes on disk takes the
// kept workspace instead of decoding the file again. Any other bytes, however
// small the difference, are decoded as usual.

#include "models/PelkTaskItem.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "services/WorkspaceFailure.h"
#include "services/WorkspaceFileAccess.h"
#include "services/WorkspaceStreamReader.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PelkDistributedNotification;
namespace WorkspaceStoredForm {
struct Read;
}

struct TaskCompletionResult {
    std::optional<PelkTaskItem> completed;
    std::optional<PelkTaskItem> nextRecurrence;
    QList<PelkTaskItem> newlyUnblocked;
};

struct WorkspaceWriteOutcome {
    bool ok = true;
    WorkspaceFailure failure; // what refused the write; kind none when ok
    // Set when an unreadable file was moved aside, whether or not the write
    // that followed succeeded: the workspace is in that copy.
    std::optional<QString> keptUnreadableFile;
    // Where the first syntax error of that file lies, when it can be told.
    std::optional<SyntaxErrorAt> keptUnreadableAt;
    // Set when a file with damaged text was copied before being replaced.
    std::optional<QString> keptDamagedFile;
    // The write was refused only because another process held the lock.
    bool lockBusy = false;
    // The workspace's file system keeps no file modes (FAT): the file was
    // written all the same, without its owner-only mode; the errno of the
    // refusal. Zero when the mode was kept.
    int modeNotKept = 0;
};

// Where a read found text it had to mend (see lastReadDamage).
struct DamagedTextPlace {
    QString task;             // the title of the first task that held it; empty when none is known
    qsizetype otherTasks = 0; // how many more tasks held some
    bool elsewhere = false;   // some lay outside the tasks (or could not be placed)
    // A member name that held it, as read: its value is kept as it was read
    // but not used, so the field it was meant for reads as missing.
    QString key;
};

// What the most recent read found at the workspace path.
enum class WorkspaceFileState {
    missing,        // no file: the empty (or starter) workspace
    readable,       // decoded
    notJson,        // not JSON at all (or not a regular file): kept aside before the next write
    notUnderstood,  // JSON this version cannot decode: writes are refused
    cannotOpen,     // there, but opening or reading it failed (lastReadFailure says why): writes are refused
};

class SharedProductivityStore final {
public:
    using Clock = std::function<QDateTime()>;
    using CalendarSource = std::function<Calendar()>;

    static const QString workspaceDidChangeNotification; // "com.quespoon.productivity.workspaceDidChange"
    static const QString workspaceFileName;              // "workspace.json"
    // Long enough for the slowest honest writer of a large workspace.
    static constexpr std::chrono::milliseconds kDefaultLockTimeout{60000};

    // No directory: $XDG_DATA_HOME/QuespoOn/SharedProductivity. A given
    // directory is the folder itself. The clock and calendar default to the
    // system's; tests pass their own. Touches nothing on disk: the folder is
    // made by the first write, or by makeFolder().
    explicit SharedProductivityStore(const std::optional<QString> &directory = std::nullopt, Clock clock = {},
                                     CalendarSource calendar = {});
    ~SharedProductivityStore();
    SharedProductivityStore(const SharedProductivityStore &) = delete;
    SharedProductivityStore &operator=(const SharedProductivityStore &) = delete;

    // The process-wide store at the standard location.
    static SharedProductivityStore &shared();

    // How long a write waits for another process's write to finish before it
    // gives up and reports the failure. Zero: a write that cannot take the
    // lock at once is refused at once (lastWriteOutcome().lockBusy), for a
    // caller that must never block (the app's UI thread).
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }
    std::chrono::milliseconds lockTimeout() const { return m_lockTimeout; }

    // How a read waits for a file that is not JSON but may be another
    // program's, in the middle of writing it.
    struct ChangingFileWait {
        // How long such a file must have stayed unchanged before it counts
        // as damaged: longer than an editor or a copy pauses between cutting
        // the file short and writing it again.
        std::chrono::milliseconds settle{3000};
        // How long one read or read-change-write turn waits at most, on a
        // steady clock, for it to come out whole or settle.
        std::chrono::milliseconds deadline{5000};
    };
    void setChangingFileWait(ChangingFileWait wait);
    ChangingFileWait changingFileWait() const;

    // Off by default: a one-shot process would only pay for the copy. A
    // store that keeps it also keeps what a load decoded, so the first change
    // after a load does not decode the file again.
    void setKeepsWrittenDocument(bool keep);
    bool keepsWrittenDocument() const;
    // Lets the kept workspace be the caller's copy of it, when the two are
    // equal, so that one process holds each record once; false (and nothing
    // changes) otherwise.
    bool shareKeptDocument(const TaskWorkspaceSnapshot &equal);
    // Whether the file holds, byte for byte, what this store last wrote or
    // decoded (a store that keeps it): a change heard of that left it so
    // was this store's own, or nothing a read would show. Reads the file
    // through a small buffer; never decodes it.
    bool fileHoldsKeptDocument() const;

    // A long-lived writer that holds a workspace of its own (the studio) puts
    // it under the change of the call it gives one to: `rebase` runs in each
    // read-change-write turn of that call, under the lock, with what was read
    // and the state of the file, before the change (a turn taken again runs
    // it again, on the new read). It must not call the store. A change given
    // one reads the document whole; whole-document saves take none.
    using Rebase = std::function<void(TaskWorkspaceSnapshot &read, WorkspaceFileState state)>;

    QString baseDirectory() const { return m_baseDirectory; }
    QString workspacePath() const { return m_workspacePath; }
    // Makes the folder (and its parents) when it is missing, so it can be
    // watched before anything is written there; false when it cannot be.
    bool makeFolder() const;

    bool hasPersistedWorkspace() const;
    // The copies of unreadable files moved aside ("<name>.unreadable-<time>")
    // that lie beside the workspace file, or beside the file its link leads
    // to, oldest first: each may hold tasks the workspace does not.
    QStringList unreadableCopies() const;
    TaskWorkspaceSnapshot loadWorkspace(bool seedStarterIfMissing);
    // How many loads this store has made: a long-lived reader that is told
    // of every write (a file watch) must not load its own writes back.
    quint64 loadCount() const { return m_loads.load(); }
    // For a command that shows only some tasks: loadWorkspace(false) holding
    // only the tasks `keep` accepts, without the whole file or its parsed tree
    // in memory at once where the file allows. Every task is decoded all the
    // same, so a file that cannot be read reads as empty here too, with the
    // same state and problem. `keep` sees the tasks in file order; when the
    // read has to start over (a file of unusual shape is read whole after
    // all), `restart` runs first and `keep` sees them all again.
    // Where the file is exactly as a store wrote it, `take` (when given) sees
    // each task's text first, and a task it takes is not decoded: see
    // WorkspaceStreamReader::read.
    TaskWorkspaceSnapshot loadWorkspaceKeeping(const std::function<bool(const PelkTaskItem &)> &keep,
                                               const std::function<void()> &restart = {},
                                               const WorkspaceStreamReader::Take &take = {});
    // Writes a copy stamped with the current time; the caller's snapshot keeps its own updatedAt.
    void saveWorkspace(const TaskWorkspaceSnapshot &snapshot, bool notifyPeers);
    // A whole-document replacement that keeps what it replaces, both in one
    // turn under the lock, so no other writer's change falls between the
    // copy and the replacement. `keep` sees the workspace as read (with the
    // rebase's changes on top: a long-lived writer's pending changes are in
    // it), what the read found and the file read, and keeps what it must;
    // false leaves the file as it is (nothing written, the last outcome
    // untouched). It runs only while the lock is held, maybe more than once
    // when the file is replaced under the turn. True when the replacement
    // was written (stamped with the current time).
    using KeepBeforeReplace =
        std::function<bool(const TaskWorkspaceSnapshot &read, WorkspaceFileState state, const QString &file)>;
    bool replaceWorkspaceKeeping(const TaskWorkspaceSnapshot &replacement, bool notifyPeers,
                                 const KeepBeforeReplace &keep, const Rebase &rebase = {});

    // The tasks a change is shown. A change shown only the open tasks, or
    // none, may edit the tasks it sees in place and put new ones first, as
    // the single-task operations do. Where the file is as a store wrote it
    // and nothing is kept of the last write (a one-shot process), the other
    // tasks are then never decoded: they are written back as the very bytes
    // they were read as, and the file comes out byte for byte as if every
    // task had been decoded and encoded again. Elsewhere the change sees all.
    enum class TasksShown { all, open, none };

    // The workspace after the change; with fewer tasks shown, only those.
    TaskWorkspaceSnapshot mutateWorkspace(bool seedStarterIfMissing, bool notifyPeers,
                                          const std::function<void(TaskWorkspaceSnapshot &)> &change,
                                          TasksShown shown = TasksShown::all, const Rebase &rebase = {});
    // One turn, seeding off, for a change that is decided by what the file
    // holds: `change` sees the workspace read under the lock and returns
    // false to leave the file as it is (nothing written, nobody told, the
    // last write's outcome untouched). True when `change` asked for the write.
    bool changeWorkspaceIf(bool notifyPeers, const std::function<bool(TaskWorkspaceSnapshot &)> &change,
                           TasksShown shown = TasksShown::all, const Rebase &rebase = {});

    // Runs `handler` on the main thread (queued) for every change notification
    // that another process posts. Keep the token; destroying it stops observing.
    std::unique_ptr<PelkDistributedNotification> observeExternalChanges(std::function<void()> handler) const;

    // Single-task operations, each one read-change-write turn with seeding off.
    std::optional<PelkTaskItem> quickCapture(const QString &rawInput, TaskStatus defaultStatus, const QDateTime &now,
                                             bool notifyPeers);
    TaskCompletionResult markTaskCompleted(const QUuid &taskID, const QDateTime &completedAt, bool notifyPeers);
    // What markTaskCompleted does to the records, for a caller already inside
    // a turn: the task done, its blocks closed, its dependants freed and its
    // next occurrence added. Nothing changes for an unknown id.
    static TaskCompletionResult completeTask(TaskWorkspaceSnapshot &ws, const QUuid &taskID,
                                             const QDateTime &completedAt, const Calendar &calendar);
    std::optional<PelkTaskItem> toggleSubtask(const QUuid &taskID, const QUuid &subtaskID, bool notifyPeers);
    std::optional<PelkTaskItem> recordCompletedFocusSession(const QUuid &forTaskID, double durationSeconds,
                                                            bool incrementPomodoro, bool notifyPeers);
    // What the three operations above do to the records, for a caller
    // already inside a turn; each returns the task as changed, or nothing.
    static std::optional<PelkTaskItem> captureTask(TaskWorkspaceSnapshot &ws, const QString &rawInput,
                                                   TaskStatus defaultStatus, const QDateTime &now,
                                                   const Calendar &calendar);
    static std::optional<PelkTaskItem> flipSubtask(TaskWorkspaceSnapshot &ws, const QUuid &taskID,
                                                   const QUuid &subtaskID, const QDateTime &stamp);
    static std::optional<PelkTaskItem> creditFocusSession(TaskWorkspaceSnapshot &ws, const QUuid &forTaskID,
                                                          double durationSeconds, bool incrementPomodoro,
                                                          const QDateTime &stamp);

    // What happened to the most recent write of this store (any thread).
    WorkspaceWriteOutcome lastWriteOutcome() const;
    // Whether the most recent read found a file that exists but cannot be
    // decoded (and so read as the empty or starter workspace).
    bool lastReadFoundUnreadableFile() const
    {
        const WorkspaceFileState state = lastReadState();
        return state == WorkspaceFileState::notJson || state == WorkspaceFileState::notUnderstood
            || state == WorkspaceFileState::cannotOpen;
    }
    WorkspaceFileState lastReadState() const;
    // Why the most recent read could not give the file: for a file this
    // version does not understand, the first thing that could not be read
    // (notUnderstood, damagedValue); for one that cannot be opened, the
    // errno or the link that leads nowhere. Kind none otherwise; for a file
    // that is not JSON, notJsonAt says where its first syntax error lies.
    WorkspaceFailure lastReadFailure() const;
    // What keeps the workspace file from being opened for reading right
    // now, when it is there (cannotOpen or a link kind); nothing otherwise.
    std::optional<WorkspaceFailure> cannotRead() const;
    // The same for the most recent read (lastReadState() is cannotOpen).
    std::optional<WorkspaceFailure> lastCannotRead() const;
    // For a file read with bad text mended (U+FFFD in each bad sequence's
    // place): where that damaged text lay; nothing when the read mended none.
    std::optional<DamagedTextPlace> lastReadDamage() const;
    // For a file that is not understood because damaged text fell in a value
    // the store must understand: which; nothing otherwise.
    std::optional<DamagedValue> lastReadDamagedValue() const;

    static QString standardDirectory();

private:
    class Turn;
    using FileStamp = WorkspaceFileAccess::FileStamp;
    struct ReadResult {
        TaskWorkspaceSnapshot snapshot = TaskWorkspaceSnapshot::empty(QDateTime());
        bool fellBack = false;
        // The file read: the workspace path, or where its link led when the
        // turn read it (resolved once: the write goes there or not at all),
        // and its stamp just before the read.
        QString file;
        FileStamp stamp;
        WorkspaceFileState state = WorkspaceFileState::missing;
        WorkspaceFailure failure; // why it could not be given, when it could not
        // Size and digest of the bytes decoded, for a store that keeps them.
        std::optional<std::pair<qsizetype, std::array<quint64, 2>>> decoded;
        // The file changed while it was read: what was read says nothing of it.
        bool changedWhileRead = false;
        // The bytes of a file read as not JSON, until where its first syntax
        // error lies is told (once it has settled so).
        std::optional<QByteArray> notJsonBytes;
        // The bytes read, when they were decoded only once bad text was mended,
        // or when mending left a value the store must understand damaged.
        std::optional<QByteArray> damagedOriginal;
        std::optional<DamagedValue> damagedValue;
    };
    // What this store last wrote: the bytes' size and 128-bit digest (the
    // bytes themselves would cost the file's size for as long as the studio
    // runs) and the workspace they encode.
    struct KeptDocument {
        qsizetype size = 0;
        std::array<quint64, 2> digest{};
        TaskWorkspaceSnapshot snapshot;
    };
    using SteadyTime = std::chrono::steady_clock::time_point;
    // A file that is not JSON may be another writer's, made without the
    // lock and not yet written whole: it is read again while it changes,
    // and counts as not JSON only once it has held still past the settle
    // time. One still unsettled at `deadline` reads as cannotOpen.
    ReadResult readSettled(bool seedStarterIfMissing, SteadyTime deadline) const;
    // One read of the file as it is at this moment, without waiting; given
    // up (cannotOpen, kind fileChanging) when the file is still changing
    // as the deadline passes while it is read.
    ReadResult readAsItIs(bool seedStarterIfMissing, SteadyTime deadline) const;
    // The failure of a read given up on a file that kept changing.
    WorkspaceFailure stillChanging() const;
    // The deadline of a turn that begins now.
    SteadyTime turnDeadline() const;
    // How a turn ended.
    enum class TurnEnd {
        written,
        refused,      // lastWriteOutcome() says why
        placeChanged, // the place no longer held what the read found there: read again
        left,         // the change asked for no write
    };
    // One read-change-write turn under `turn`'s lock: the read, `rebase`
    // under it (when given), then `change`, which returns
    // whether to write. When the place no longer holds what the read found
    // there by the time of the write (a file made where there was none or
    // where an unreadable one was moved aside, the file replaced, a link led
    // elsewhere), nothing is written and the turn is taken again from a new
    // read, a few times at most: `change` may run more than once, each time
    // on a different snapshot, and only its last run counts. `read` is left
    // holding that run's snapshot and what the read found.
    // Every read of the turn is done by `deadline`, or says the file is
    // changing.
    TurnEnd takeTurn(const Turn &turn, bool seedStarterIfMissing, const Rebase &rebase,
                     const std::function<bool(ReadResult &)> &change, ReadResult &read, SteadyTime deadline);
    void noteRead(WorkspaceFileState state, const WorkspaceFailure &failure = {}) const;
    void noteDamage(const std::optional<DamagedTextPlace> &place, const std::optional<DamagedValue> &value) const;
    // A byte copy of damaged bytes beside `file`: the copy an earlier attempt
    // made of the same bytes when it is still there, a new one otherwise.
    std::optional<QString> keepDamagedCopy(const QString &file, const QByteArray &bytes);
    // A change in one turn, with only some tasks decoded where the file
    // and this store allow it; `result` (when given) gets what was written.
    TurnEnd changeWorkspace(bool seedStarterIfMissing, const std::function<bool(TaskWorkspaceSnapshot &)> &change,
                            TasksShown shown, TaskWorkspaceSnapshot *result, const Rebase &rebase);
    // One turn's read and write with only some tasks decoded; nothing when
    // the file or this store does not allow it, before anything is changed.
    std::optional<TurnEnd> changeShown(const Turn &turn, TasksShown shown,
                                       const std::function<bool(TaskWorkspaceSnapshot &)> &change,
                                       TaskWorkspaceSnapshot *result, SteadyTime deadline);
    // Writes under the turn's lock; refuses when the turn holds no lock or the
    // file on disk is one this version does not understand.
    // With `carried`, the tasks `snapshot` does not hold are written as the
    // bytes that read found them as.
    TurnEnd writeDocument(const Turn &turn, const TaskWorkspaceSnapshot &snapshot, const ReadResult &onDisk,
                          const WorkspaceStoredForm::Read *carried = nullptr);
    void recordOutcome(WorkspaceWriteOutcome outcome);
    void postChange() const;
    QDateTime now() const;
    Calendar calendar() const;

    QString m_baseDirectory;
    QString m_workspacePath;
    QString m_lockPath;
    Clock m_clock;
    CalendarSource m_calendar;
    mutable std::mutex m_mutex;
    mutable std::mutex m_outcomeMutex;
    WorkspaceWriteOutcome m_lastOutcome;
    std::chrono::milliseconds m_lockTimeout = kDefaultLockTimeout;
    // Guarded by m_mutex.
    ChangingFileWait m_changingFileWait;
    std::atomic<bool> m_keepWritten = false;
    std::atomic<quint64> m_loads = 0;
    // Guarded by m_mutex: only turns read or replace it.
    std::optional<KeptDocument> m_kept;
    mutable std::mutex m_readMutex;
    mutable WorkspaceFileState m_lastReadState = WorkspaceFileState::missing;
    mutable WorkspaceFailure m_lastReadFailure;
    mutable std::optional<DamagedTextPlace> m_lastReadDamage;
    mutable std::optional<DamagedValue> m_lastReadDamagedValue;
    // Guarded by m_mutex: an unreadable file this turn moved aside before a
    // file appeared at its place, for the outcome of the turn's last write.
    std::optional<QString> m_movedAsideInTurn;
    // Guarded by m_mutex: the last copy kept of damaged bytes.
    std::optional<std::pair<std::array<quint64, 2>, QString>> m_damagedCopy;
};
