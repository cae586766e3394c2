#include "SharedProductivityStore.h"

#include "json/JsonText.h"
#include "models/TaskWorkspaceEncoding.h"
#include "util/AtomicFile.h"
#include "util/ContentDigest.h"
#include "util/FileLock.h"
#include "util/FolderCallBound.h"
#include "services/PelkDistributedNotification.h"
#include "services/WorkspaceDamagedText.h"
#include "services/WorkspaceFileAccess.h"
#include "services/WorkspaceStoredForm.h"
#include "services/WorkspaceStreamReader.h"
#include "util/UserDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <cerrno>
#include <thread>

#include <span>
#include <vector>

#include <unistd.h>

const QString SharedProductivityStore::workspaceDidChangeNotification =
    QStringLiteral("com.quespoon.productivity.workspaceDidChange");
const QString SharedProductivityStore::workspaceFileName = QStringLiteral("workspace.json");

namespace {

// What the decoder could not read, in parts: where it lies and what it is
// there, or the decoder's own account when it could not say where.
void noteDecodeFailure(const Json::DecodeError &e, WorkspaceFailure &failure)
{
    if (e.path().empty())
        failure.value = QString::fromStdString(e.located());
    else
        failure.failed = FailedValue{QString::fromStdString(e.path()), QString::fromStdString(e.valueText())};
}

} // namespace

namespace {

// The workspace is parsed where it was read, with the parser's padding
// allocated by the read, instead of from a padded copy: a copy of a large
// workspace costs as much fresh memory again. The parser is kept per thread,
// as Json::Document keeps its own, so a long-lived writer does not fault in
// its buffers on every turn.
simdjson::dom::parser &workspaceParser()
{
    thread_local simdjson::dom::parser parser;
    return parser;
}


// Stores whose mutex the current thread holds: a change that calls back into
// the same store would wait on itself forever.
thread_local const SharedProductivityStore *t_heldStore = nullptr;

} // namespace

// One read-change-write turn: the in-process mutex plus the cross-process
// advisory lock. Both are released when the turn ends.
class SharedProductivityStore::Turn {
public:
    Turn(SharedProductivityStore &store, bool crossProcess)
        : m_store(store)
    {
        if (t_heldStore == &store)
            qFatal("SharedProductivityStore: a workspace change called the store again; it would wait on itself");
        store.m_mutex.lock();
        m_previous = t_heldStore;
        t_heldStore = &store;
        store.m_movedAsideInTurn.reset();
        // Past a quit's bound (FolderCallBound) not even the lock is taken.
        if (crossProcess && !FolderCallBound::passed()) {
            QDir().mkpath(store.m_baseDirectory);
            m_lock = FileLock::acquire(store.m_lockPath, store.m_lockTimeout, &m_lockFailure);
        }
    }
    ~Turn()
    {
        m_lock.release();
        t_heldStore = m_previous;
        m_store.m_mutex.unlock();
    }

    bool locked() const { return m_lock.isHeld(); }
    bool lockBusy() const { return m_lockFailure.busy(); }
    WorkspaceFailure lockFailure() const
    {
        using Kind = WorkspaceFailure::Kind;
        WorkspaceFailure failure;
        failure.path = m_store.m_lockPath;
        failure.error = m_lockFailure.error;
        failure.waited = m_store.m_lockTimeout;
        switch (m_lockFailure.kind) {
        case FileLock::Failure::Kind::isLink: failure.kind = Kind::lockFileIsLink; break;
        case FileLock::Failure::Kind::open: failure.kind = Kind::lockFileCannotOpen; break;
        case FileLock::Failure::Kind::notRegular: failure.kind = Kind::lockFileNotRegular; break;
        case FileLock::Failure::Kind::busy: failure.kind = Kind::lockBusy; break;
        case FileLock::Failure::Kind::heldTooLong: failure.kind = Kind::lockHeldTooLong; break;
        // A turn that takes no lock is refused as one that could not take it.
        case FileLock::Failure::Kind::none:
        case FileLock::Failure::Kind::lock: failure.kind = Kind::cannotLock; break;
        }
        return failure;
    }

private:
    SharedProductivityStore &m_store;
    const SharedProductivityStore *m_previous = nullptr;
    FileLock m_lock;
    FileLock::Failure m_lockFailure;
};

QString SharedProductivityStore::standardDirectory()
{
    return UserDataFolder::path() + QStringLiteral("/QuespoOn/SharedProductivity");
}

SharedProductivityStore::SharedProductivityStore(const std::optional<QString> &directory, Clock clock, CalendarSource calendar)
    : m_baseDirectory(directory ? QDir(*directory).absolutePath() : standardDirectory())
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    m_workspacePath = m_baseDirectory + u'/' + workspaceFileName;
    m_lockPath = m_workspacePath + QStringLiteral(".lock");
}

