#include "PelkSettingsWriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

// Shared with the writer's thread: a write the disk never ends outlives the
// writer safely.
struct PelkSettingsWriter::Queue {
    struct Job {
        QString store;
        Opener open;
        QString key;
        QVariant value;
        quint64 serial = 0;
    };
    void run();
    bool idleLocked() const { return jobs.empty() && !writing; }

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::deque<Job> jobs;
    // The newest value given per (store, key) and the serial of its write,
    // until that write is made.
    std::map<std::pair<QString, QString>, std::pair<QVariant, quint64>> pending;
    quint64 serial = 0;
    bool writing = false;
    // The key under way, for a stop that leaves it to the disk.
    QString writingKey;
    bool stopping = false;
    bool stopped = false;
    bool ended = false;
    std::thread thread;
};

namespace {

void flushSharedWriter()
{
    // A settings folder that does not answer by then is given up on: the
    // quit goes on.
    if (!PelkSettingsWriter::shared().flush())
        PelkSettingsWriter::shared().stop();
}

void sayNotSaved(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    // One write, so lines from several threads never mix.
    const QByteArray line = (u"[PelkSettingsWriter] the settings folder did not answer: not saved: "
                             + keys.join(QStringLiteral(", ")) + u'\n')
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

PelkSettingsWriter &PelkSettingsWriter::shared()
{
    static PelkSettingsWriter writer;
    // QSettings needs the application object that names its file: what is
    // given is written before that object goes, not at the process's end.
    static const bool flushedAtQuit = [] {
        qAddPostRoutine(flushSharedWriter);
        return true;
    }();
    Q_UNUSED(flushedAtQuit);
    return writer;
}

PelkSettingsWriter::PelkSettingsWriter(std::chrono::milliseconds stopLimit)
    : m_stopLimit(stopLimit), m_queue(std::make_shared<Queue>())
{
}

PelkSettingsWriter::~PelkSettingsWriter()
{
    stop();
}

void PelkSettingsWriter::write(const QString &store, Opener open, const QString &key, const QVariant &value)
{
    {
        std::lock_guard guard(m_queue->lock);
        if (!m_queue->stopping) {
            const quint64 serial = ++m_queue->serial;
            m_queue->pending[{store, key}] = {value, serial};
            m_queue->jobs.push_back(Queue::Job{store, std::move(open), key, value, serial});
            if (!m_queue->thread.joinable())
                m_queue->thread = std::thread([queue = m_queue] { queue->run(); });
            m_queue->changed.notify_all();
            return;
        }
    }
    sayNotSaved({key});
}

std::optional<QVariant> PelkSettingsWriter::pending(const QString &store, const QString &key) const
{
    std::lock_guard guard(m_queue->lock);
    const auto it = m_queue->pending.find({store, key});
    if (it == m_queue->pending.end())
        return std::nullopt;
    return it->second.first;
}

bool PelkSettingsWriter::flush() const
{
    std::unique_lock guard(m_queue->lock);
    return m_queue->changed.wait_until(guard, std::chrono::steady_clock::now() + m_stopLimit,
                                       [this] { return m_queue->idleLocked(); });
}

void PelkSettingsWriter::stop()
{
    Queue &queue = *m_queue;
    std::unique_lock guard(queue.lock);
    if (queue.stopped)
        return;
    queue.stopping = true;
    queue.changed.notify_all();
    queue.stopped = true;
    if (!queue.thread.joinable())
        return;
    const bool ended = queue.changed.wait_until(guard, std::chrono::steady_clock::now() + m_stopLimit,
                                                [&queue] { return queue.ended; });
    if (ended) {
        guard.unlock();
        queue.thread.join();
        return;
    }
    QStringList notSaved;
    if (queue.writing)
        notSaved.append(queue.writingKey);
    for (const Queue::Job &job : queue.jobs) {
        if (!notSaved.contains(job.key))
            notSaved.append(job.key);
    }
    queue.jobs.clear();
    // Ends on its own once the disk lets its write go.
    queue.thread.detach();
    guard.unlock();
    sayNotSaved(notSaved);
}

void PelkSettingsWriter::Queue::run()
{
    std::unique_lock guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return !jobs.empty() || stopping; });
        if (jobs.empty()) {
            ended = true;
            changed.notify_all();
            return;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        writing = true;
        writingKey = job.key;
        guard.unlock();
        if (job.open) {
            if (std::unique_ptr<QSettings> settings = job.open()) {
                settings->setValue(job.key, job.value);
                settings->sync();
            }
        }
        guard.lock();
        // Read from the file from now on, unless a newer value waits.
        const auto it = pending.find({job.store, job.key});
        if (it != pending.end() && it->second.second == job.serial)
            pending.erase(it);
        writing = false;
        changed.notify_all();
    }
}
