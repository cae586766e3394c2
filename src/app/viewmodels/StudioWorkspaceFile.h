#pragma once
// The studio's work at its workspace file: the store's own thread, the
// watch on the file's folder, the reads and write turns sent to that
// thread, and what the file is known to hold between them (the copy last
// read or written, the base the next merge puts our changes on, whether the
// file was taken away). Results come back on the window's thread, queued to
// the context object it is given, through the callbacks it is given; a
// write turn comes back as one outcome (StudioWriteOutcome) that the view
// model shows. Nothing here touches the file system on the window's thread.
// Main thread only.

#include "StudioWriteOutcome.h"

#include "models/TaskWorkspaceSnapshot.h"
#include "services/KeptWorkspaceChanges.h"
#include "services/SharedProductivityStore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PelkAppLogger;
class WorkspaceFileWatch;
class PelkOrderedWorker;

class StudioWorkspaceFile final {
public:
    // What a turn sent to the store's thread starts from.
    struct HeldForTurn {
        TaskWorkspaceSnapshot workspace = TaskWorkspaceSnapshot::empty(QDateTime());
        TaskWorkspaceSnapshot persisted = TaskWorkspaceSnapshot::empty(QDateTime());
        bool unsaved = false;
        bool heldFromFile = false;
    };
    // What that turn's rebase found at the file.
    struct TurnFindings {
        std::optional<TaskWorkspaceSnapshot> base;
        bool foundMissing = false;
        std::optional<std::pair<qsizetype, qsizetype>> foundReplaced;
        std::optional<bool> fileTakenAway;
    };
    // What a read of the store's thread found, as the store tells it.
    struct StoreRead {
        WorkspaceFileState state = WorkspaceFileState::missing;
        WorkspaceFailure failure;
        std::optional<DamagedTextPlace> damage;
        std::optional<DamagedValue> damagedValue;
        bool unreadable = false;
        // Something is at the workspace path (looked at on the store's thread).
        bool fileThere = false;
        static StoreRead of(const SharedProductivityStore &store);
    };
    struct TurnResult {
        TaskWorkspaceSnapshot written = TaskWorkspaceSnapshot::empty(QDateTime());
        // What the turn made is what was sent, but for the time it was
        // stamped with: nobody else changed anything meanwhile.
        bool sameAsSent = false;
        WorkspaceWriteOutcome outcome;
        StoreRead read;
        TurnFindings findings;
    };

    // What the owner is told, and asked, on the window's thread.
    struct Callbacks {
        // What is held now and its revision, for a read to compare with.
        std::function<const TaskWorkspaceSnapshot &()> held;
        std::function<quint64()> revision;
        // A read is back: what it read, what it found, and whether it is
        // what is held (and nothing changed since it was sent).
        std::function<void(TaskWorkspaceSnapshot read, StoreRead found, bool sameAsHeld)> readBack;
        // The watch saw the file go.
        std::function<void()> takenAway;
    };

    // Change notices that pile up while a read is away are read once more,
    // this long after it is back.
    static constexpr int readAgainMilliseconds = 150;

    // `context` receives every result (queued), so that they come back in
    // the order their jobs ran, with whatever else the owner posts through
    // worker(). The watch is armed at once, on the store's thread.
    StudioWorkspaceFile(SharedProductivityStore &store, bool onCallerThread, QObject *context, PelkAppLogger &logger,
                        Callbacks callbacks);
    // The store's thread ends its job before what the job reads goes.
    ~StudioWorkspaceFile();
    StudioWorkspaceFile(const StudioWorkspaceFile &) = delete;
    StudioWorkspaceFile &operator=(const StudioWorkspaceFile &) = delete;

    // The store's thread, for the owner's other jobs.
    PelkOrderedWorker &worker() const { return *m_worker; }

    // ---- Reads ------------------------------------------------------------
    // `ifChanged`: only when the file no longer holds what the store last
    // read or wrote (a write heard of may be the app's own).
    void requestRead(bool ifChanged = false);
    // One of the app's windows was activated: where the file cannot be
    // watched, the moment to look whether another program changed it.
    void windowActivated();
    bool readInFlight() const { return m_readInFlight; }

    // ---- Write turns --------------------------------------------------------
    // What a turn of the app starts from: what is held, and what is known
    // of the file. Notes first whether the watch saw the file go.
    HeldForTurn heldForTurn(const TaskWorkspaceSnapshot &workspace, bool unsaved);
    // One turn at a time: while one is away, the next is only asked for,
    // and takes everything held by the time it goes. `quietFailure` false:
    // a change of the user's waits for it, and a failure of it is told.
    bool writeInFlight() const { return m_writeInFlight; }
    void askWriteAgain(bool quietFailure);
    // Whether a turn was asked for meanwhile, and whether quietly (false)
    // or not; asking is over.
    std::pair<bool, bool> takeWriteAgain();
    // Sends the turn; `done` gets its result on the window's thread, the
    // next turn free to go.
    void postTurn(const HeldForTurn &held, std::function<void(TurnResult)> done);
    // The quit's turn, sent after every job before it, waiting at most
    // `lockWait` for another writer's lock; the quit waits for its result
    // in steps of its own choosing (a local copy may be kept meanwhile).
    class QuitTurn {
    public:
        // Nothing when it has not ended by `deadline`.
        std::optional<TurnResult> waitUntil(std::chrono::steady_clock::time_point deadline);