SharedProductivityStore::~SharedProductivityStore() = default;

bool SharedProductivityStore::makeFolder() const
{
    return QDir().mkpath(m_baseDirectory);
}

SharedProductivityStore &SharedProductivityStore::shared()
{
    static SharedProductivityStore store;
    return store;
}

QDateTime SharedProductivityStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

Calendar SharedProductivityStore::calendar() const
{
    return m_calendar ? m_calendar() : Calendar::current();
}

bool SharedProductivityStore::hasPersistedWorkspace() const
{
    return QFileInfo::exists(m_workspacePath);
}

QStringList SharedProductivityStore::unreadableCopies() const
{
    QStringList places{m_workspacePath};
    if (const WorkspaceFileAccess::LinkTarget target = WorkspaceFileAccess::followLink(m_workspacePath); !target.failure && target.path != m_workspacePath)
        places.append(target.path);
    QStringList copies;
    for (const QString &place : std::as_const(places)) {
        const QFileInfo info(place);
        const QDir folder = info.dir();
        // The time in the name orders them.
        for (const QString &name : folder.entryList({info.fileName() + QStringLiteral(".unreadable-*")},
                                                    QDir::Files | QDir::Hidden, QDir::Name))
            copies.append(folder.filePath(name));
    }
    return copies;
}

SharedProductivityStore::ReadResult SharedProductivityStore::readSettled(bool seedStarterIfMissing,
                                                                          SteadyTime deadline) const
{
    // A writer that rewrites the file in place without the lock (a copy
    // over it, an editor saving in place) leaves it empty or cut short for
    // a while, and one that deletes it first shows a new file not yet
    // whole. Moved aside then, the file would take that writer's work with
    // it: it counts as not JSON only once it has stayed unchanged past the
    // settle time, and is waited for until then, or until the deadline.
    using namespace std::chrono_literals;
    using Steady = std::chrono::steady_clock;
    // Looked at this often while it is waited for: a writer that works in
    // rounds leaves the file whole only for moments.
    constexpr auto pause = 10ms;
    // Even a file whose own time says it is old is watched this long: that
    // time comes from another clock (a network file system's) and may be wrong.
    constexpr auto watchedAtLeast = 50ms;
    Steady::time_point began = Steady::now();
    ReadResult result = readAsItIs(seedStarterIfMissing, deadline);
    if (result.state != WorkspaceFileState::notJson)
        return result;
    // How long a read and its decoding take: one that could not end by the
    // deadline is not begun.
    Steady::duration oneRead = Steady::now() - began;
    const std::chrono::milliseconds settle = m_changingFileWait.settle;
    // Since when the file has looked as it was last read, and since when it
    // has been unchanged as far as is known: by its own modification time
    // until it is seen to change (a file that changed while it was read has
    // just changed, however long ago the read began).
    Steady::time_point readSince = Steady::now();
    Steady::time_point unchangedSince = result.changedWhileRead
        ? readSince
        : readSince - std::min<Steady::duration>(WorkspaceFileAccess::contentAge(result.stamp), settle);
    // A caller that cannot wait that long has the file judged by its time.
    const Steady::duration watch = std::min<Steady::duration>(watchedAtLeast, deadline - readSince);
    for (;;) {
        const Steady::time_point now = Steady::now();
        if (now - readSince >= watch && now - unchangedSince >= settle) {
            // Unreadable, and left so past the settle time: damaged. Where
            // its first error lies helps the user mend the copy kept aside.
            if (const std::optional<QByteArray> bytes = std::exchange(result.notJsonBytes, std::nullopt)) {
                const std::string_view text(bytes->constData(), size_t(bytes->size()));
                if (const std::optional<Json::TextPlace> at = Json::firstSyntaxError(Json::withoutByteOrderMark(text))) {
                    result.failure.notJsonAt = SyntaxErrorAt{qint64(at->line), qint64(at->column)};
                    noteRead(result.state, result.failure);
                }
            }
            return result;
        }
        if (now >= deadline)
            break;
        std::this_thread::sleep_for(std::min<Steady::duration>(pause, deadline - now));
        if (!result.changedWhileRead && WorkspaceFileAccess::stampOf(result.file) == result.stamp)
            continue;
        if (Steady::now() + oneRead >= deadline)
            break; // changed again, and no read of it could end in time
        began = Steady::now();
        result = readAsItIs(seedStarterIfMissing, deadline);
        if (result.state != WorkspaceFileState::notJson)
            return result;
        readSince = unchangedSince = Steady::now();
        oneRead = readSince - began;
    }
    // Still changing, or changed too lately to tell: another program's, not
    // to be judged, moved aside or written over.
    result.state = WorkspaceFileState::cannotOpen;
    result.failure = stillChanging();
    result.notJsonBytes.reset();
    noteRead(result.state, result.failure);
    return result;
}

