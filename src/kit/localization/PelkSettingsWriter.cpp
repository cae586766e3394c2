#include "PelkSettingsWriter.h"

#include <QCoreApplication>

namespace {

void flushSharedWriter()
{
    PelkSettingsWriter::shared().flush();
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

PelkSettingsWriter::~PelkSettingsWriter()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void PelkSettingsWriter::write(const QString &store, Opener open, const QString &key, const QVariant &value)
{
    std::lock_guard guard(m_lock);
    const quint64 serial = ++m_serial;
    m_pending[{store, key}] = {value, serial};
    m_queue.push_back(Job{store, std::move(open), key, value, serial});
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_changed.notify_all();
}

std::optional<QVariant> PelkSettingsWriter::pending(const QString &store, const QString &key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_pending.find({store, key});
    if (it == m_pending.end())
        return std::nullopt;
    return it->second.first;
}

void PelkSettingsWriter::flush() const
{
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return m_queue.empty() && !m_writing; });
}

void PelkSettingsWriter::run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty())
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        guard.unlock();
        if (job.open) {
            if (std::unique_ptr<QSettings> settings = job.open()) {
                settings->setValue(job.key, job.value);
                settings->sync();
            }
        }
        guard.lock();
        // Read from the file from now on, unless a newer value waits.
        const auto it = m_pending.find({job.store, job.key});
        if (it != m_pending.end() && it->second.second == job.serial)
            m_pending.erase(it);
        m_writing = false;
        m_changed.notify_all();
    }
}
