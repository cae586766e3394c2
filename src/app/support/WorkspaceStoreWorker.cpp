#include "WorkspaceStoreWorker.h"

#include <QPointer>

struct WorkspaceStoreWorker::Pending {
    std::mutex mutex;
    std::condition_variable ended;
    quint64 posted = 0;
    quint64 finished = 0;
};

WorkspaceStoreWorker::WorkspaceStoreWorker(Mode mode, const QString &threadName) : m_mode(mode), m_pending(std::make_shared<Pending>())
{
    if (m_mode == Mode::callerThread)
        return;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(threadName);
    m_receiver = std::make_unique<QObject>();
    m_receiver->moveToThread(m_thread.get());
    m_thread->start();
}

WorkspaceStoreWorker::~WorkspaceStoreWorker()
{
    if (!m_thread)
        return;
    // The store outlives this worker, never the other way round: the job
    // under way ends first.
    m_thread->requestInterruption();
    m_thread->quit();
    m_thread->wait();
    // Made on the caller's thread, moved to the worker's: deleted here,
    // where nothing runs on it any more.
    m_receiver.reset();
}

void WorkspaceStoreWorker::post(QObject *context, std::function<void()> job, std::function<void()> done)
{
    if (m_mode == Mode::callerThread) {
        job();
        if (done)
            done();
        return;
    }
    {
        std::lock_guard guard(m_pending->mutex);
        ++m_pending->posted;
    }
    QPointer<QObject> target(context);
    QMetaObject::invokeMethod(
        m_receiver.get(),
        [pending = m_pending, target, job = std::move(job), done = std::move(done)]() mutable {
            job();
            // Queued before the job counts as ended: one who waited for it
            // finds its `done` already in the queue.
            if (done && target)
                QMetaObject::invokeMethod(target.data(), std::move(done), Qt::QueuedConnection);
            std::lock_guard guard(pending->mutex);
            ++pending->finished;
            pending->ended.notify_all();
        },
        Qt::QueuedConnection);
}

bool WorkspaceStoreWorker::runAndWait(std::function<void()> job, std::chrono::milliseconds limit)
{
    if (m_mode == Mode::callerThread) {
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

bool WorkspaceStoreWorker::waitUntilIdle(std::chrono::milliseconds limit)
{
    if (m_mode == Mode::callerThread)
        return true;
    std::unique_lock lock(m_pending->mutex);
    const quint64 target = m_pending->posted;
    return m_pending->ended.wait_for(lock, limit, [&] { return m_pending->finished >= target; });
}