WorkspaceFailure SharedProductivityStore::stillChanging() const
{
    WorkspaceFailure failure{WorkspaceFailure::Kind::fileChanging, m_workspacePath};
    failure.waited = m_changingFileWait.deadline;
    return failure;
}

SharedProductivityStore::SteadyTime SharedProductivityStore::turnDeadline() const
{
    return std::chrono::steady_clock::now() + m_changingFileWait.deadline;
}

SharedProductivityStore::ReadResult SharedProductivityStore::readAsItIs(bool seedStarterIfMissing, SteadyTime deadline) const
{
    const QDateTime current = now();
    RecordContext context = RecordContext::at(current);
    context.calendar = calendar();
    ReadResult result;
    const WorkspaceFileAccess::LinkTarget file = WorkspaceFileAccess::followLink(m_workspacePath);
    result.file = file.path;
    result.stamp = WorkspaceFileAccess::stampOf(file.path);
    if (file.failure) {
        result.state = WorkspaceFileState::cannotOpen;
        result.failure = *file.failure;
        noteRead(result.state, result.failure);
        result.fellBack = true;
        result.snapshot = seedStarterIfMissing ? TaskWorkspaceSnapshot::seededStarterWorkspace(context)
                                               : TaskWorkspaceSnapshot::empty(current);
        return result;
    }
    if (m_kept && WorkspaceFileAccess::fileHolds(file.path, m_kept->size, m_kept->digest)) {
        // Exactly what this store last wrote or decoded: decoding it would
        // give the kept workspace back.
        result.snapshot = m_kept->snapshot;
        result.state = WorkspaceFileState::readable;
        noteRead(result.state);
        return result;
    }
    int failure = 0;
    bool changing = false;
    std::optional<QByteArray> bytes =
        AtomicFile::readBefore(file.path, deadline, simdjson::SIMDJSON_PADDING, &failure, &changing);
    if (changing) {
        // Past the deadline and still being written: not to be judged.
        result.state = WorkspaceFileState::cannotOpen;
        result.failure = stillChanging();
        noteRead(result.state, result.failure);
        result.fellBack = true;
        result.snapshot = seedStarterIfMissing ? TaskWorkspaceSnapshot::seededStarterWorkspace(context)
                                               : TaskWorkspaceSnapshot::empty(current);
        return result;
    }
    // Decodes `text` (followed by the parser's padding) into the result.
    const auto decode = [&](std::string_view text, bool mended) {
        Json::Source source;
        if (source.parse(workspaceParser(), text, true))
            return false;
        const simdjson::dom::element root = source.root().raw();
        try {
            TaskWorkspaceSnapshot snapshot = TaskWorkspaceSnapshot::fromJson(source.root(), context);
            if (snapshot.schemaVersion <= TaskWorkspaceSnapshot::kCurrentSchemaVersion) {
                result.snapshot = std::move(snapshot);
                result.state = WorkspaceFileState::readable;
            } else {
                result.state = WorkspaceFileState::notUnderstood;
                result.failure.schemaVersion = snapshot.schemaVersion;
            }
        } catch (const Json::DecodeError &e) {
            result.state = WorkspaceFileState::notUnderstood;
            noteDecodeFailure(e, result.failure);
            if (mended)
                result.damagedValue = WorkspaceDamagedText::value(e, root);
        } catch (const simdjson::simdjson_error &e) {
            result.state = WorkspaceFileState::notUnderstood;
            result.failure.value = QString::fromUtf8(e.what());
        }
        return true;
    };
    std::optional<DamagedTextPlace> place;
    if (!bytes && AtomicFile::isAccessFailure(failure)) {
        // Nothing was read whole: the file says nothing about its content.
        result.state = WorkspaceFileState::cannotOpen;
        result.failure = {WorkspaceFailure::Kind::cannotOpen, m_workspacePath};
        result.failure.error = failure;
    } else if (bytes) {
        const std::string_view whole(bytes->constData(), size_t(bytes->size()));
        // An editor's byte-order mark is no part of the JSON it precedes:
        // read past it here, for every reader, and never written back.
        const std::string_view text = Json::withoutByteOrderMark(whole);
        if (decode(text, false)) {
            if (result.state == WorkspaceFileState::readable && m_keepWritten)
                result.decoded.emplace(bytes->size(), ContentDigest::of({&whole, 1}));
        } else {
            // One bad string must not cost the rest: the text read with
            // U+FFFD for each bad sequence, and the original kept aside
            // before the first write replaces it.
            std::vector<size_t> mendedAt;
            std::optional<std::string> mended = Json::mendedText(text, &mendedAt);
            if (mended) {
                mended->append(simdjson::SIMDJSON_PADDING, '\0');
                const std::string_view mendedText(mended->data(), mended->size() - simdjson::SIMDJSON_PADDING);
                if (decode(mendedText, true) && result.state == WorkspaceFileState::readable) {
                    result.damagedOriginal = *bytes;
                    place = WorkspaceDamagedText::place(mendedText, mendedAt, result.snapshot.tasks);
                } else if (result.damagedValue) {
                    // Damage, not a newer version: the message says which
                    // task and field, and a refused write keeps a copy.
                    result.damagedOriginal = *bytes;
                    result.failure.kind = WorkspaceFailure::Kind::damagedValue;
                    result.failure.damaged = result.damagedValue;
                }
            }
            if (result.state == WorkspaceFileState::missing) {
                result.state = WorkspaceFileState::notJson;
                result.changedWhileRead = WorkspaceFileAccess::stampOf(file.path) != result.stamp;
                result.notJsonBytes = std::move(*bytes);
            }
        }
    } else if (QFileInfo::exists(file.path) || QFileInfo(file.path).isSymLink()) {
        result.state = WorkspaceFileState::notJson;
    }
    if (result.state == WorkspaceFileState::notUnderstood) {
        result.failure.path = m_workspacePath;
        if (result.failure.kind == WorkspaceFailure::Kind::none)
            result.failure.kind = WorkspaceFailure::Kind::notUnderstood;
    }
    noteRead(result.state, result.failure);
    noteDamage(place, result.damagedValue);
    if (result.state == WorkspaceFileState::readable)
        return result;
    result.fellBack = true;
    result.snapshot = seedStarterIfMissing ? TaskWorkspaceSnapshot::seededStarterWorkspace(context)
                                           : TaskWorkspaceSnapshot::empty(current);
    return result;
}

