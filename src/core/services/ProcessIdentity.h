#pragma once
// A process named by its pid and its start time, so that a pid learned earlier
// never reaches a different process that later received the same number.

#include <QByteArray>
#include <QString>

#include <optional>

struct ProcessIdentity {
    qint32 pid = 0;
    quint64 startTime = 0; // clock ticks after boot, as the kernel reports it

    // The running process with this pid now; nothing when there is none.
    static std::optional<ProcessIdentity> of(qint32 pid);
    // The start time in the contents of a /proc/<pid>/stat file.
    static std::optional<quint64> parseStartTime(const QByteArray &statContents);
    // The one-letter state in the same contents ('Z' for a zombie).
    static std::optional<char> parseState(const QByteArray &statContents);

    // Still the same process, and not yet exited.
    bool isAlive() const;
    // Signals through a pidfd after checking that it still names this
    // process; false when the process is gone, recycled or not ours to signal.
    bool sendSignal(int signal) const;

    bool operator==(const ProcessIdentity &) const = default;
};
