#include "StudioWorkspaceFile.h"

#include "engine/WorkspaceMerge.h"
#include "foundation/PelkAppLogger.h"
#include "json/Json.h"
#include "models/WorkspaceRecordSharing.h"
#include "support/WorkspaceFileWatch.h"
#include "foundation/PelkOrderedWorker.h"
#include "services/RecoveryCopyFolders.h"
#include "util/AtomicFile.h"
#include "util/NewFileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

namespace {

const QString kRecoveredInfix = QStringLiteral(".recovered-");
// What a copy holds when the app never held the file's own content.
const QString kChangesOnlyTag = QStringLiteral("changes-");

} // namespace

StudioWorkspaceFile::StudioWorkspaceFile(SharedProductivityStore &store, bool onCallerThread, QObject *context,
                                         PelkAppLogger &logger, Callbacks callbacks)
    : m_store(store), m_context(context), m_logger(logger), m_callbacks(std::move(callbacks))
{
    // Watched from before the first read: a file taken away or written
    // right after it is still seen.
    m_watch = std::make_unique<WorkspaceFileWatch>(
        m_store.workspacePath(),
        [this] {
            if (m_callbacks.takenAway)
                m_callbacks.takenAway();
        },
        [this] { requestRead(true); });
    m_worker = std::make_unique<PelkOrderedWorker>(onCallerThread ? PelkOrderedWorker::Mode::callerThread
                                                                  : PelkOrderedWorker::Mode::ownThread,
                                                   QStringLiteral("workspace store"));
    armWatch();
}

StudioWorkspaceFile::~StudioWorkspaceFile()
{
    m_worker.reset();
}

StudioWorkspaceFile::StoreRead StudioWorkspaceFile::StoreRead::of(const SharedProductivityStore &store)
{
    return StoreRead{store.lastReadState(),        store.lastReadFailure(),
                     store.lastReadDamage(),       store.lastReadDamagedValue(),
                     store.lastReadFoundUnreadableFile(), QFileInfo::exists(store.workspacePath())};
}

// ---- Reads ------------------------------------------------------------------

void StudioWorkspaceFile::requestRead(bool ifChanged)
{
    if (m_readInFlight) {
        // Many notices while one read is away make one more read, not many;
        // a look first when only the watch asked for it.
        m_readAgainIfChanged = (m_readAgain ? m_readAgainIfChanged : true) && ifChanged;
        m_readAgain = true;
        return;
    }
    m_readInFlight = true;
    struct Read {
        TaskWorkspaceSnapshot snapshot = TaskWorkspaceSnapshot::empty(QDateTime());
        StoreRead found;
        bool unchanged = false;
        bool sameAsHeld = false;
    };
    auto read = std::make_shared<Read>();
    SharedProductivityStore *store = &m_store;
    WorkspaceFileWatch *watch = m_watch.get();
    const quint64 sentAt = m_callbacks.revision();
    m_worker->post(
        m_context,
        [store, watch, read, held = m_callbacks.held(), ifChanged] {
            // A link pointed elsewhere since the last read is watched where
            // it leads now, before the file there is read.
            watch->followLinks();
            // The app's own write, or one that left the file as last read:
            // nothing to read again.
            if (ifChanged && store->fileHoldsKeptDocument()) {
                read->unchanged = true;
                return;
            }
            read->snapshot = store->loadWorkspace(false);
            read->found = StoreRead::of(*store);
            // Records that did not change share what is held already, so
            // taking the read costs the window's thread little.
            WorkspaceRecordSharing::shareUnchanged(read->snapshot, held);
            store->shareKeptDocument(read->snapshot);
            // Compared here, off the window's thread: what did not change
            // need not be shown again.
            read->sameAsHeld = read->found.state == WorkspaceFileState::readable && read->snapshot == held;
        },
        [context = m_context, this, read, sentAt] {
            if (!context)
                return;
            m_readInFlight = false;
            if (!read->unchanged)
                m_callbacks.readBack(std::move(read->snapshot), std::move(read->found),
                                     read->sameAsHeld && m_callbacks.revision() == sentAt);
            readAgainShortly();
        });
}

