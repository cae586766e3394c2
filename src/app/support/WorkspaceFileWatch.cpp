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
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kFolderEvents = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR
                                   // Writes: in place (each piece, then the close), a new file made
                                   // at the name, or one renamed over it.
                                   | IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kWritten = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kGone = IN_DELETE | IN_MOVED_FROM;
// As many links as the system follows before it gives up (ELOOP).
constexpr int kMostLinks = 40;

bool isLink(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Where the link at `path` leads, as a path: relative targets are relative
// to the link's folder. Empty when it cannot be read.
QByteArray linkTarget(const QByteArray &path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length <= 0)
        return {};
    QByteArray next(target, qsizetype(length));
    if (next.startsWith('/'))
        return next;
    const qsizetype slash = path.lastIndexOf('/');
    return (slash < 0 ? QByteArray() : path.left(slash + 1)) + next;
}

} // namespace

WorkspaceFileWatch::WorkspaceFileWatch(const QString &filePath, std::function<void()> onTakenAway,
                                       std::function<void()> onWritten, QObject *parent)
    : QObject(parent)
    , m_path(QFileInfo(filePath).absoluteFilePath())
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
    armChain(watch);
    return watch >= 0;
}

void WorkspaceFileWatch::followLinks()
{
    if (m_fd < 0)
        return;
    bool wasLinked = false;
    {
        const std::lock_guard<std::mutex> lock(m_chainMutex);
        wasLinked = !m_chain.empty() && m_chain.front().isLink;
    }
    if (!wasLinked && !isLink(QFile::encodeName(m_path)))
        return;
    armChain(m_watch.load());
}

void WorkspaceFileWatch::armChain(int ownWatch)
{
    std::vector<Watched> chain;
    QByteArray at = QFile::encodeName(m_path);
    chain.push_back(Watched{ownWatch, m_name, isLink(at)});
    for (int hop = 0; hop < kMostLinks && chain.back().isLink; ++hop) {
        at = linkTarget(at);
        const qsizetype slash = at.lastIndexOf('/');
        if (at.isEmpty() || slash < 0)
            break;
        // The folder as the path names it: the kernel follows any link
        // among the folders, and a folder met twice is one watch.
        const QByteArray folder = slash == 0 ? QByteArray("/") : at.left(slash);
        const int watch = ::inotify_add_watch(m_fd, folder.constData(), kFolderEvents);
        if (watch < 0)
            break; // a folder that is not there: looked for again at the next read
        chain.push_back(Watched{watch, at.mid(slash + 1), isLink(at)});
    }
    std::vector<Watched> old;
    {
        const std::lock_guard<std::mutex> lock(m_chainMutex);
        old = std::exchange(m_chain, chain);
    }
    forget(old, chain);
}

void WorkspaceFileWatch::forget(const std::vector<Watched> &old, const std::vector<Watched> &kept)
{
    for (const Watched &was : old) {
        const bool stillWatched = was.watch == m_watch.load()
                                  || std::any_of(kept.cbegin(), kept.cend(),
                                                 [&was](const Watched &now) { return now.watch == was.watch; });
        if (was.watch >= 0 && !stillWatched)
            ::inotify_rm_watch(m_fd, was.watch);
    }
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
    std::vector<Watched> chain;
    {
        const std::lock_guard<std::mutex> lock(m_chainMutex);
        chain = m_chain;
    }
    if (chain.empty())
        chain.push_back(Watched{m_watch.load(), m_name, false});
    chain.front().watch = m_watch.load();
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
            const bool own = event->wd == m_watch.load();
            bool onChain = false;
            for (const Watched &watched : chain)
                onChain = onChain || (watched.watch == event->wd && &watched != &chain.front());
            if (!own && !onChain)
                continue;
            if (own && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                // The folder went: the file with it.
                m_takenAway = true;
                if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                    int watched = event->wd;
                    if (m_watch.compare_exchange_strong(watched, -1) && (event->mask & IN_MOVE_SELF))
                        ::inotify_rm_watch(m_fd, event->wd);
                }
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // A folder on a link's way went (a link now leading nowhere
                // is read as such; a new one there is followed then). Its
                // watch's own end (ignored) is no news: the arming thread
                // also ends the watches it no longer needs.
                heardWrite();
                continue;
            }
            if (event->len == 0)
                continue;
            for (std::size_t i = 0; i < chain.size(); ++i) {
                const Watched &watched = chain[i];
                if (watched.watch != event->wd || std::strcmp(event->name, watched.name.constData()) != 0)
                    continue;
                if (i > 0 && watched.isLink) {
                    // A link on the way made, removed or pointed elsewhere:
                    // read again, which follows the chain anew.
                    if (event->mask & (kWritten | kGone))
                        heardWrite();
                    continue;
                }
                // The file's own name (a link to it included: removing the
                // link takes the workspace away), or the file it leads to.
                if (event->mask & kGone)
                    m_takenAway = true;
                if (event->mask & kWritten)
                    heardWrite();
            }
            if (own && std::strcmp(event->name, m_lockName.constData()) == 0 && (event->mask & IN_CLOSE_WRITE)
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
