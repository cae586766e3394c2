#pragma once
// One started child as the runner and a cancellation token share it. Signals
// go through a pidfd where the kernel offers one, so a signal never reaches a
// process that merely reuses the pid; without a pidfd the pid is signalled
// only while it is known not to have been reaped (both under one lock).

#include <chrono>
#include <mutex>
#include <optional>

#include <sys/types.h>

class PelkChildProcess {
public:
    explicit PelkChildProcess(pid_t pid);
    ~PelkChildProcess();
    PelkChildProcess(const PelkChildProcess &) = delete;
    PelkChildProcess &operator=(const PelkChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    // Readable once the child has exited; -1 when the kernel has no pidfd.
    int pidFd() const { return m_pidFd; }
    // Readable after requestTermination(); the runner watches it to start the
    // grace period after which it sends SIGKILL.
    int wakeFd() const { return m_wakeFd; }

    bool isRunning() const;
    // The polite request (SIGTERM). Repeating it repeats the signal.
    void requestTermination();
    void kill();

    // Reaps the child without blocking; the wait status when it had ended.
    std::optional<int> tryReap();
    // Reaps the child, blocking until it ends.
    int reap();

private:
    void signal(int sig);

    const pid_t m_pid;
    int m_pidFd = -1;
    int m_wakeFd = -1;
    mutable std::mutex m_lock;
    bool m_reaped = false;
};
