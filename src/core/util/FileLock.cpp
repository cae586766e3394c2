/*
 * Takes an exclusive flock on a lock file, created when absent, and holds it through the open
 * descriptor until release. acquire() first tries without waiting; if another holder has the lock
 * and time is left, it blocks in flock with a timer signal to end the wait, or polls when that
 * signal or the timer cannot be had. Each call opens the file anew, so two acquisitions within one
 * process exclude each other as well. The file itself stays on disk after release.
 */
#include "FileLock.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The signal that interrupts a blocked flock when the time is up. Its
// handler does nothing; being installed without SA_RESTART is what matters.
int wakeSignal()
{
    return SIGRTMAX - 3;
}

void ignoreWake(int) {}

bool wakeHandlerInstalled()
{
    // Signal handlers belong to the whole process, so this is settled once, and the answer holds
    // for every later wait.
    static const bool installed = [] {
        struct sigaction current {};
        if (::sigaction(wakeSignal(), nullptr, &current) != 0)
            return false;
        // Someone else owns the signal: leave it to them and poll instead.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler != SIG_DFL && current.sa_handler != ignoreWake)
            return false;
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction)
            return false;
        struct sigaction wake {};
        wake.sa_handler = ignoreWake;
        sigemptyset(&wake.sa_mask);
        wake.sa_flags = 0;
        return ::sigaction(wakeSignal(), &wake, nullptr) == 0;
    }();
    return installed;
}

timespec toTimespec(std::chrono::nanoseconds d)
{
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    return {time_t(secs.count()), long((d - secs).count())};
}

// Blocks in flock until the deadline. A repeating timer aimed at this thread
// interrupts the wait; repeating, so a signal that lands just before flock
// starts cannot leave it blocked for good.
enum class Wait { locked, timedOut, failed, unavailable };

Wait waitBlocking(int fd, std::chrono::steady_clock::time_point deadline)
{
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wakeSignal();
    // The signal must reach the thread that sits in flock; sent to the process, it could be
    // handled by another thread and interrupt nothing here.
    event._sigev_un._tid = pid_t(::syscall(SYS_gettid));
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return Wait::unavailable;
    sigset_t wake, previous;
    sigemptyset(&wake);
    // A thread may have inherited a mask that blocks this signal; it is let through for the wait
    // only, and the caller's mask comes back afterwards.
    sigaddset(&wake, wakeSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &previous);
    // At least one millisecond, because a first expiry of zero would disarm the timer and flock
    // could then block without end.
    const auto remaining = std::max<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now(),
                                                              std::chrono::milliseconds(1));
    itimerspec interval {};
    interval.it_value = toTimespec(remaining);
    interval.it_interval = toTimespec(std::chrono::milliseconds(20));
    ::timer_settime(timer, 0, &interval, nullptr);
    Wait result;
    int savedErrno = 0;
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) {
            result = Wait::locked;
            break;
        }
        if (errno != EINTR) {
            savedErrno = errno;
            result = Wait::failed;
            break;
        }
        // Any handled signal can interrupt flock, so an interruption before the deadline just goes
        // back to waiting.
        if (std::chrono::steady_clock::now() >= deadline) {
            result = Wait::timedOut;
            break;
        }
    }
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // Restored last, since the cleanup calls may change errno and acquire() reads it as the reason
    // for a failure.
    errno = savedErrno;
    return result;
}

// Without the wake signal: short, growing naps between attempts.
Wait waitPolling(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto nap = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Wait::locked;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Wait::failed;
        // Checked after the attempt, so the lock is tried once more after the last nap. Naps run
        // 1, 2, 4, 8, 16, then 20 ms, and the wait can overrun by about one nap.
        if (std::chrono::steady_clock::now() >= deadline)
            return Wait::timedOut;
        std::this_thread::sleep_for(nap);
        nap = std::min(nap * 2, std::chrono::milliseconds(20));
    }
}

} // namespace

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    // Moving a lock onto itself must not release it; otherwise the lock held so far is given up
    // before the other's descriptor is taken over.
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void FileLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

FileLock FileLock::acquire(const QString &path, std::chrono::milliseconds timeout, Failure *failure)
{
    if (failure)
        *failure = {};
    const auto fail = [&](Failure::Kind kind, int code = 0) {
        if (failure)
            *failure = {kind, code};
        return FileLock();
    };
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes a link at the path fail with ELOOP, and O_NONBLOCK keeps the open from
    // hanging on special files before the type check below.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int code = errno;
        return code == ELOOP ? fail(Failure::Kind::isLink) : fail(Failure::Kind::open, code);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(Failure::Kind::notRegular);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return FileLock(fd);
    if (errno != EWOULDBLOCK && errno != EINTR) {
        const int code = errno;
        ::close(fd);
        return fail(Failure::Kind::lock, code);
    }
    if (timeout <= std::chrono::milliseconds(0)) {
        ::close(fd);
        return fail(Failure::Kind::busy);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Wait wait = wakeHandlerInstalled() ? waitBlocking(fd, deadline) : Wait::unavailable;
    if (wait == Wait::unavailable)
        wait = waitPolling(fd, deadline);
    if (wait == Wait::locked)
        return FileLock(fd);
    // Saved before close, which may overwrite errno.
    const int code = errno;
    ::close(fd);
    if (wait == Wait::timedOut)
        return fail(Failure::Kind::heldTooLong);
    return fail(Failure::Kind::lock, code);
}