void SharedProductivityStore::noteRead(WorkspaceFileState state, const WorkspaceFailure &failure) const
{
    std::lock_guard guard(m_readMutex);
    m_lastReadState = state;
    m_lastReadFailure = failure;
    m_lastReadDamage.reset();
    m_lastReadDamagedValue.reset();
}

void SharedProductivityStore::noteDamage(const std::optional<DamagedTextPlace> &place,
                                         const std::optional<DamagedValue> &value) const
{
    std::lock_guard guard(m_readMutex);
    m_lastReadDamage = place;
    m_lastReadDamagedValue = value;
}

std::optional<DamagedTextPlace> SharedProductivityStore::lastReadDamage() const
{
    std::lock_guard guard(m_readMutex);
    return m_lastReadDamage;
}

std::optional<DamagedValue> SharedProductivityStore::lastReadDamagedValue() const
{
    std::lock_guard guard(m_readMutex);
    return m_lastReadDamagedValue;
}

std::optional<QString> SharedProductivityStore::keepDamagedCopy(const QString &file, const QByteArray &bytes)
{
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    const ContentDigest::Value digest = ContentDigest::of({&text, 1});
    // A write tried again on the same bytes (the app retries every few
    // seconds while writes fail) keeps the one copy it made.
    if (m_damagedCopy && m_damagedCopy->first == digest
        && WorkspaceFileAccess::fileHolds(m_damagedCopy->second, bytes.size(), digest))
        return m_damagedCopy->second;
    // So does another run that finds a copy of these bytes beside the file.
    const QFileInfo info(file);
    const QStringList copies = QDir(info.path()).entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files,
                                                           QDir::Name);
    for (const QString &name : copies) {
        const QString path = info.path() + u'/' + name;
        if (QFileInfo(path).size() == bytes.size() && WorkspaceFileAccess::fileHolds(path, bytes.size(), digest)) {
            m_damagedCopy.emplace(digest, path);
            return path;
        }
    }
    std::optional<QString> kept = AtomicFile::keepCopy(file, bytes, QStringLiteral(".damaged-"), now());
    if (kept)
        m_damagedCopy.emplace(digest, *kept);
    return kept;
}

WorkspaceFileState SharedProductivityStore::lastReadState() const
{
    std::lock_guard guard(m_readMutex);
    return m_lastReadState;
}

WorkspaceFailure SharedProductivityStore::lastReadFailure() const
{
    std::lock_guard guard(m_readMutex);
    return m_lastReadFailure;
}

std::optional<WorkspaceFailure> SharedProductivityStore::cannotRead() const
{
    const WorkspaceFileAccess::LinkTarget file = WorkspaceFileAccess::followLink(m_workspacePath);
    if (file.failure)
        return file.failure;
    int failure = 0;
    const int fd = AtomicFile::openForReading(file.path, nullptr, &failure);
    if (fd >= 0)
        ::close(fd);
    if (!AtomicFile::isAccessFailure(failure))
        return std::nullopt;
    WorkspaceFailure cannotOpen{WorkspaceFailure::Kind::cannotOpen, m_workspacePath};
    cannotOpen.error = failure;
    return cannotOpen;
}

std::optional<WorkspaceFailure> SharedProductivityStore::lastCannotRead() const
{
    std::lock_guard guard(m_readMutex);
    if (m_lastReadState != WorkspaceFileState::cannotOpen)
        return std::nullopt;
    return m_lastReadFailure;
}