void StudioWorkspaceFile::readAgainShortly()
{
    if (!std::exchange(m_readAgain, false))
        return;
    // Notices that came while the read was away (a script adding tasks
    // one after another) make one more read, a moment later: the window
    // shows their changes a fraction of a second late rather than
    // spending its time taking every one of them.
    m_readInFlight = true;
    const bool ifChanged = std::exchange(m_readAgainIfChanged, false);
    QTimer::singleShot(std::chrono::milliseconds(readAgainMilliseconds), m_context, [context = m_context, this, ifChanged] {
        if (!context)
            return;
        m_readInFlight = false;
        requestRead(ifChanged);
    });
}

void StudioWorkspaceFile::windowActivated()
{
    // Without a watch, nothing else tells the app of another program's
    // change to the file.
    if (!m_watch->isWatching())
        requestRead(true);
}

void StudioWorkspaceFile::armWatch()
{
    WorkspaceFileWatch *watch = m_watch.get();
    const SharedProductivityStore *store = &m_store;
    auto armed = std::make_shared<bool>(false);
    // The watch outlives the worker: jobs end before it goes. A first start
    // has no folder yet to watch; it is made here, off the window's thread,
    // as the first writer would make it.
    m_worker->post(
        m_context,
        [watch, store, armed] {
            store->makeFolder();
            *armed = watch->arm();
        },
        [context = m_context, this, armed] {
            if (!context || *armed || std::exchange(m_loggedNoWatch, true))
                return;
            m_logger.warn(QStringLiteral("The workspace file cannot be watched (the system's limit of file watches "
                                         "is used up): changes other programs make to it are shown only when a "
                                         "window of the app is activated"),
                          QStringLiteral("store"));
        });
}

void StudioWorkspaceFile::noteTakenAway()
{
    if (m_watch && m_watch->takeTakenAway())
        m_takenAway = true;
}

void StudioWorkspaceFile::discardQueuedWatch()
{
    if (m_watch)
        m_watch->discardQueued();
}

// ---- Write turns --------------------------------------------------------------

StudioWorkspaceFile::HeldForTurn StudioWorkspaceFile::heldForTurn(const TaskWorkspaceSnapshot &workspace, bool unsaved)
{
    noteTakenAway();
    return HeldForTurn{workspace, m_persisted, unsaved, m_heldFromFile};
}

void StudioWorkspaceFile::askWriteAgain(bool quietFailure)
{
    m_writeAgain = true;
    m_writeAgainTold = m_writeAgainTold || !quietFailure;
}

std::pair<bool, bool> StudioWorkspaceFile::takeWriteAgain()
{
    const bool again = std::exchange(m_writeAgain, false);
    const bool told = std::exchange(m_writeAgainTold, false);
    return {again, told};
}

void StudioWorkspaceFile::runTurn(SharedProductivityStore &store, const HeldForTurn &held,
                                  std::chrono::milliseconds lockWait, TurnResult &result)
{
    const std::chrono::milliseconds usual = store.lockTimeout();
    if (lockWait.count() >= 0)
        store.setLockTimeout(lockWait);
    // An empty change: the rebase puts what we hold on top of the file.
    result.written = store.mutateWorkspace(false, true, [](TaskWorkspaceSnapshot &) {},
                                           SharedProductivityStore::TasksShown::all, rebaseFor(held, result.findings));
    if (lockWait.count() >= 0)
        store.setLockTimeout(usual);
    result.outcome = store.lastWriteOutcome();
    result.read = StoreRead::of(store);
    // Compared here, off the window's thread: a large workspace takes a
    // moment, and an unchanged one need not be shown again.
    TaskWorkspaceSnapshot stampedAsSent = result.written;
    stampedAsSent.updatedAt = held.workspace.updatedAt;
    result.sameAsSent = stampedAsSent == held.workspace;
    if (!result.sameAsSent)
        WorkspaceRecordSharing::shareUnchanged(result.written, held.workspace);
    // One copy of each record between the store's kept document and ours.
    store.shareKeptDocument(result.written);
}

void StudioWorkspaceFile::postTurn(const HeldForTurn &held, std::function<void(TurnResult)> done)
{
    auto result = std::make_shared<TurnResult>();
    SharedProductivityStore *store = &m_store;
    m_writeInFlight = true;
    m_worker->post(
        m_context, [store, held, result] { runTurn(*store, held, std::chrono::milliseconds(-1), *result); },
        [context = m_context, this, result, done = std::move(done)] {
            if (!context)
                return;
            m_writeInFlight = false;
            done(std::move(*result));
        });
}

