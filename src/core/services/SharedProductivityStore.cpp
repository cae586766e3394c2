#include "SharedProductivityStore.h"

#include "json/JsonText.h"
#include "models/TaskWorkspaceEncoding.h"
#include "util/AtomicFile.h"
#include "util/ContentDigest.h"
#include "util/FileLock.h"
#include "services/PelkDistributedNotification.h"
#include "services/WorkspaceStoredForm.h"
#include "services/WorkspaceStreamReader.h"
#include "util/UserDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <thread>

#include <charconv>
#include <cstring>
#include <span>
#include <vector>
#include <cerrno>

#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SharedProductivityStore::workspaceDidChangeNotification =
    QStringLiteral("com.quespoon.productivity.workspaceDidChange");
const QString SharedProductivityStore::workspaceFileName = QStringLiteral("workspace.json");

namespace {

// `"waiting" at tasks[12].status`: the value first, then where it lies.
QString describeProblem(const Json::DecodeError &e)
{
    if (e.path().empty())
        return QString::fromStdString(e.located());
    if (e.valueText().empty())
        return QStringLiteral("an unreadable value at ") + QString::fromStdString(e.path());
    return QString::fromStdString(e.valueText()) + QStringLiteral(" at ") + QString::fromStdString(e.path());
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

// Whether the file at `path` holds `size` bytes with `digest`, read through
// a small buffer: a workspace read whole only to be found unchanged would
// cost its size in fresh memory on every turn.
bool fileHolds(const QString &path, qsizetype size, const ContentDigest::Value &digest)
{
    qint64 fileSize = 0;
    const int fd = AtomicFile::openForReading(path, &fileSize);
    if (fd < 0)
        return false;
    bool same = fileSize == size;
    if (same) {
        thread_local std::vector<char> buffer(256 * 1024);
        ContentDigest read;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                same = n == 0;
                break;
            }
            read.add({buffer.data(), size_t(n)});
        }
        same = same && read.size() == size && read.value() == digest;
    }
    ::close(fd);
    return same;
}

// Where each element of the top-level "tasks" array lies in valid JSON
// text, for naming the task a mended text belongs to.
std::vector<std::pair<size_t, size_t>> taskSpans(std::string_view text)
{
    std::vector<std::pair<size_t, size_t>> spans;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    size_t stringStart = 0;
    std::string_view lastString;
    std::string_view key;
    enum { before, inside, after } tasks = before;
    size_t elementStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                lastString = text.substr(stringStart, i - stringStart);
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            stringStart = i + 1;
            break;
        case ':':
            if (depth == 1)
                key = lastString;
            break;
        case '{':
        case '[':
            if (depth == 1 && c == '[' && tasks == before && key == "tasks")
                tasks = inside;
            else if (depth == 2 && tasks == inside)
                elementStart = i;
            ++depth;
            break;
        case '}':
        case ']':
            --depth;
            if (depth == 2 && tasks == inside)
                spans.emplace_back(elementStart, i + 1);
            else if (depth == 1 && tasks == inside)
                tasks = after;
            break;
        default:
            break;
        }
    }
    return spans;
}

