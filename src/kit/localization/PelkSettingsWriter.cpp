#include "PelkSettingsWriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

// Shared with the writes queued on the worker: a write the disk never ends
// outlives the writer safely.
struct PelkSettingsWriter::Queue {
    mutable std::mutex lock;
    // The newest value given per (store, key) and the serial of its write,
    // until that write is made.
    std::map<std::pair<QString, QString>, std::pair<QVariant, quint64>> pending;
    quint64 serial = 0;
    // The key under way, for a stop that leaves it to the disk.
    QString writingKey;
    bool writing = false;
    // Keys whose write the stop gave up on, said together once it is over;
    // from then on each is said as it is given up.
    QStringList notSaved;
    bool stopSaid = false;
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
    std::unique_lock guard(m_queue->lock);
    const quint64 serial = ++m_queue->serial;
    // Started by the first write: a process that writes no setting has no
    // thread for it.
    if (!m_worker)
        m_worker = std::make_unique<PelkOrderedWorker>(PelkOrderedWorker::Mode::plainThread,
                                                       QStringLiteral("PelkSettings"));
    PelkOrderedWorker &worker = *m_worker;
    if (worker.stopped()) {
        guard.unlock();
        sayNotSaved({key});
        return;
    }
    m_queue->pending[{store, key}] = {value, serial};
    guard.unlock();
    const auto job = [queue = m_queue, store, open = std::move(open), key, value, serial] {
        {
            std::lock_guard writing(queue->lock);
            queue->writing = true;
            queue->writingKey = key;
        }
        if (open) {
            if (std::unique_ptr<QSettings> settings = open()) {
                settings->setValue(key, value);
                settings->sync();
            }
        }
        std::lock_guard written(queue->lock);
        // Read from the file from now on, unless a newer value waits.
        const auto it = queue->pending.find({store, key});
        if (it != queue->pending.end() && it->second.second == serial)
            queue->pending.erase(it);
        queue->writing = false;
    };
    // Not begun by the stop's deadline: its key is said, never written.
    const auto keep = [queue = m_queue, key] {
        std::unique_lock guard(queue->lock);
        if (!queue->stopSaid) {
            if (!queue->notSaved.contains(key))
                queue->notSaved.append(key);
            return;
        }
        guard.unlock();
        sayNotSaved({key});
    };
    worker.post(nullptr, job, {}, keep);
}

std::optional<QVariant> PelkSettingsWriter::pending(const QString &store, const QString &key) const
{
    std::lock_guard guard(m_queue->lock);
    const auto it = m_queue->pending.find({store, key});
    if (it == m_queue->pending.end())
        return std::nullopt;
    return it->second.first;
}

PelkOrderedWorker *PelkSettingsWriter::worker() const
{
    std::lock_guard guard(m_queue->lock);
    return m_worker.get();
}

bool PelkSettingsWriter::flush() const
{
    PelkOrderedWorker *writes = worker();
    return !writes || writes->waitUntilIdle(m_stopLimit);
}

void PelkSettingsWriter::stop()
{
    PelkOrderedWorker *writes = worker();
    if (!writes || writes->stopped())
        return;
    const PelkOrderedWorker::Stopped stopped = writes->stop(PelkOrderedWorker::Clock::now() + m_stopLimit);
    QStringList notSaved;
    {
        std::lock_guard guard(m_queue->lock);
        if (stopped.underWay && m_queue->writing)
            notSaved.append(m_queue->writingKey);
        for (const QString &key : std::as_const(m_queue->notSaved)) {
            if (!notSaved.contains(key))
                notSaved.append(key);
        }
        m_queue->notSaved.clear();
        m_queue->stopSaid = true;
    }
    sayNotSaved(notSaved);
}