    private:
        friend class StudioWorkspaceFile;
        struct State;
        std::shared_ptr<State> m_state;
    };
    QuitTurn postQuitTurn(const HeldForTurn &held, std::chrono::milliseconds lockWait);
    // A turn's result taken (the quit's too): the next turn is free to go,
    // what the file holds now, the base of the next merge and whether the
    // file is ours again are noted, and what it came to is told, once.
    StudioWriteOutcome takeTurn(const TurnResult &result, const StudioWriteTurns::Seen &seen);
    // The next turn writes back what is held to a file taken away.
    void writingBack() { m_turns.writingBack(); }
    // What the last failed turn found at the workspace path.
    const std::optional<WorkspaceFileState> &failedTurnState() const { return m_turns.failedTurnState(); }
    // The rebase a turn of ours gives the store: every change it makes for
    // us starts from what we held when the turn was sent, when the file
    // cannot give it, and keeps our unsaved changes on top; `found` takes
    // what it found. Runs on the store's thread, within the call.
    static SharedProductivityStore::Rebase rebaseFor(const HeldForTurn &held, TurnFindings &found);
    // Whether a file found in place of ours holds none of the records ours
    // held (and ours held some): another writer's new start rather than our
    // file replaced whole. Decided at every turn from what is held and what
    // is read, with or without a file watch.
    static bool isNewStart(const TaskWorkspaceSnapshot &persisted, const TaskWorkspaceSnapshot &found);

    // At quit, with nothing unsaved: only a read tells whether the file at
    // the place is still ours or another writer's new start (a watch sees no
    // file put over ours, and there may be no watch at all). Nothing when the
    // read did not end within `limit`.
    struct QuitLook {
        bool newStart = false;
        bool exists = true;
    };
    std::optional<QuitLook> lookAtQuit(std::chrono::milliseconds limit);

    // ---- Recovery copies --------------------------------------------------------
    // What a recovery copy is made of, taken on the window's thread.
    struct RecoveryCopyRequest {
        QByteArray bytes;
        QString fileName;
        QString ownCopy; // this session's copy, brought up to date in its place
        QString workspacePath;
        quint64 revision = 0;
        bool changesOnly = false;
        bool fileUnread = false;
    };
    // Where the copy was kept (empty: nowhere) and why the last folder tried
    // refused it.
    struct RecoveryCopyKept {
        QString path;
        QString error;
    };
    // Copies earlier sessions left.
    struct EarlierCopies {
        QStringList whole;         // newer than the file: what it lacks
        QStringList olderThanFile; // the file changed after them
        // Copies the file holds whole, removed: nothing of them was lost.
        QStringList heldByFile;
        QStringList changesOnly;
        QStringList aside; // unreadable files moved aside
        // Changes kept at a quit whose folder did not answer: put back by
        // the start, or left when they are not this workspace's.
        KeptWorkspaceChanges::Found keptChanges;
    };
    // "workspace.json.recovered-<UTC time>", or "recovered-changes-" when
    // what the app holds are only the changes made since it started.
    static QString recoveryFileName(bool changesOnly, const QDateTime &at);
    // The file system's part, on whichever thread writes the copy: a copy
    // this session already keeps is brought up to date in its place.
    static RecoveryCopyKept writeRecoveryCopy(const RecoveryCopyRequest &request);
    // Writes the copy on the store's thread; `done` gets where it was kept.
    void postRecoveryCopy(const RecoveryCopyRequest &request, std::function<void(RecoveryCopyKept)> done);
    // Lists the folders on the store's thread (a network home or a slow disk
    // holds that thread, never the window's); `done` gets what they hold.
    void findEarlierCopies(const QString &ownCopy, std::function<void(EarlierCopies)> done);
    // Recovery copies written or looked for on the store's thread.
    int copiesInFlight() const { return m_copiesInFlight; }

    // ---- Import ----------------------------------------------------------------
    // An import's one turn: the copy of what it replaces, then the backup.
    struct ImportTurn {
        bool written = false;
        bool keepRan = false;
        bool keptFirst = true;
        int keepFailure = 0;
        QString kept;
        WorkspaceWriteOutcome outcome;
        StoreRead read;
        TurnFindings findings;
    };
    // A backup picked by mistake would take every task made since with it:
    // what it replaces is kept first ("<file>.before-import-<UTC `at`>"), or
    // nothing is replaced. The copy and the replacement are one turn under
    // the lock, on the store's thread, and changes of ours that wait to be
    // saved are in the copy: the turn puts them on top of the file before
    // the copy is taken. `done` gets how it went.
    void postImport(const HeldForTurn &held, const TaskWorkspaceSnapshot &decoded, const QDateTime &at,
                    std::function<void(const ImportTurn &)> done);
    // An import's turn taken as a write turn's is; `written`: what the file
    // holds when it went through.
    StudioWriteOutcome takeImport(const ImportTurn &import, const TaskWorkspaceSnapshot &written,
                                  const StudioWriteTurns::Seen &seen);