struct StudioWorkspaceFile::QuitTurn::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    TurnResult result;
};

std::optional<StudioWorkspaceFile::TurnResult>
StudioWorkspaceFile::QuitTurn::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_state->mutex);
    if (!m_state->ended.wait_until(lock, deadline, [this] { return m_state->done; }))
        return std::nullopt;
    return m_state->result;
}

StudioWorkspaceFile::QuitTurn StudioWorkspaceFile::postQuitTurn(const HeldForTurn &held,
                                                                std::chrono::milliseconds lockWait)
{
    QuitTurn turn;
    turn.m_state = std::make_shared<QuitTurn::State>();
    SharedProductivityStore *store = &m_store;
    m_worker->post(
        nullptr,
        [store, held, lockWait, state = turn.m_state] {
            TurnResult result;
            runTurn(*store, held, lockWait, result);
            std::lock_guard guard(state->mutex);
            state->result = std::move(result);
            state->done = true;
            state->ended.notify_all();
        },
        {});
    return turn;
}

// ---- What the file is known to hold -----------------------------------------

StudioWriteOutcome StudioWorkspaceFile::takeTurn(const TurnResult &result, const StudioWriteTurns::Seen &seen)
{
    m_writeInFlight = false;
    return takeOutcome(result.outcome, result.read, result.findings, result.written, seen);
}

StudioWriteOutcome StudioWorkspaceFile::takeImport(const ImportTurn &import, const TaskWorkspaceSnapshot &written,
                                                  const StudioWriteTurns::Seen &seen)
{
    return takeOutcome(import.outcome, import.read, import.findings, written, seen);
}

StudioWriteOutcome StudioWorkspaceFile::takeOutcome(const WorkspaceWriteOutcome &outcome, const StoreRead &read,
                                                   const TurnFindings &found, const TaskWorkspaceSnapshot &written,
                                                   const StudioWriteTurns::Seen &seen)
{
    if (found.fileTakenAway)
        m_takenAway = *found.fileTakenAway;
    // Our own move of an unreadable file aside is no file taken away.
    if (outcome.keptUnreadableFile)
        discardQueuedWatch();
    if (!outcome.ok) {
        // What the failed turn read is what the file holds now (the base the
        // next merge puts our changes on); an unreadable file it moved aside
        // left nothing.
        if (found.base)
            m_persisted = *found.base;
        else if (outcome.keptUnreadableFile)
            m_persisted = TaskWorkspaceSnapshot::empty(QDateTime());
    } else {
        // What was noted taken away before this turn read is back at its place.
        m_takenAway = false;
        m_persisted = written;
        m_heldFromFile = true;
        // The folder may have been made anew by this write.
        armWatch();
    }
    StudioWriteTurns::Turn turn{outcome,           read.state,   read.fileThere, found.foundMissing,
                                found.foundReplaced, m_store.workspacePath(), seen};
    return m_turns.tell(turn);
}

bool StudioWorkspaceFile::isNewStart(const TaskWorkspaceSnapshot &persisted, const TaskWorkspaceSnapshot &found)
{
    QSet<QUuid> known;
    for (const PelkTaskItem &t : persisted.tasks)
        known.insert(t.id);
    for (const TaskProject &p : persisted.projects)
        known.insert(p.id);
    for (const TimeBlockSlot &b : persisted.timeBlocks)
        known.insert(b.id);
    const auto sharesOne = [&known](const auto &records) {
        return std::any_of(records.cbegin(), records.cend(), [&known](const auto &r) { return known.contains(r.id); });
    };
    return !known.isEmpty() && !sharesOne(found.tasks) && !sharesOne(found.projects) && !sharesOne(found.timeBlocks);
}

SharedProductivityStore::Rebase StudioWorkspaceFile::rebaseFor(const HeldForTurn &held, TurnFindings &found)
{
    return [&held, &found](TaskWorkspaceSnapshot &read, WorkspaceFileState state) { rebaseTurn(held, found, read, state); };
}

