#pragma once
// An exclusive advisory lock (flock) on a lock file shared by processes.
//
// Waiting happens in the kernel's queue of blocked lockers, bounded by a
// timer that interrupts the wait, so a late comer is not starved by polling
// gaps. The lock file is opened without following a symbolic link and must be
// a regular file: a planted link never gets another file opened read-write.

#include <QString>

#include <chrono>

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(FileLock &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Creates the lock file (owner-only) when missing and waits up to
    // `timeout` for the lock; a timeout of zero tries once and never waits.
    // On failure the result is not held, `error` says why and `busy` (when
    // given) whether another holder was all that stood in the way;
    // `errorTR` (when given) says why in Turkish.
    static FileLock acquire(const QString &path, std::chrono::milliseconds timeout, QString *error,
                            bool *busy = nullptr, QString *errorTR = nullptr);

    bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
