#include "WorkspaceFileWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kFolderEvents = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR
                                   // Writes: in place (each piece, then the close), a new file made
                                   // at the name, or one renamed over it.
                                   | IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kWritten = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO;

} // namespace

WorkspaceFileWatch::WorkspaceFileWatch(const QString &filePath, std::function<void()> onTakenAway,
                                       std::function<void()> onWritten, QObject *parent)
    : QObject(parent)
    , m_folder(QFileInfo(filePath).absolutePath())
    , m_name(QFile::encodeName(QFileInfo(filePath).fileName()))
    , m_lockName(m_name + ".lock")
    , m_onTakenAway(std::move(onTakenAway))
    , m_onWritten(std::move(onWritten))
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, [this] {
        if (m_onWritten)
            m_onWritten();
    });
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return; // no watch: the file is still checked at every turn and at quit
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        if (takeTakenAway() && m_onTakenAway)
            m_onTakenAway();
    });
}

WorkspaceFileWatch::~WorkspaceFileWatch()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WorkspaceFileWatch::arm()
{
    if (m_fd < 0)
        return false;
    // Adding the same folder again returns its watch; a folder made anew
    // gets a new one, and the old one is gone with the old folder.
    const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(), kFolderEvents);
    const int old = m_watch.exchange(watch);
    if (watch != old && old >= 0)
        ::inotify_rm_watch(m_fd, old);
    return watch >= 0;
}

void WorkspaceFileWatch::heardWrite()
{
    // Told once the file has been still a moment, and no later than a
    // short while after the burst began.
    if (!m_settle->isActive())
        m_burst.start();
    const qint64 left = std::max<qint64>(0, burstMilliseconds - m_burst.elapsed());
    m_settle->start(int(std::min<qint64>(settleMilliseconds, left)));
}

void WorkspaceFileWatch::readQueued()
{
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: the file is read again, which tells
                // whether it is still there.
                heardWrite();
                continue;
            }
            if (event->wd != m_watch.load())
                continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // The folder went: the file with it.
                m_takenAway = true;
                if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                    int watched = event->wd;
                    if (m_watch.compare_exchange_strong(watched, -1) && (event->mask & IN_MOVE_SELF))
                        ::inotify_rm_watch(m_fd, event->wd);
                }
                continue;
            }
            if (event->len == 0)
                continue;
            if (std::strcmp(event->name, m_name.constData()) == 0) {
                if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    m_takenAway = true;
                if (event->mask & kWritten)
                    heardWrite();
            } else if (std::strcmp(event->name, m_lockName.constData()) == 0 && (event->mask & IN_CLOSE_WRITE)
                       && m_settle->isActive()) {
                // A writer let go of the lock in the middle of a burst: what
                // it wrote under it is whole now.
                heardWrite();
            }
        }
    }
}

bool WorkspaceFileWatch::takeTakenAway()
{
    readQueued();
    return std::exchange(m_takenAway, false);
}

void WorkspaceFileWatch::discardQueued()
{
    readQueued();
    m_takenAway = false;
}