void SharedProductivityStore::recordOutcome(WorkspaceWriteOutcome outcome)
{
    std::lock_guard guard(m_outcomeMutex);
    m_lastOutcome = std::move(outcome);
}

SharedProductivityStore::TurnEnd SharedProductivityStore::writeDocument(const Turn &turn,
                                                                        const TaskWorkspaceSnapshot &snapshot,
                                                                        const ReadResult &onDisk,
                                                                        const WorkspaceStoredForm::Read *carried)
{
    WorkspaceWriteOutcome outcome;
    const auto refuse = [&](const WorkspaceFailure &why) {
        outcome.ok = false;
        outcome.failure = why;
        if (!outcome.keptUnreadableFile)
            outcome.keptUnreadableFile = std::exchange(m_movedAsideInTurn, std::nullopt);
        recordOutcome(outcome);
        return TurnEnd::refused;
    };
    // Whatever happens below, the file no longer holds the kept bytes for sure.
    m_kept.reset();
    if (!turn.locked()) {
        outcome.lockBusy = turn.lockBusy();
        return refuse(turn.lockFailure());
    }
    if (onDisk.state == WorkspaceFileState::notUnderstood && onDisk.damagedValue && onDisk.damagedOriginal) {
        // Damage, not a newer version: a copy of the bytes as they were read
        // is kept, and named, before the refusal.
        outcome.keptDamagedFile = keepDamagedCopy(onDisk.file, *onDisk.damagedOriginal);
        return refuse(onDisk.failure);
    }
    // A newer version's file, or one that cannot be read, stays untouched.
    if (onDisk.state == WorkspaceFileState::notUnderstood || onDisk.state == WorkspaceFileState::cannotOpen)
        return refuse(onDisk.failure);
    // The write goes to the file that was read, and only while the place
    // holds what the read found: a link led elsewhere since, or a file put
    // there meanwhile, is read again first.
    const WorkspaceFileAccess::LinkTarget target = WorkspaceFileAccess::followLink(m_workspacePath);
    if (target.failure)
        return refuse(*target.failure);
    if (target.path != onDisk.file || WorkspaceFileAccess::stampOf(onDisk.file) != onDisk.stamp)
        return TurnEnd::placeChanged;
    const QString &file = onDisk.file;
    QDir().mkpath(m_baseDirectory);
    TurnEnd end = TurnEnd::written;
    // The file is written from pieces handed over as they are made; the
    // label and the kept digest are taken from the same pieces on the way.
    const auto put = [&](const std::function<void(const AtomicFile::Sink &)> &produce) {
        WorkspaceFileAccess::removeStaleTemporaryFiles(file);
        if (onDisk.damagedOriginal) {
            outcome.keptDamagedFile = keepDamagedCopy(file, *onDisk.damagedOriginal);
            if (!outcome.keptDamagedFile) {
                // Writing would lose the only copy of the damaged text.
                outcome.ok = false;
                outcome.failure = {WorkspaceFailure::Kind::damagedCopyNotKept, m_workspacePath};
                return;
            }
        }
        if (onDisk.state == WorkspaceFileState::notJson) {
            outcome.keptUnreadableFile = AtomicFile::keepUnreadable(file, now());
            if (outcome.keptUnreadableFile)
                outcome.keptUnreadableAt = onDisk.failure.notJsonAt;
            if (!outcome.keptUnreadableFile && (QFileInfo::exists(file) || QFileInfo(file).isSymLink())) {
                // Could not keep the unreadable file: writing would destroy it.
                outcome.ok = false;
                outcome.failure = {WorkspaceFailure::Kind::unreadableNotMovedAside, m_workspacePath};
                return;
            }
        }
        // One pass over the bytes gives the label and the kept digest.
        ContentDigest digest;
        const auto hashed = [&](const AtomicFile::Sink &sink) {
            produce([&](std::string_view piece) {
                digest.add(piece);
                sink(piece);
            });
        };
        // The workspace holds private data: owner-only.
        // A turn that left the place empty (it found no file, or moved an
        // unreadable one aside) writes only where there still is none: a
        // writer that replaces the file by deleting it first may have put
        // its own there meanwhile, and that one is read, not written over.
        const AtomicFile::Placing placing =
            onDisk.state == WorkspaceFileState::missing || onDisk.state == WorkspaceFileState::notJson
                ? AtomicFile::Placing::whereNothingIs
                : AtomicFile::Placing::replacing;
        bool appeared = false;
        // Looked at again at the last moment: writing and flushing a large
        // file takes a while, and a writer without the lock may act meanwhile.
        const auto unchanged = [&] { return placing != AtomicFile::Placing::replacing || WorkspaceFileAccess::stampOf(file) == onDisk.stamp; };
        std::function<AtomicFile::Attribute()> label;
        if (WorkspaceStoredForm::mayLabel(snapshot))
            label = [&] { return WorkspaceStoredForm::label(digest.value()); };
        AtomicFile::Failure failed;
        const bool written = AtomicFile::writeProduced(file, hashed, 0600, &failed, label, placing, &appeared, unchanged);
        outcome.modeNotKept = failed.modeNotKept;
        if (!written) {
            if (appeared) {
                end = TurnEnd::placeChanged;
                return;
            }
            outcome.ok = false;
            outcome.failure = {WorkspaceFailure::Kind::writeFailed, file};
            outcome.failure.step = QString::fromUtf8(failed.step);
            outcome.failure.error = failed.error;
            return;
        }
        if (m_keepWritten)
            m_kept.emplace(KeptDocument{qsizetype(digest.size()), digest.value(), snapshot});
    };
    const auto putPieces = [&](std::span<const std::string_view> pieces) {
        put([pieces](const AtomicFile::Sink &sink) {
            for (const std::string_view piece : pieces)
                sink(piece);
        });
    };
    try {
        if (carried) {
            // Only a store that keeps nothing writes from a partial read.
            Q_ASSERT(!m_keepWritten);
            thread_local WorkspaceStoredForm::Encoded encoded;
            WorkspaceStoredForm::encode(*carried, snapshot, encoded);
            putPieces(encoded.pieces);
        } else if (onDisk.state == WorkspaceFileState::notJson) {
            // An unreadable file is moved aside only once the whole document
            // is encoded: a failed encoding must leave it where it is.
            TaskWorkspaceEncoding::withBytes(snapshot, [&](std::string_view bytes) { putPieces({&bytes, 1}); });
        } else {
            // A failed encoding leaves the file as it was: only the
            // temporary file had pieces, and it is removed.
            put([&](const AtomicFile::Sink &sink) { TaskWorkspaceEncoding::stream(snapshot, sink); });
        }
    } catch (const Json::EncodeError &e) {
        WorkspaceFailure notEncodable{WorkspaceFailure::Kind::notEncodable, m_workspacePath};
        notEncodable.value = QString::fromUtf8(e.what());
        return refuse(notEncodable);
    }
    if (end == TurnEnd::placeChanged) {
        // Nothing was written: the copy moved aside is named by the write
        // the turn makes when taken again.
        if (outcome.keptUnreadableFile)
            m_movedAsideInTurn = outcome.keptUnreadableFile;
        return end;
    }
    if (!outcome.keptUnreadableFile)
        outcome.keptUnreadableFile = std::exchange(m_movedAsideInTurn, std::nullopt);
    const bool ok = outcome.ok;
    recordOutcome(std::move(outcome));
    return ok ? TurnEnd::written : TurnEnd::refused;
}

