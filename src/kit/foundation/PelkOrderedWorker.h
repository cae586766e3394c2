#pragma once
// A thread of its own for work that must not hold the window: the disk
// (a slow or network home), the session bus, another program's lock. Jobs
// run one at a time, in the order they were posted; each job's `done` runs
// afterwards on the thread of its context object (queued), and not at all
// once that object is gone.
//
// One stop rule for every such thread: stop() lets the jobs posted so far
// run, in order, until a deadline, and no longer. A job not begun by then
// is not run: its `keep` runs instead, on the stopping thread, to keep what
// the job would have written somewhere it will be found (or to say it is
// lost). A job still under way at the deadline is left to itself: its
// thread is never waited for again, so a process that stops with
// leftJobUnderWay() must end without tearing down what that job uses.
//
// On the caller's thread instead: a job runs at once inside post() and its
// `done` right after it, for tests that step through the work.
//
// A plain thread runs the jobs without an event loop of Qt's: for work that
// needs no events on its thread (no timers, no queued signals to objects
// living there) and must go on in a process with no application object, or
// before it is made and after it is gone (the log, the settings).

#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

class PelkOrderedWorker final {
public:
    enum class Mode { ownThread, callerThread, plainThread };
    using Clock = std::chrono::steady_clock;

    // What the destructor gives the jobs left when nobody stopped it first.
    static constexpr std::chrono::milliseconds defaultStopLimit{2000};

    // The name is the thread's, as debuggers and `ps -L` show it.
    PelkOrderedWorker(Mode mode, const QString &threadName);
    // stop() with the default limit, unless stopped already.
    ~PelkOrderedWorker();
    PelkOrderedWorker(const PelkOrderedWorker &) = delete;
    PelkOrderedWorker &operator=(const PelkOrderedWorker &) = delete;

    Mode mode() const { return m_mode; }
    // After stop(), nothing more runs: `keep` is called at once instead.
    void post(QObject *context, std::function<void()> job, std::function<void()> done,
              std::function<void()> keep = {});
    // Runs `job` after every job posted before it and waits for it at most
    // `limit`; true when it ran to its end within that time. A job that did
    // not still runs, later, on its own (until the stop).
    bool runAndWait(std::function<void()> job, std::chrono::milliseconds limit);
    // Waits at most `limit` (or until `deadline`) until every job posted so
    // far has ended; their `done` calls are then queued on the context's
    // thread, not yet run.
    bool waitUntilIdle(std::chrono::milliseconds limit);
    bool waitUntilIdle(Clock::time_point deadline);
    // Whether jobs wait or one is under way.
    bool busy() const;

    struct Stopped {
        int kept = 0;        // jobs not begun whose `keep` ran
        int dropped = 0;     // jobs not begun that had nothing to keep
        bool underWay = false; // a job was still running at the deadline
    };
    // The stop rule above. Long jobs see stopRequested() from the moment it
    // begins and may end early. Safe to call again: later calls find
    // nothing left.
    Stopped stop(Clock::time_point deadline);
    bool stopped() const;
    bool leftJobUnderWay() const;
    // Runs `job` on a thread of its own and waits for it until `deadline`:
    // true when it ended by then. One that did not is left to itself, so it
    // must hold only what it owns (shared pointers, copies).
    static bool runBounded(std::function<void()> job, Clock::time_point deadline);
    // For a long job on a worker's thread: that worker is stopping.
    static bool stopRequested() { return QThread::currentThread()->isInterruptionRequested(); }

private:
    struct Queue;

    Mode m_mode;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_receiver; // lives on m_thread: turns are queued to it
    std::shared_ptr<Queue> m_queue;
};