// The string that holds the offset `at` of valid JSON text: its text
// (quotes left out) and whether it is a member's name.
std::pair<std::string_view, bool> stringAround(std::string_view text, size_t at)
{
    // Within a string a quote is escaped by an odd run of backslashes.
    size_t begin = at;
    for (;;) {
        begin = text.rfind('"', begin == 0 ? 0 : begin - 1);
        if (begin == std::string_view::npos)
            return {{}, false};
        size_t slashes = 0;
        while (begin > slashes && text[begin - 1 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            break;
    }
    size_t end = at;
    for (; end < text.size() && text[end] != '"'; ++end)
        if (text[end] == '\\')
            ++end;
    if (end >= text.size())
        return {{}, false};
    size_t after = end + 1;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\n' || text[after] == '\r' || text[after] == '\t'))
        ++after;
    return {text.substr(begin + 1, end - begin - 1), after < text.size() && text[after] == ':'};
}

// Where the mended sequences lie: the first task, how many more, and a
// member name among them.
DamagedTextPlace damagedTextPlace(std::string_view mended, const std::vector<size_t> &at,
                                  const QList<PelkTaskItem> &tasks)
{
    const std::vector<std::pair<size_t, size_t>> spans = taskSpans(mended);
    std::vector<qsizetype> hit;
    DamagedTextPlace place;
    for (const size_t offset : at) {
        if (place.key.isEmpty()) {
            const auto [string, isKey] = stringAround(mended, offset);
            if (isKey)
                place.key = QString::fromUtf8(string.data(), qsizetype(string.size()));
        }
        const auto it = std::upper_bound(spans.cbegin(), spans.cend(), offset,
                                         [](size_t o, const std::pair<size_t, size_t> &s) { return o < s.first; });
        if (it == spans.cbegin() || offset >= std::prev(it)->second) {
            place.elsewhere = true;
            continue;
        }
        const qsizetype index = std::prev(it) - spans.cbegin();
        if (hit.empty() || hit.back() != index)
            hit.push_back(index);
    }
    if (!hit.empty() && spans.size() == size_t(tasks.size())) {
        place.task = tasks[hit.front()].title;
        place.otherTasks = qsizetype(hit.size()) - 1;
    } else {
        place.elsewhere = true;
    }
    return place;
}

// For a decoding failure on mended text that lies in damaged text: the
// task (by its title as read), the field and the value.
std::optional<DamagedValue> damagedValue(const Json::DecodeError &e, simdjson::dom::element root)
{
    const std::string &path = e.path();
    const std::string_view replacement = "\xEF\xBF\xBD";
    if (e.valueText().find(replacement) == std::string::npos && path.find(replacement) == std::string::npos)
        return std::nullopt;
    DamagedValue damaged;
    damaged.field = QString::fromStdString(path);
    damaged.value = QString::fromStdString(e.valueText());
    size_t index = 0;
    const char *digits = path.data() + 6;
    if (path.starts_with("tasks[")) {
        const auto [end, error] = std::from_chars(digits, path.data() + path.size(), index);
        std::string_view title;
        if (error == std::errc() && *end == ']' && !root["tasks"].at(index)["title"].get(title)) {
            damaged.task = QString::fromUtf8(title.data(), qsizetype(title.size()));
            damaged.field = QString::fromUtf8(end + 1 + (end[1] == '.' ? 1 : 0));
        }
    }
    return damaged;
}

// The workspace path may be a symbolic link (a dotfile set-up, a folder a
// sync tool keeps): the file it leads to is the workspace, read and replaced
// in its own folder, and the link stays a link. A link that leads nowhere,
// or to anything but a regular file, is no workspace to read or replace; it
// is reported, never moved aside or written over.
struct FileTarget {
    QString path;
    std::optional<WorkspaceFailure> failure; // why the link cannot be followed
};

FileTarget followLink(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {path, {}};
    // Named as the link names it: that is what the user wrote.
    char link[4096];
    const ssize_t length = ::readlink(name.constData(), link, sizeof link);
    const QString said = length > 0 ? QFile::decodeName(QByteArray(link, qsizetype(length))) : path;
    char *real = ::realpath(name.constData(), nullptr);
    WorkspaceFailure failure;
    failure.path = path;
    if (!real) {
        failure.error = errno;
        failure.kind = failure.error == ENOENT ? WorkspaceFailure::Kind::linkLeadsNowhere
                                               : WorkspaceFailure::Kind::linkCannotBeFollowed;
        failure.target = said;
        return {path, failure};
    }
    const QString target = QFile::decodeName(real);
    std::free(real);
    if (::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        failure.kind = WorkspaceFailure::Kind::linkNotRegularFile;
        failure.target = target;
        return {path, failure};
    }
    return {target, {}};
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
        if (crossProcess) {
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
    QDir().mkpath(m_baseDirectory);
    m_workspacePath = m_baseDirectory + u'/' + workspaceFileName;
    m_lockPath = m_workspacePath + QStringLiteral(".lock");
}

SharedProductivityStore::~SharedProductivityStore() = default;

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

SharedProductivityStore::FileLook SharedProductivityStore::lookAt(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true,
            quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

SharedProductivityStore::ReadResult SharedProductivityStore::readDocument(bool seedStarterIfMissing) const
{
    // A writer that deletes the file and then creates and writes a new one
    // without the lock shows it empty or cut short for a moment. A file
    // changed within the last seconds must hold still longer before it
    // counts as not JSON: moved aside, it would take that writer's work with it.
    using namespace std::chrono_literals;
    constexpr auto pause = 25ms;
    constexpr auto settledOld = 50ms;
    constexpr auto settledYoung = 300ms;
    constexpr auto longest = 1500ms;
    constexpr qint64 youngNs = 2'000'000'000;
    ReadResult result = readOnce(seedStarterIfMissing);
    std::chrono::milliseconds still{0};
    std::chrono::milliseconds waited{0};
    while (result.state == WorkspaceFileState::notJson && waited < longest) {
        // The file system's own time, not the store's clock (tests pin that).
        timespec real{};
        ::clock_gettime(CLOCK_REALTIME, &real);
        const qint64 sinceChange = qint64(real.tv_sec) * 1000000000 + real.tv_nsec - result.look.changedNs;
        if (still >= (sinceChange < youngNs ? settledYoung : settledOld))
            break;
        std::this_thread::sleep_for(pause);
        waited += pause;
        if (lookAt(result.file) == result.look) {
            still += pause;
            continue;
        }
        still = 0ms;
        result = readOnce(seedStarterIfMissing);
    }
    return result;
}

SharedProductivityStore::ReadResult SharedProductivityStore::readOnce(bool seedStarterIfMissing) const
{
    const QDateTime current = now();
    RecordContext context = RecordContext::at(current);
    context.calendar = calendar();
    ReadResult result;
    const FileTarget file = followLink(m_workspacePath);
    result.file = file.path;
    result.look = lookAt(file.path);
    if (file.failure) {
        result.state = WorkspaceFileState::cannotOpen;
        result.failure = *file.failure;
        noteRead(result.state, result.failure);
        result.fellBack = true;
        result.snapshot = seedStarterIfMissing ? TaskWorkspaceSnapshot::seededStarterWorkspace(context)
                                               : TaskWorkspaceSnapshot::empty(current);
        return result;
    }
    if (m_kept && fileHolds(file.path, m_kept->size, m_kept->digest)) {
        // Exactly what this store last wrote or decoded: decoding it would
        // give the kept workspace back.
        result.snapshot = m_kept->snapshot;
        result.state = WorkspaceFileState::readable;
        noteRead(result.state);
        return result;
    }
    int failure = 0;
    const std::optional<QByteArray> bytes = AtomicFile::read(file.path, simdjson::SIMDJSON_PADDING, &failure);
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
                result.failure.value = QStringLiteral("schemaVersion %1").arg(snapshot.schemaVersion);
            }
        } catch (const Json::DecodeError &e) {
            result.state = WorkspaceFileState::notUnderstood;
            result.failure.value = describeProblem(e);
            if (mended)
                result.damagedValue = damagedValue(e, root);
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
        const std::string_view text(bytes->constData(), size_t(bytes->size()));
        if (decode(text, false)) {
            if (result.state == WorkspaceFileState::readable && m_keepWritten)
                result.decoded.emplace(bytes->size(), ContentDigest::of({&text, 1}));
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
                    place = damagedTextPlace(mendedText, mendedAt, result.snapshot.tasks);
                } else if (result.damagedValue) {
                    // Damage, not a newer version: the message says which
                    // task and field, and a refused write keeps a copy.
                    result.damagedOriginal = *bytes;
                    result.failure.kind = WorkspaceFailure::Kind::damagedValue;
                    result.failure.damaged = result.damagedValue;
                }
            }
            if (result.state == WorkspaceFileState::missing)
                result.state = WorkspaceFileState::notJson;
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
        && fileHolds(m_damagedCopy->second, bytes.size(), digest))
        return m_damagedCopy->second;
    // So does another run that finds a copy of these bytes beside the file.
    const QFileInfo info(file);
    const QStringList copies = QDir(info.path()).entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files,
                                                           QDir::Name);
    for (const QString &name : copies) {
        const QString path = info.path() + u'/' + name;
        if (QFileInfo(path).size() == bytes.size() && fileHolds(path, bytes.size(), digest)) {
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
    const FileTarget file = followLink(m_workspacePath);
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

void SharedProductivityStore::setRebase(Rebase rebase)
{
    std::lock_guard guard(m_mutex);
    m_rebase = std::move(rebase);
}

void SharedProductivityStore::removeStaleTemporaryFiles(const QString &file) const
{
    // Only called under the lock: every temporary file of this workspace is
    // then left over from a writer that died mid-write. They lie beside the
    // file a link leads to, named after it.
    const QFileInfo info(file);
    const QByteArray folder = QFile::encodeName(info.path());
    const QByteArray prefix = QByteArrayLiteral(".") + QFile::encodeName(info.fileName()) + QByteArrayLiteral(".tmp-");
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
            ::unlinkat(dfd, entry->d_name, 0);
    }
    ::closedir(dir);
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
    const FileTarget target = followLink(m_workspacePath);
    if (target.failure)
        return refuse(*target.failure);
    if (target.path != onDisk.file || lookAt(onDisk.file) != onDisk.look)
        return TurnEnd::appeared;
    const QString &file = onDisk.file;
    QDir().mkpath(m_baseDirectory);
    TurnEnd end = TurnEnd::written;
    // The file is written from pieces handed over as they are made; the
    // label and the kept digest are taken from the same pieces on the way.
    const auto put = [&](const std::function<void(const AtomicFile::Sink &)> &produce) {
        removeStaleTemporaryFiles(file);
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
        const auto unchanged = [&] { return placing != AtomicFile::Placing::replacing || lookAt(file) == onDisk.look; };
        std::function<AtomicFile::Attribute()> label;
        if (WorkspaceStoredForm::mayLabel(snapshot))
            label = [&] { return WorkspaceStoredForm::label(digest.value()); };
        AtomicFile::Failure failed;
        if (!AtomicFile::writeProduced(file, hashed, 0600, &failed, label, placing, &appeared, unchanged)) {
            if (appeared) {
                end = TurnEnd::appeared;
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
    if (end == TurnEnd::appeared) {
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
                                     TaskWorkspaceSnapshot *result)
{
    // A store that keeps what it wrote needs every task to keep.
    if (shown == TasksShown::all || m_keepWritten || m_kept)
        return std::nullopt;
    RecordContext context = RecordContext::at(now());
    context.calendar = calendar();
    const FileTarget file = followLink(m_workspacePath);
    if (file.failure)
        return std::nullopt;
    ReadResult onDisk;
    onDisk.file = file.path;
    onDisk.look = lookAt(file.path);
    std::optional<WorkspaceStoredForm::Read> read = WorkspaceStoredForm::read(
        file.path, context,
        shown == TasksShown::open ? WorkspaceStoredForm::View::open : WorkspaceStoredForm::View::none);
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
    Turn turn(*this, seedStarterIfMissing);
    ReadResult read;
    // Only the starter is written, and only where no file is; one another
    // process made meanwhile is the workspace, read as it is.
    takeTurn(turn, seedStarterIfMissing, false, [&](ReadResult &r) { return r.fellBack && seedStarterIfMissing; }, read);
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

TaskWorkspaceSnapshot SharedProductivityStore::loadWorkspaceKeeping(const std::function<bool(const PelkTaskItem &)> &keep,
                                                                    const std::function<void()> &restart,
                                                                    const WorkspaceStreamReader::Take &take)
{
    Turn turn(*this, false);
    if (!m_kept) {
        RecordContext context = RecordContext::at(now());
        context.calendar = calendar();
        const FileTarget file = followLink(m_workspacePath);
        std::optional<TaskWorkspaceSnapshot> read;
        if (!file.failure)
            read = WorkspaceStreamReader::read(file.path, context, keep, take, restart);
        if (read) {
            noteRead(WorkspaceFileState::readable);
            return std::move(*read);
        }
    }
    // Whatever the streaming read does not take is read whole, which alone
    // decides how an unusual or unreadable file reads.
    if (restart)
        restart();
    ReadResult read = readDocument(false);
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
        ok = takeTurn(turn, false, false,
                      [&](ReadResult &r) {
                          r.snapshot = snapshot;
                          return true;
                      },
                      onDisk)
             == TurnEnd::written;
    }
    if (notifyPeers && ok)
        postChange();
}

bool SharedProductivityStore::replaceWorkspaceKeeping(const TaskWorkspaceSnapshot &replacement, bool notifyPeers,
                                                      const KeepBeforeReplace &keep)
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
        ok = takeTurn(turn, false, true,
                      [&](ReadResult &r) {
                          if (!keep(r.snapshot, r.state, r.file))
                              return false;
                          r.snapshot = replacement;
                          return true;
                      },
                      read)
             == TurnEnd::written;
    }
    if (notifyPeers && ok)
        postChange();
    return ok;
}

TaskWorkspaceSnapshot SharedProductivityStore::mutateWorkspace(bool seedStarterIfMissing, bool notifyPeers,
                                                               const std::function<void(TaskWorkspaceSnapshot &)> &change,
                                                               TasksShown shown)
{
    TaskWorkspaceSnapshot result = TaskWorkspaceSnapshot::empty(QDateTime());
    const bool ok = changeWorkspace(seedStarterIfMissing,
                                    [&change](TaskWorkspaceSnapshot &ws) {
                                        change(ws);
                                        return true;
                                    },
                                    shown, &result)
                    == TurnEnd::written;
    if (notifyPeers && ok)
        postChange();
    return result;
}

bool SharedProductivityStore::changeWorkspaceIf(bool notifyPeers,
                                                const std::function<bool(TaskWorkspaceSnapshot &)> &change,
                                                TasksShown shown)
{
    const TurnEnd end = changeWorkspace(false, change, shown, nullptr);
    if (notifyPeers && end == TurnEnd::written)
        postChange();
    return end != TurnEnd::left;
}

SharedProductivityStore::TurnEnd SharedProductivityStore::changeWorkspace(
    bool seedStarterIfMissing, const std::function<bool(TaskWorkspaceSnapshot &)> &change, TasksShown shown,
    TaskWorkspaceSnapshot *result)
{
    Turn turn(*this, true);
    // A writer that puts what it holds under each change reads the
    // document whole.
    if (!m_rebase)
        if (const std::optional<TurnEnd> end = changeShown(turn, shown, change, result))
            return *end;
    ReadResult read;
    const TurnEnd end = takeTurn(turn, seedStarterIfMissing, true, [&](ReadResult &r) { return change(r.snapshot); }, read);
    if (result)
        *result = std::move(read.snapshot);
    return end;
}

SharedProductivityStore::TurnEnd SharedProductivityStore::takeTurn(const Turn &turn, bool seedStarterIfMissing,
                                                                   bool rebase,
                                                                   const std::function<bool(ReadResult &)> &change,
                                                                   ReadResult &read)
{
    // A few turns at most: a file made anew in each of them is a writer
    // gone wrong, and the last refusal is what the caller hears.
    constexpr int maxTurns = 4;
    for (int turns = 1;; ++turns) {
        read = readDocument(seedStarterIfMissing);
        if (rebase && m_rebase)
            m_rebase(read.snapshot, read.state);
        if (!change(read))
            return TurnEnd::left;
        read.snapshot.updatedAt = now();
        const TurnEnd end = writeDocument(turn, read.snapshot, read);
        if (end != TurnEnd::appeared)
            return end;
        if (turns == maxTurns) {
            WorkspaceWriteOutcome outcome;
            outcome.ok = false;
            // Told as the no-replace placing tells a file found at the place.
            outcome.failure = {WorkspaceFailure::Kind::writeFailed, read.file};
            outcome.failure.step = QStringLiteral("place");
            outcome.failure.error = EEXIST;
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