std::optional<SharedProductivityStore::TurnEnd>
SharedProductivityStore::changeShown(const Turn &turn, TasksShown shown,
                                     const std::function<bool(TaskWorkspaceSnapshot &)> &change,
                                     TaskWorkspaceSnapshot *result, SteadyTime deadline)
{
    // A store that keeps what it wrote needs every task to keep; past a
    // quit's bound the whole turn gives up before it reads anything.
    if (shown == TasksShown::all || m_keepWritten || m_kept || FolderCallBound::passed())
        return std::nullopt;
    RecordContext context = RecordContext::at(now());
    context.calendar = calendar();
    const WorkspaceFileAccess::LinkTarget file = WorkspaceFileAccess::followLink(m_workspacePath);
    if (file.failure)
        return std::nullopt;
    ReadResult onDisk;
    onDisk.file = file.path;
    onDisk.stamp = WorkspaceFileAccess::stampOf(file.path);
    std::optional<WorkspaceStoredForm::Read> read = WorkspaceStoredForm::read(
        file.path, context,
        shown == TasksShown::open ? WorkspaceStoredForm::View::open : WorkspaceStoredForm::View::none, deadline);
    if (!read)
        return std::nullopt;
    noteRead(WorkspaceFileState::readable);
    if (!change(read->snapshot))
        return TurnEnd::left;
    read->snapshot.updatedAt = now();
    onDisk.state = WorkspaceFileState::readable;
    const TurnEnd end = writeDocument(turn, read->snapshot, onDisk, &*read);
    if (result)
        *result = std::move(read->snapshot);
    return end;
}

void SharedProductivityStore::setKeepsWrittenDocument(bool keep)
{
    std::lock_guard guard(m_mutex);
    m_keepWritten = keep;
    if (!keep)
        m_kept.reset();
}

void SharedProductivityStore::setChangingFileWait(ChangingFileWait wait)
{
    std::lock_guard guard(m_mutex);
    m_changingFileWait = wait;
}

