/*
 * Signals and reaps one child process on behalf of the threads that share it. Signalling, polling
 * and reaping all take m_lock and look at m_reaped first, so once a wait has collected the child,
 * no later call touches a pid the kernel may have given to another process. A termination request
 * also raises an eventfd, which wakes whoever watches it.
 */
#include "PelkChildProcess.h"

#include <cerrno>
#include <csignal>

#include <sys/eventfd.h>
#include <sys/pidfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

PelkChildProcess::PelkChildProcess(pid_t pid) : m_pid(pid)
{
    m_pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (m_pidFd < 0)
        m_pidFd = -1;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PelkChildProcess::~PelkChildProcess()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool PelkChildProcess::isRunning() const
{
    std::lock_guard guard(m_lock);
    if (m_reaped)
        return false;
    // Zeroed because waitid succeeds and leaves si_pid at 0 while the child has not exited; that
    // zero is the answer "still running".
    siginfo_t info{};
    // WNOWAIT leaves an exited child reapable by the runner.
    if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void PelkChildProcess::requestTermination()
{
    signal(SIGTERM);
    if (m_wakeFd >= 0) {
        // An eventfd takes an eight-byte integer and adds it to its counter, so it stays readable
        // until someone reads it.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

void PelkChildProcess::kill()
{
    signal(SIGKILL);
}

void PelkChildProcess::signal(int sig)
{
    std::lock_guard guard(m_lock);
    if (m_reaped)
        return;
    if (m_pidFd >= 0)
        ::syscall(SYS_pidfd_send_signal, m_pidFd, sig, nullptr, 0);
    else
        ::kill(m_pid, sig);
}

std::optional<int> PelkChildProcess::tryReap()
{
    std::lock_guard guard(m_lock);
    if (m_reaped)
        return std::nullopt;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // A failed wait, for instance with ECHILD, also marks the child as reaped, and status then
    // stays 0.
    if (r == m_pid || r < 0) {
        m_reaped = true;
        return status;
    }
    return std::nullopt;
}

int PelkChildProcess::reap()
{
    std::lock_guard guard(m_lock);
    int status = 0;
    if (m_reaped)
        return status;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    m_reaped = true;
    return status;
}
