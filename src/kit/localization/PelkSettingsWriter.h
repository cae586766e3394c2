#pragma once
// Settings written on a thread of their own, in the order given: a window
// that remembers its frame or the user's language never waits on the disk
// (a network home gone slow). Each write opens its own QSettings there, as
// QSettings objects are not shared across threads. A value given and not
// yet written is what pending() answers, so a read right after a write
// sees it without waiting either. Before the application object goes, and
// at flush(), every write given has been made.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

class PelkSettingsWriter final {
public:
    // Opens the settings the write goes to, on the writer's thread: it
    // must not read what only the window's thread may (it is made there).
    using Opener = std::function<std::unique_ptr<QSettings>()>;

    static PelkSettingsWriter &shared();

    PelkSettingsWriter() = default;
    ~PelkSettingsWriter();
    PelkSettingsWriter(const PelkSettingsWriter &) = delete;
    PelkSettingsWriter &operator=(const PelkSettingsWriter &) = delete;

    // `store` names the settings file for pending() (any stable text the
    // callers of one file agree on).
    void write(const QString &store, Opener open, const QString &key, const QVariant &value);
    std::optional<QVariant> pending(const QString &store, const QString &key) const;
    void flush() const;

private:
    struct Job {
        QString store;
        Opener open;
        QString key;
        QVariant value;
        quint64 serial = 0;
    };
    void run();

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::deque<Job> m_queue;
    // The newest value given per (store, key) and the serial of its write,
    // until that write is made.
    std::map<std::pair<QString, QString>, std::pair<QVariant, quint64>> m_pending;
    quint64 m_serial = 0;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