SharedProductivityStore::ChangingFileWait SharedProductivityStore::changingFileWait() const
{
    std::lock_guard guard(m_mutex);
    return m_changingFileWait;
}

bool SharedProductivityStore::keepsWrittenDocument() const
{
    return m_keepWritten;
}

WorkspaceWriteOutcome SharedProductivityStore::lastWriteOutcome() const
{
    std::lock_guard guard(m_outcomeMutex);
    return m_lastOutcome;
}

void SharedProductivityStore::postChange() const
{
    PelkDistributedNotification::post(workspaceDidChangeNotification, QString::number(qint64(::getpid())));
}

TaskWorkspaceSnapshot SharedProductivityStore::loadWorkspace(bool seedStarterIfMissing)
{
    ++m_loads;
    Turn turn(*this, seedStarterIfMissing);
    ReadResult read;
    // Only the starter is written, and only where no file is; one another
    // process made meanwhile is the workspace, read as it is.
    takeTurn(turn, seedStarterIfMissing, {}, [&](ReadResult &r) { return r.fellBack && seedStarterIfMissing; }, read,
             turnDeadline());
    if (read.decoded && m_keepWritten)
        m_kept.emplace(KeptDocument{read.decoded->first, read.decoded->second, read.snapshot});
    return std::move(read.snapshot);
}

bool SharedProductivityStore::shareKeptDocument(const TaskWorkspaceSnapshot &equal)
{
    if (t_heldStore == this)
        return false; // asked from inside a change: the turn holds the lock
    std::lock_guard guard(m_mutex);
    // Equal records already sharing their texts compare in a few steps.
    if (!m_kept || !(m_kept->snapshot == equal))
        return false;
    m_kept->snapshot = equal;
    return true;
}

bool SharedProductivityStore::fileHoldsKeptDocument() const
{
    if (t_heldStore == this)
        return false; // asked from inside a change: the turn holds the mutex
    std::lock_guard guard(m_mutex);
    if (!m_kept)
        return false;
    const WorkspaceFileAccess::LinkTarget file = WorkspaceFileAccess::followLink(m_workspacePath);
    return !file.failure && WorkspaceFileAccess::fileHolds(file.path, m_kept->size, m_kept->digest);
}

TaskWorkspaceSnapshot SharedProductivityStore::loadWorkspaceKeeping(const std::function<bool(const PelkTaskItem &)> &keep,
                                                                    const std::function<void()> &restart,
                                                                    const WorkspaceStreamReader::Take &take)
{
    Turn turn(*this, false);
    // The streaming read's time counts against the wait too.
    const SteadyTime deadline = turnDeadline();
    if (!m_kept) {
        RecordContext context = RecordContext::at(now());
        context.calendar = calendar();
        const WorkspaceFileAccess::LinkTarget file = WorkspaceFileAccess::followLink(m_workspacePath);
        std::optional<TaskWorkspaceSnapshot> read;
        bool changing = false;
        if (!file.failure)
            read = WorkspaceStreamReader::read(file.path, context, keep, take, restart, deadline, &changing);
        if (read) {
            noteRead(WorkspaceFileState::readable);
            return std::move(*read);
        }
        if (changing) {
            // Still being written past the deadline: not to be read again.
            noteRead(WorkspaceFileState::cannotOpen, stillChanging());
            return TaskWorkspaceSnapshot::empty(now());
        }
    }
    // Whatever the streaming read does not take is read whole, which alone
    // decides how an unusual or unreadable file reads.
    if (restart)
        restart();
    ReadResult read = readSettled(false, deadline);
    read.snapshot.tasks.removeIf([&keep](const PelkTaskItem &t) { return !keep(t); });
    return std::move(read.snapshot);
}

void SharedProductivityStore::saveWorkspace(const TaskWorkspaceSnapshot &snapshot, bool notifyPeers)
{
    bool ok;
    {
        Turn turn(*this, true);
        // Saving replaces whatever is on disk, but only a full read can tell
        // whether that file must be kept aside or must not be replaced.
        ReadResult onDisk;
        ok = takeTurn(turn, false, {},
                      [&](ReadResult &r) {
                          r.snapshot = snapshot;
                          return true;
                      },
                      onDisk, turnDeadline())
             == TurnEnd::written;
    }
    if (notifyPeers && ok)
        postChange();
}

bool SharedProductivityStore::replaceWorkspaceKeeping(const TaskWorkspaceSnapshot &replacement, bool notifyPeers,
                                                      const KeepBeforeReplace &keep, const Rebase &rebase)
{
    bool ok;
    {
        Turn turn(*this, true);
        if (!turn.locked()) {
            // Refused before anything is read: nothing is kept without the lock.
            WorkspaceWriteOutcome outcome;
            outcome.ok = false;
            outcome.lockBusy = turn.lockBusy();
            outcome.failure = turn.lockFailure();
            recordOutcome(std::move(outcome));
            return false;
        }
        ReadResult read;
        ok = takeTurn(turn, false, rebase,
                      [&](ReadResult &r) {
                          if (!keep(r.snapshot, r.state, r.file))
                              return false;
                          r.snapshot = replacement;
                          return true;
                      },
                      read, turnDeadline())
             == TurnEnd::written;
    }
    if (notifyPeers && ok)
        postChange();
    return ok;
}

