#include "PelkOrderedWorker.h"

#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Shared with every turn queued to the thread: a worker whose last job never
// ended is left behind, and what that job's turn holds must not go with it.
struct PelkOrderedWorker::Queue {
    struct Job {
        QPointer<QObject> context;
        std::function<void()> job;
        std::function<void()> done;
        std::function<void()> keep;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> waiting;
    quint64 posted = 0;
    quint64 finished = 0;
    bool running = false;
    bool stopped = false;
    bool underWay = false;

    bool idleLocked() const { return waiting.empty() && !running; }
    // Runs the job first in line, if any is left, and queues its `done`.
    void runFront();
    // A plain thread's life: the jobs as they come, until the stop.
    void serve();
};

void PelkOrderedWorker::Queue::runFront()
{
    Job next;
    {
        std::lock_guard guard(mutex);
        // Taken off by the stop: nothing to do.
        if (waiting.empty())
            return;
        next = std::move(waiting.front());
        waiting.pop_front();
        running = true;
    }
    next.job();
    // Queued before the job counts as ended: one who waited for it finds
    // its `done` already in the queue.
    if (next.done && next.context)
        QMetaObject::invokeMethod(next.context.data(), std::move(next.done), Qt::QueuedConnection);
    std::lock_guard guard(mutex);
    running = false;
    ++finished;
    changed.notify_all();
}

void PelkOrderedWorker::Queue::serve()
{
    for (;;) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !waiting.empty() || stopped; });
            if (waiting.empty())
                return;
        }
        runFront();
    }
}

PelkOrderedWorker::PelkOrderedWorker(Mode mode, const QString &threadName)
    : m_mode(mode), m_queue(std::make_shared<Queue>())
{
    if (m_mode == Mode::callerThread)
        return;
    if (m_mode == Mode::plainThread) {
        m_thread.reset(QThread::create([queue = m_queue] { queue->serve(); }));
        m_thread->setObjectName(threadName);
        m_thread->start();
        return;
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(threadName);
    m_receiver = std::make_unique<QObject>();
    m_receiver->moveToThread(m_thread.get());
    m_thread->start();
}

PelkOrderedWorker::~PelkOrderedWorker()
{
    if (!stopped())
        stop(Clock::now() + defaultStopLimit);
    if (leftJobUnderWay()) {
        // Destroying a thread that still runs ends the process; the owner
        // ends it sooner, without waiting for that job.
        (void)m_thread.release();
        (void)m_receiver.release();
        return;
    }
    // Made on the caller's thread, moved to the worker's: deleted here,
    // where nothing runs on it any more.
    m_receiver.reset();
}

void PelkOrderedWorker::post(QObject *context, std::function<void()> job, std::function<void()> done,
                             std::function<void()> keep)
{
    if (m_mode == Mode::callerThread) {
        if (stopped()) {
            if (keep)
                keep();
            return;
        }
        job();
        if (done)
            done();
        return;
    }
    bool queued = false;
    {
        std::lock_guard guard(m_queue->mutex);
        if (!m_queue->stopped) {
            ++m_queue->posted;
            m_queue->waiting.push_back(Queue::Job{context, std::move(job), std::move(done), std::move(keep)});
            queued = true;
        }
    }
    if (queued) {
        if (m_mode == Mode::plainThread)
            m_queue->changed.notify_all();
        else
            QMetaObject::invokeMethod(m_receiver.get(), [queue = m_queue] { queue->runFront(); }, Qt::QueuedConnection);
        return;
    }
    // Stopped: nothing runs any more.
    if (keep)
        keep();
}

bool PelkOrderedWorker::runAndWait(std::function<void()> job, std::chrono::milliseconds limit)
{
    if (m_mode == Mode::callerThread) {
        if (stopped())
            return false;
        job();
        return true;
    }
    // Shared with the job, which may end after the caller stopped waiting.
    struct Done {
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false;
    };
    auto state = std::make_shared<Done>();
    post(nullptr,
         [state, job = std::move(job)] {
             job();
             std::lock_guard guard(state->mutex);
             state->finished = true;
             state->ended.notify_all();
         },
         {});
    std::unique_lock lock(state->mutex);
    return state->ended.wait_for(lock, limit, [&state] { return state->finished; });
}

bool PelkOrderedWorker::waitUntilIdle(std::chrono::milliseconds limit)
{
    return waitUntilIdle(Clock::now() + limit);
}

bool PelkOrderedWorker::waitUntilIdle(Clock::time_point deadline)
{
    if (m_mode == Mode::callerThread)
        return true;
    std::unique_lock lock(m_queue->mutex);
    const quint64 target = m_queue->posted;
    return m_queue->changed.wait_until(lock, deadline, [&] { return m_queue->finished >= target; });
}

bool PelkOrderedWorker::busy() const
{
    std::lock_guard guard(m_queue->mutex);
    return !m_queue->idleLocked();
}

PelkOrderedWorker::Stopped PelkOrderedWorker::stop(Clock::time_point deadline)
{
    Stopped result;
    std::deque<Queue::Job> left;
    {
        std::unique_lock lock(m_queue->mutex);
        if (m_queue->stopped) {
            result.underWay = m_queue->underWay;
            return result;
        }
        if (m_thread) {
            m_thread->requestInterruption();
            m_queue->changed.wait_until(lock, deadline, [this] { return m_queue->idleLocked(); });
        }
        m_queue->stopped = true;
        left.swap(m_queue->waiting);
        m_queue->finished += left.size();
        m_queue->underWay = m_queue->running;
        result.underWay = m_queue->underWay;
        m_queue->changed.notify_all();
    }
    for (Queue::Job &job : left) {
        if (job.keep) {
            job.keep();
            ++result.kept;
        } else {
            ++result.dropped;
        }
    }
    if (m_thread) {
        // A job still under way ends the thread once it is over; nobody
        // waits for that.
        m_thread->quit();
        if (!result.underWay)
            m_thread->wait();
    }
    return result;
}

bool PelkOrderedWorker::stopped() const
{
    std::lock_guard guard(m_queue->mutex);
    return m_queue->stopped;
}

bool PelkOrderedWorker::leftJobUnderWay() const
{
    std::lock_guard guard(m_queue->mutex);
    return m_queue->underWay;
}

bool PelkOrderedWorker::runBounded(std::function<void()> job, Clock::time_point deadline)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, job = std::move(job)] {
        job();
        std::lock_guard guard(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    return shared->ended.wait_until(lock, deadline, [&shared] { return shared->done; });
}
