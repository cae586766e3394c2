#pragma once
// Tells when one process ends, by polling a pidfd for it on the event loop
// of the owning thread. The process is never signalled.

#include <QObject>

#include <memory>
#include <optional>

class QSocketNotifier;

class TaskFocusProcessWatch final : public QObject {
    Q_OBJECT
public:
    explicit TaskFocusProcessWatch(QObject *parent = nullptr);
    ~TaskFocusProcessWatch() override;

    // Watches `pid` in place of any earlier process. False when no pidfd
    // could be opened (the process is gone, or the kernel has no pidfds);
    // nothing is watched then.
    bool watch(qint32 pid);
    void clear();
    std::optional<qint32> watchedPID() const { return m_pid; }

    // Whether `pid` has already ended (gone, or exited and not yet reaped).
    // False when the kernel cannot tell (no pidfds).
    static bool hasEnded(qint32 pid);

Q_SIGNALS:
    // Once per watched process; the watch is cleared before it is emitted.
    void ended(qint32 pid);

private:
    void onReadable();

    std::optional<qint32> m_pid;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
