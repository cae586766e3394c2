#pragma once
// One thread of its own for the studio's reads, waits and writes of the
// workspace (or other work that must not hold the window, such as the focus
// bridge's look at its sibling or the sibling focus app's files), so the
// window answers whatever the disk or another writer does. Jobs run one at a
// time, in the order they were posted; each job's `done` runs afterwards on
// the thread of its context object (queued), and not at all once that
// object is gone.
//
// On the caller's thread instead: a job runs at once inside post() and its
// `done` right after it, for tests that step through the write path.

#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class WorkspaceStoreWorker final {
public:
    enum class Mode { ownThread, callerThread };

    // The name is the thread's, as debuggers and `ps -L` show it.
    explicit WorkspaceStoreWorker(Mode mode, const QString &threadName = QStringLiteral("workspace store"));
    // Waits for the job under way; jobs not yet begun are dropped.
    ~WorkspaceStoreWorker();
    WorkspaceStoreWorker(const WorkspaceStoreWorker &) = delete;
    WorkspaceStoreWorker &operator=(const WorkspaceStoreWorker &) = delete;

    Mode mode() const { return m_mode; }
    void post(QObject *context, std::function<void()> job, std::function<void()> done);
    // Runs `job` after every job posted before it and waits for it at most
    // `limit`; true when it ran to its end within that time. A job that did
    // not still runs, later, on its own.
    bool runAndWait(std::function<void()> job, std::chrono::milliseconds limit);
    // Waits at most `limit` until every job posted so far has ended; their
    // `done` calls are then queued on the context's thread, not yet run.
    bool waitUntilIdle(std::chrono::milliseconds limit);

private:
    struct Pending;

    Mode m_mode;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_receiver; // lives on m_thread: jobs are queued to it
    std::shared_ptr<Pending> m_pending;
};