void StudioWorkspaceFile::rebaseTurn(const HeldForTurn &held, TurnFindings &found, TaskWorkspaceSnapshot &read,
                                     WorkspaceFileState state)
{
    // Should this turn's write fail, what it read is what the file holds:
    // only what we hold beyond that is ours to put on top later.
    found = TurnFindings{};
    switch (state) {
    case WorkspaceFileState::readable:
        found.base = read;
        found.fileTakenAway = false;
        if (held.heldFromFile && isNewStart(held.persisted, read)) {
            // Another writer started a new file in place of ours (deleted
            // first, or put over it whole; seen going or not): it knows
            // nothing of what we hold, so all of it is ours to put beside
            // what it holds. (A file that holds records of ours is our file
            // replaced whole, as a sync tool does: the merge below keeps
            // what it changed and removed.)
            QSet<QUuid> theirs;
            for (const PelkTaskItem &t : std::as_const(read.tasks))
                theirs.insert(t.id);
            qsizetype putBack = 0;
            for (const PelkTaskItem &t : std::as_const(held.workspace.tasks))
                putBack += theirs.contains(t.id) ? 0 : 1;
            const qsizetype theirCount = read.tasks.size();
            read = WorkspaceMerge::merge(TaskWorkspaceSnapshot::empty(QDateTime()), held.workspace, std::move(read));
            if (putBack > 0)
                found.foundReplaced = std::make_pair(putBack, theirCount);
            return;
        }
        if (held.unsaved)
            read = WorkspaceMerge::merge(held.persisted, held.workspace, std::move(read));
        return;
    case WorkspaceFileState::missing:
        // A file taken away after we read or wrote it (deleted, renamed, a
        // sync tool replacing it) is no reason to start over: what we hold
        // is all there is, and all of it is ours to write back. Should the
        // write fail, the file as we last knew it stays the base and the
        // file stays taken away: a copy of it put back later (a sync tool
        // that deletes before it writes) is merged against what it held,
        // and a new file another writer started is told apart from it.
        found.foundMissing = held.heldFromFile;
        found.fileTakenAway = held.heldFromFile;
        if (held.unsaved || held.heldFromFile)
            read = held.workspace;
        return;
    case WorkspaceFileState::notJson:
        // Moved aside before the write: nothing of the file stays. Should
        // the write fail before that (another writer's lock), the file is
        // as unknown as before: it may be that writer's, not yet whole.
        found.fileTakenAway = false;
        read = held.workspace;
        return;
    case WorkspaceFileState::notUnderstood:
    case WorkspaceFileState::cannotOpen:
        // The file gives nothing to start from: what we hold is the workspace.
        read = held.workspace;
        return;
    }
}

// ---- At quit --------------------------------------------------------------------

std::optional<StudioWorkspaceFile::QuitLook> StudioWorkspaceFile::lookAtQuit(std::chrono::milliseconds limit)
{
    // The file as we last wrote it is known by its digest, without decoding it.
    auto look = std::make_shared<QuitLook>();
    SharedProductivityStore *store = &m_store;
    const bool looked = m_worker->runAndWait(
        [store, look, persisted = m_persisted] {
            const TaskWorkspaceSnapshot found = store->loadWorkspace(false);
            look->newStart = store->lastReadState() == WorkspaceFileState::readable && isNewStart(persisted, found);
            look->exists = store->hasPersistedWorkspace();
        },
        limit);
    if (!looked)
        return std::nullopt;
    return *look;
}

// ---- Recovery copies ------------------------------------------------------------

