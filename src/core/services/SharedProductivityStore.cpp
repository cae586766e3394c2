#include "SharedProductivityStore.h"

#include "util/AtomicFile.h"
#include "services/PelkDistributedNotification.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

const QString SharedProductivityStore::workspaceDidChangeNotification =
    QStringLiteral("com.quespoon.productivity.workspaceDidChange");
const QString SharedProductivityStore::workspaceFileName = QStringLiteral("workspace.json");

namespace {

// Stores whose mutex the current thread holds: a change that calls back into
// the same store would wait on itself forever.
thread_local const SharedProductivityStore *t_heldStore = nullptr;

constexpr auto kLockWait = std::chrono::seconds(5);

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
        if (crossProcess)
            lockFile();
    }
    ~Turn()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
        t_heldStore = m_previous;
        m_store.m_mutex.unlock();
    }

private:
    void lockFile()
    {
        QDir().mkpath(m_store.m_baseDirectory);
        m_fd = ::open(QFile::encodeName(m_store.m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                // Go ahead unlocked rather than refuse the user's change.
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    SharedProductivityStore &m_store;
    const SharedProductivityStore *m_previous = nullptr;
    int m_fd = -1;
};

QString SharedProductivityStore::standardDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/QuespoOn/SharedProductivity");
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

SharedProductivityStore::ReadResult SharedProductivityStore::readDocument(bool seedStarterIfMissing) const
{
    const QDateTime current = now();
    const std::optional<QByteArray> bytes = AtomicFile::read(m_workspacePath);
    if (bytes) {
        RecordContext context = RecordContext::at(current);
        context.calendar = calendar();
        if (auto snapshot = TaskWorkspaceSnapshot::decode(*bytes, context)) {
            m_lastReadUnreadable = false;
            return {std::move(*snapshot), false, false};
        }
    }
    const bool unreadable = bytes.has_value() || QFileInfo::exists(m_workspacePath);
    m_lastReadUnreadable = unreadable;
    if (seedStarterIfMissing) {
        RecordContext context = RecordContext::at(current);
        context.calendar = calendar();
        return {TaskWorkspaceSnapshot::seededStarterWorkspace(context), true, unreadable};
    }
    return {TaskWorkspaceSnapshot::empty(current), true, unreadable};
}

bool SharedProductivityStore::writeDocument(const TaskWorkspaceSnapshot &snapshot, bool moveUnreadableAside)
{
    WorkspaceWriteOutcome outcome;
    QDir().mkpath(m_baseDirectory);
    QByteArray bytes;
    try {
        bytes = snapshot.encode();
    } catch (const Json::EncodeError &e) {
        outcome.ok = false;
        outcome.error = QString::fromUtf8(e.what());
    }
    if (outcome.ok) {
        if (moveUnreadableAside) {
            outcome.keptUnreadableFile = AtomicFile::keepUnreadable(m_workspacePath, now());
            if (!outcome.keptUnreadableFile && QFileInfo::exists(m_workspacePath)) {
                // Could not keep the unreadable file: writing would destroy it.
                outcome.ok = false;
                outcome.error = QStringLiteral("Could not move the unreadable workspace file aside; it was left untouched.");
            }
        }
    }
    if (outcome.ok) {
        // The workspace holds private data: owner-only.
        if (!AtomicFile::write(m_workspacePath, bytes, 0600, &outcome.error))
            outcome.ok = false;
    }
    std::lock_guard guard(m_outcomeMutex);
    m_lastOutcome = outcome;
    return outcome.ok;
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
    ReadResult read = readDocument(seedStarterIfMissing);
    if (read.fellBack && seedStarterIfMissing)
        writeDocument(read.snapshot, read.fileWasUnreadable);
    return std::move(read.snapshot);
}

void SharedProductivityStore::saveWorkspace(const TaskWorkspaceSnapshot &snapshot, bool notifyPeers)
{
    TaskWorkspaceSnapshot copy = snapshot;
    copy.updatedAt = now();
    bool ok;
    {
        Turn turn(*this, true);
        // Saving replaces whatever is on disk; only an unreadable file needs
        // keeping, and only a full decode can tell.
        bool unreadable = false;
        if (const auto bytes = AtomicFile::read(m_workspacePath))
            unreadable = !TaskWorkspaceSnapshot::decode(*bytes, RecordContext::at(copy.updatedAt)).has_value();
        ok = writeDocument(copy, unreadable);
    }
    if (notifyPeers && ok)
        postChange();
}

TaskWorkspaceSnapshot SharedProductivityStore::mutateWorkspace(bool seedStarterIfMissing, bool notifyPeers,
                                                               const std::function<void(TaskWorkspaceSnapshot &)> &change)
{
    std::optional<TaskWorkspaceSnapshot> result;
    bool ok;
    {
        Turn turn(*this, true);
        ReadResult read = readDocument(seedStarterIfMissing);
        change(read.snapshot);
        read.snapshot.updatedAt = now();
        ok = writeDocument(read.snapshot, read.fileWasUnreadable);
        result = std::move(read.snapshot);
    }
    if (notifyPeers && ok)
        postChange();
    return std::move(*result);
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