TaskWorkspaceSnapshot SharedProductivityStore::mutateWorkspace(bool seedStarterIfMissing, bool notifyPeers,
                                                               const std::function<void(TaskWorkspaceSnapshot &)> &change,
                                                               TasksShown shown, const Rebase &rebase)
{
    TaskWorkspaceSnapshot result = TaskWorkspaceSnapshot::empty(QDateTime());
    const bool ok = changeWorkspace(seedStarterIfMissing,
                                    [&change](TaskWorkspaceSnapshot &ws) {
                                        change(ws);
                                        return true;
                                    },
                                    shown, &result, rebase)
                    == TurnEnd::written;
    if (notifyPeers && ok)
        postChange();
    return result;
}

bool SharedProductivityStore::changeWorkspaceIf(bool notifyPeers,
                                                const std::function<bool(TaskWorkspaceSnapshot &)> &change,
                                                TasksShown shown, const Rebase &rebase)
{
    const TurnEnd end = changeWorkspace(false, change, shown, nullptr, rebase);
    if (notifyPeers && end == TurnEnd::written)
        postChange();
    return end != TurnEnd::left;
}

SharedProductivityStore::TurnEnd SharedProductivityStore::changeWorkspace(
    bool seedStarterIfMissing, const std::function<bool(TaskWorkspaceSnapshot &)> &change, TasksShown shown,
    TaskWorkspaceSnapshot *result, const Rebase &rebase)
{
    Turn turn(*this, true);
    // One wait for a changing file, the reading of a partial view included.
    const SteadyTime deadline = turnDeadline();
    // A writer that puts what it holds under each change reads the
    // document whole.
    if (!rebase)
        if (const std::optional<TurnEnd> end = changeShown(turn, shown, change, result, deadline))
            return *end;
    ReadResult read;
    const TurnEnd end =
        takeTurn(turn, seedStarterIfMissing, rebase, [&](ReadResult &r) { return change(r.snapshot); }, read, deadline);
    if (result)
        *result = std::move(read.snapshot);
    return end;
}

SharedProductivityStore::TurnEnd SharedProductivityStore::takeTurn(const Turn &turn, bool seedStarterIfMissing,
                                                                   const Rebase &rebase,
                                                                   const std::function<bool(ReadResult &)> &change,
                                                                   ReadResult &read, SteadyTime deadline)
{
    // A few turns at most: a file made anew in each of them is a writer
    // gone wrong, and the last refusal is what the caller hears.
    constexpr int maxTurns = 4;
    // One wait for a changing file, however many times the turn is taken.
    // Past a quit's bound the turn begins nothing more on the folder.
    const auto givenUp = [&] {
        if (!FolderCallBound::passed())
            return false;
        WorkspaceWriteOutcome outcome;
        outcome.ok = false;
        outcome.failure = {WorkspaceFailure::Kind::writeFailed, m_workspacePath};
        outcome.failure.error = ETIMEDOUT;
        outcome.keptUnreadableFile = std::exchange(m_movedAsideInTurn, std::nullopt);
        recordOutcome(std::move(outcome));
        return true;
    };
    for (int turns = 1;; ++turns) {
        if (givenUp())
            return TurnEnd::refused;
        read = readSettled(seedStarterIfMissing, deadline);
        if (rebase)
            rebase(read.snapshot, read.state);
        if (!change(read))
            return TurnEnd::left;
        read.snapshot.updatedAt = now();
        if (givenUp())
            return TurnEnd::refused;
        const TurnEnd end = writeDocument(turn, read.snapshot, read);
        if (end != TurnEnd::placeChanged)
            return end;
        if (turns == maxTurns) {
            WorkspaceWriteOutcome outcome;
            outcome.ok = false;
            outcome.failure = {WorkspaceFailure::Kind::changedAtEveryTry, m_workspacePath};
            outcome.keptUnreadableFile = std::exchange(m_movedAsideInTurn, std::nullopt);
            recordOutcome(std::move(outcome));
            return TurnEnd::refused;
        }
    }
}

std::unique_ptr<PelkDistributedNotification> SharedProductivityStore::observeExternalChanges(std::function<void()> handler) const
{
    const QString ownPid = QString::number(qint64(::getpid()));
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    return std::make_unique<PelkDistributedNotification>(
        workspaceDidChangeNotification, [ownPid, shared](const std::optional<QString> &object) {
            if (object && *object == ownPid)
                return;
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [shared] { (*shared)(); }, Qt::QueuedConnection);
        });
}