QString StudioWorkspaceFile::recoveryFileName(bool changesOnly, const QDateTime &at)
{
    return SharedProductivityStore::workspaceFileName + kRecoveredInfix + (changesOnly ? kChangesOnlyTag : QString())
           + at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

StudioWorkspaceFile::RecoveryCopyKept StudioWorkspaceFile::writeRecoveryCopy(const RecoveryCopyRequest &request)
{
    // A copy this session already keeps is brought up to date in its place;
    // otherwise each folder is tried in turn, and made only when its turn
    // comes.
    RecoveryCopyKept kept;
    if (!request.ownCopy.isEmpty() && QFileInfo::exists(request.ownCopy) && keepCopyAt(request, request.ownCopy, kept))
        return kept;
    keepCopyInFirstOf(request, RecoveryCopyFolders::forNewCopy(request.workspacePath), kept);
    return kept;
}

bool StudioWorkspaceFile::keepCopyAt(const RecoveryCopyRequest &request, const QString &path, RecoveryCopyKept &kept)
{
    // The workspace holds private data: owner-only, like the file itself.
    if (!AtomicFile::write(path, request.bytes, 0600, &kept.error))
        return false;
    kept.path = path;
    return true;
}

void StudioWorkspaceFile::keepCopyInFirstOf(const RecoveryCopyRequest &request, const QStringList &folders,
                                            RecoveryCopyKept &kept)
{
    for (const QString &folder : folders) {
        if (RecoveryCopyFolders::prepare(folder)
            && keepCopyAt(request, RecoveryCopyFolders::freePath(folder, request.fileName), kept))
            return;
    }
}

void StudioWorkspaceFile::postRecoveryCopy(const RecoveryCopyRequest &request, std::function<void(RecoveryCopyKept)> done)
{
    ++m_copiesInFlight;
    auto kept = std::make_shared<RecoveryCopyKept>();
    m_worker->post(
        m_context, [request, kept] { *kept = writeRecoveryCopy(request); },
        [context = m_context, this, kept, done = std::move(done)] {
            if (!context)
                return;
            --m_copiesInFlight;
            done(std::move(*kept));
        });
}

void StudioWorkspaceFile::findEarlierCopies(const QString &ownCopy, std::function<void(EarlierCopies)> done)
{
    ++m_copiesInFlight;
    auto found = std::make_shared<EarlierCopies>();
    SharedProductivityStore *store = &m_store;
    m_worker->post(
        m_context, [store, found, ownCopy] { *found = earlierCopiesOf(*store, ownCopy); },
        [context = m_context, this, found, done = std::move(done)] {
            if (!context)
                return;
            --m_copiesInFlight;
            done(std::move(*found));
        });
}

StudioWorkspaceFile::EarlierCopies StudioWorkspaceFile::earlierCopiesOf(const SharedProductivityStore &store,
                                                                        const QString &ownCopy)
{
    EarlierCopies found;
    const QString prefix = SharedProductivityStore::workspaceFileName + kRecoveredInfix;
    const QString workspacePath = store.workspacePath();
    for (const QString &folder : RecoveryCopyFolders::holdingCopies(workspacePath)) {
        if (!RecoveryCopyFolders::mayNameCopiesIn(folder, workspacePath))
            continue;
        const QDir dir(folder);
        const QStringList names = dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            // This session's own copy is no earlier session's.
            if (path == ownCopy)
                continue;
            if (name.startsWith(prefix + kChangesOnlyTag)) {
                found.changesOnly.append(path);
                continue;
            }
            switch (compareWithFile(path, workspacePath)) {
            case CopyAgainstFile::heldByFile:
                // A quit that could not see its save land kept it: the save
                // landed after all, or another writer put the same there.
                if (QFile::remove(path))
                    found.heldByFile.append(path);
                else
                    found.olderThanFile.append(path);
                break;
            case CopyAgainstFile::olderThanFile:
                found.olderThanFile.append(path);
                break;
            case CopyAgainstFile::newerThanFile:
                found.whole.append(path);
                break;
            }
        }
    }
    found.aside = store.unreadableCopies();
    found.keptChanges = KeptWorkspaceChanges::earlier(workspacePath, QDateTime::currentDateTimeUtc());
    return found;
}

StudioWorkspaceFile::CopyAgainstFile StudioWorkspaceFile::compareWithFile(const QString &copy, const QString &file)
{
    // By what they hold, never by the files' times: a copy moved, restored
    // from a backup or written by a slow disk has any time at all.
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const auto read = [&at](const QString &path) -> std::optional<TaskWorkspaceSnapshot> {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return TaskWorkspaceSnapshot::decode(f.readAll(), at);
    };
    std::optional<TaskWorkspaceSnapshot> kept = read(copy);
    const std::optional<TaskWorkspaceSnapshot> held = read(file);
    // One the file cannot be compared with may hold anything the file lacks.
    if (!kept || !held)
        return CopyAgainstFile::newerThanFile;
    const QDateTime keptAt = kept->updatedAt;
    // When it was written is no content of the user's.
    kept->updatedAt = held->updatedAt;
    if (*kept == *held)
        return CopyAgainstFile::heldByFile;
    // Each write stamps what it writes: a file stamped after the copy was
    // written after it, and may hold changes the copy lacks.
    if (keptAt.isValid() && held->updatedAt.isValid() && held->updatedAt > keptAt)
        return CopyAgainstFile::olderThanFile;
    return CopyAgainstFile::newerThanFile;
}

