/*
 * Opens a pidfd for a process and lets a socket notifier report when it turns readable, which is
 * the exit. The descriptor, its notifier and the pid are set together in watch() and dropped
 * together in clear().
 */
#include "TaskFocusProcessWatch.h"

#include <QSocketNotifier>

#include <cerrno>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int openPidfd(qint32 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

} // namespace

TaskFocusProcessWatch::TaskFocusProcessWatch(QObject *parent) : QObject(parent) {}

TaskFocusProcessWatch::~TaskFocusProcessWatch()
{
    clear();
}

bool TaskFocusProcessWatch::watch(qint32 pid)
{
    clear();
    // Rules out 0 and negative values, which name no single process, and pid 1, the init process.
    if (pid < 2)
        return false;
    const int fd = openPidfd(pid);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_pid = pid;
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TaskFocusProcessWatch::onReadable);
    return true;
}

bool TaskFocusProcessWatch::hasEnded(qint32 pid)
{
    if (pid < 2)
        return false;
    const int fd = openPidfd(pid);
    if (fd < 0)
        return errno == ESRCH;
    // A zero timeout makes poll return at once, so this asks for the present state without
    // waiting.
    pollfd readable{fd, POLLIN, 0};
    const bool ended = ::poll(&readable, 1, 0) == 1 && (readable.revents & POLLIN);
    ::close(fd);
    return ended;
}

void TaskFocusProcessWatch::clear()
{
    if (m_notifier) {
        // The notifier goes before its descriptor is closed, so the event loop never polls a
        // closed or reused number.
        m_notifier->setEnabled(false);
        m_notifier.reset();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_pid.reset();
}

void TaskFocusProcessWatch::onReadable()
{
    // A pidfd turns readable exactly when its process has exited.
    if (!m_pid)
        return;
    // Copied because clear() resets m_pid before the signal needs it.
    const qint32 pid = *m_pid;
    // The notifier is the sender of this call: it goes once control is back
    // in the event loop.
    QSocketNotifier *notifier = m_notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    clear();
    // Emitted last, with the state already empty, so a slot can call watch() for another process
    // straight away.
    Q_EMIT ended(pid);
}
