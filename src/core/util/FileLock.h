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

    // What stood in the way of the lock; the caller knows the path and the
    // timeout, and words it.
    struct Failure {
        enum class Kind {
            none,
            isLink,     // the lock file is a symbolic link
            open,       // the lock file could not be opened (error)
            notRegular, // the lock file is not a regular file
            lock,       // flock failed for another reason than a holder (error)
            busy,       // another holder, and the timeout was zero
            heldTooLong, // another holder kept it past the timeout
        };
        Kind kind = Kind::none;
        int error = 0; // errno, for open and lock
        // Another holder was all that stood in the way.
        bool busy() const { return kind == Kind::busy || kind == Kind::heldTooLong; }
    };

    // Creates the lock file (owner-only) when missing and waits up to
    // `timeout` for the lock; a timeout of zero tries once and never waits.
    // On failure the result is not held and `failure` (when given) says what
    // stood in the way.
    static FileLock acquire(const QString &path, std::chrono::milliseconds timeout, Failure *failure = nullptr);

    bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