// ---- Import ----------------------------------------------------------------------

void StudioWorkspaceFile::postImport(const HeldForTurn &held, const TaskWorkspaceSnapshot &decoded, const QDateTime &at,
                                     std::function<void(const ImportTurn &)> done)
{
    auto import = std::make_shared<ImportTurn>();
    const QString stem = m_store.workspacePath() + QStringLiteral(".before-import-")
                         + at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    SharedProductivityStore *store = &m_store;
    auto job = [store, held, import, decoded, stem] {
        import->written = store->replaceWorkspaceKeeping(
            decoded, true, [&](const TaskWorkspaceSnapshot &read, WorkspaceFileState state, const QString &file) {
                import->keepRan = true;
                import->keptFirst = false;
                // With nothing of ours waiting, the file byte for byte;
                // with changes waiting, the file with them on top.
                QByteArray bytes;
                if (!held.unsaved) {
                    if (state == WorkspaceFileState::missing)
                        return import->keptFirst = true;
                    QFile current(file);
                    if (!current.open(QIODevice::ReadOnly)) {
                        import->keepFailure = errno != 0 ? errno : EIO;
                        return false;
                    }
                    bytes = current.readAll();
                    if (current.error() != QFileDevice::NoError) {
                        import->keepFailure = EIO;
                        return false;
                    }
                } else {
                    try {
                        bytes = read.encode();
                    } catch (const Json::EncodeError &) {
                        import->keepFailure = EINVAL;
                        return false;
                    }
                }
                // A turn taken again keeps its copy in the same place.
                if (import->kept.isEmpty()) {
                    import->kept = stem;
                    for (int i = 2; QFileInfo::exists(import->kept) || QFileInfo(import->kept).isSymLink(); ++i)
                        import->kept = stem + u'-' + QString::number(i);
                }
                if (!AtomicFile::write(import->kept, bytes, 0600)) {
                    import->keepFailure = errno != 0 ? errno : EIO;
                    return false;
                }
                return import->keptFirst = true;
            },
            StudioWorkspaceFile::rebaseFor(held, import->findings));
        import->outcome = store->lastWriteOutcome();
        import->read = StoreRead::of(*store);
    };
    m_worker->post(m_context, std::move(job), [context = m_context, import, done = std::move(done)] {
        if (context)
            done(*import);
    });
}

void StudioWorkspaceFile::postExport(const QString &path, QByteArray bytes, std::function<void(int failure)> done)
{
    ++m_chosenFilesInFlight;
    auto failure = std::make_shared<int>(0);
    m_worker->post(
        m_context, [path, bytes = std::move(bytes), failure] { *failure = writeChosenFile(path, bytes); },
        [context = m_context, this, failure, done = std::move(done)] {
            if (!context)
                return;
            --m_chosenFilesInFlight;
            done(*failure);
        });
}

int StudioWorkspaceFile::writeChosenFile(const QString &path, const QByteArray &bytes)
{
    // A link is followed to its end even when the file it leads to is not
    // there yet: written over, the link would become a file of its own and
    // the report would miss the place it leads to. As many links as the
    // kernel follows; a loop is refused as the kernel refuses it.
    QString target = path;
    for (int followed = 0; QFileInfo(target).isSymLink(); ++followed) {
        if (followed == 40)
            return ELOOP;
        target = QFileInfo(target).symLinkTarget();
    }
    struct stat st;
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? mode_t(st.st_mode & 07777)
                                                                                 : NewFileMode::forUserFile();
    if (AtomicFile::write(target, bytes, mode))
        return 0;
    // errno is this thread's own: taken here, before anything else may set it.
    return errno != 0 ? errno : EIO;
}

void StudioWorkspaceFile::postBackupRead(const QString &path, BackupDecoder decode,
                                         std::function<void(std::optional<TaskWorkspaceSnapshot>)> done)
{
    ++m_chosenFilesInFlight;
    auto decoded = std::make_shared<std::optional<TaskWorkspaceSnapshot>>();
    m_worker->post(
        m_context,
        [path, decode = std::move(decode), decoded] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                *decoded = decode(file.readAll());
        },
        [context = m_context, this, decoded, done = std::move(done)] {
            if (!context)
                return;
            --m_chosenFilesInFlight;
            done(std::move(*decoded));
        });
}