    // ---- Files the user chooses --------------------------------------------------
    // On the store's thread too, after every job posted before them, so a
    // slow or hung drive the user picked holds that thread, never the
    // window's, and two of them in a row end in the order they were asked.
    //
    // Writes `bytes` to `path`: a link there is the file it leads to, as a
    // dialog's "replace" means; a file already there keeps its permissions,
    // a new one gets what the user's umask allows. `done` gets 0, or the
    // system's reason the write failed.
    void postExport(const QString &path, QByteArray bytes, std::function<void(int failure)> done);
    // The file system's part of it, on whichever thread writes.
    static int writeChosenFile(const QString &path, const QByteArray &bytes);
    // Reads `path` and gives its bytes to `decode`, both on the store's
    // thread (decoding a large backup is no work for the window either);
    // `done` gets what `decode` made of them, nothing when the file could
    // not be read.
    using BackupDecoder = std::function<std::optional<TaskWorkspaceSnapshot>(const QByteArray &bytes)>;
    void postBackupRead(const QString &path, BackupDecoder decode,
                        std::function<void(std::optional<TaskWorkspaceSnapshot>)> done);
    // Exports written or backups read on the store's thread.
    int chosenFilesInFlight() const { return m_chosenFilesInFlight; }

    // ---- What the file is known to hold -------------------------------------
    // The last load or the last successful write. The save at quit writes
    // only what differs from it.
    const TaskWorkspaceSnapshot &persisted() const { return m_persisted; }
    void setPersisted(TaskWorkspaceSnapshot persisted) { m_persisted = std::move(persisted); }
    // What is held was read from the file or written to it: a file missing
    // since then was taken away, not never made.
    bool heldFromFile() const { return m_heldFromFile; }
    void setHeldFromFile(bool held) { m_heldFromFile = held; }
    // The file went away since what is held was read or written: a file in
    // its place now is another writer's new start, and all we hold is ours.
    bool takenAway() const { return m_takenAway; }
    void setTakenAway(bool takenAway) { m_takenAway = takenAway; }
    // Takes what the watch queued: whether the file went meanwhile.
    void noteTakenAway();

private:
    StudioWriteOutcome takeOutcome(const WorkspaceWriteOutcome &outcome, const StoreRead &read,
                                   const TurnFindings &found, const TaskWorkspaceSnapshot &written,
                                   const StudioWriteTurns::Seen &seen);
    // The app itself moved the file aside: nothing the watch queued is
    // another program's.
    void discardQueuedWatch();
    // Arms the watch on the store's thread (the folder may have been made
    // anew); says once in the log when there can be none.
    void armWatch();
    void readAgainShortly();
    static void rebaseTurn(const HeldForTurn &held, TurnFindings &found, TaskWorkspaceSnapshot &read,
                           WorkspaceFileState state);
    static void runTurn(SharedProductivityStore &store, const HeldForTurn &held, std::chrono::milliseconds lockWait,
                        TurnResult &result);
    static bool keepCopyAt(const RecoveryCopyRequest &request, const QString &path, RecoveryCopyKept &kept);
    static void keepCopyInFirstOf(const RecoveryCopyRequest &request, const QStringList &folders, RecoveryCopyKept &kept);
    // What a whole recovery copy is to the file: all of it there (only the
    // time of the write differs), or the file written before or after it.
    enum class CopyAgainstFile { heldByFile, newerThanFile, olderThanFile };
    static CopyAgainstFile compareWithFile(const QString &copy, const QString &file);
    static EarlierCopies earlierCopiesOf(const SharedProductivityStore &store, const QString &ownCopy);

    SharedProductivityStore &m_store;
    QPointer<QObject> m_context;
    PelkAppLogger &m_logger;
    Callbacks m_callbacks;
    // Watches the workspace file being taken away or written while the app
    // runs; armed on the store's thread. Goes after the worker: jobs end
    // before it goes.
    std::unique_ptr<WorkspaceFileWatch> m_watch;
    // Jobs on it touch the store and what they were given, never the owner;
    // results come back queued.
    std::unique_ptr<PelkOrderedWorker> m_worker;
    TaskWorkspaceSnapshot m_persisted = TaskWorkspaceSnapshot::empty(QDateTime());
    bool m_heldFromFile = false;
    bool m_takenAway = false;
    // What the turns came to, across turns.
    StudioWriteTurns m_turns;
    bool m_writeInFlight = false;
    bool m_writeAgain = false;
    bool m_writeAgainTold = false;
    bool m_readInFlight = false;
    bool m_readAgain = false;
    // Only watch events asked for the read again: the file is looked at first.
    bool m_readAgainIfChanged = false;
    // The log said that the file is followed only at window activation.
    bool m_loggedNoWatch = false;
    int m_copiesInFlight = 0;
    int m_chosenFilesInFlight = 0;
};
