#include "WorkspaceFileWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <utility>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kFolderEvents = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

WorkspaceFileWatch::WorkspaceFileWatch(const QString &filePath, std::function<void()> onTakenAway, QObject *parent)
    : QObject(parent)
    , m_folder(QFileInfo(filePath).absolutePath())
    , m_name(QFile::encodeName(QFileInfo(filePath).fileName()))
    , m_onTakenAway(std::move(onTakenAway))
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return; // no watch: the file is still checked at every turn and at quit
    rearm();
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

void WorkspaceFileWatch::rearm()
{
    if (m_fd < 0)
        return;
    // Adding the same folder again returns its watch; a folder made anew
    // gets a new one, and the old one is gone with the old folder.
    const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(), kFolderEvents);
    if (watch != m_watch && m_watch >= 0)
        ::inotify_rm_watch(m_fd, m_watch);
    m_watch = watch;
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
            if (event->wd != m_watch && !(event->mask & IN_Q_OVERFLOW))
                continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) {
                // The folder went (or events were lost): the file with it,
                // unless it is still where it was.
                if (!(event->mask & IN_Q_OVERFLOW) || !QFileInfo::exists(m_folder + u'/' + QFile::decodeName(m_name)))
                    m_takenAway = true;
                if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                    if (m_watch >= 0 && (event->mask & IN_MOVE_SELF))
                        ::inotify_rm_watch(m_fd, m_watch);
                    m_watch = -1;
                }
                continue;
            }
            if (event->len > 0 && std::strcmp(event->name, m_name.constData()) == 0
                && (event->mask & (IN_DELETE | IN_MOVED_FROM)))
                m_takenAway = true;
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
