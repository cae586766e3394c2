#pragma once
// Settings written on a worker of their own (PelkOrderedWorker), in the
// order given: a window that remembers its frame or the user's language
// never waits on the disk (a network home gone slow). Each write opens its
// own QSettings there, as QSettings objects are not shared across threads.
// A value given and not yet written is what pending() answers, so a read
// right after a write sees it without waiting either. Before the
// application object goes, and at flush(), every write given has been made,
// when the disk answers within the stop limit. Past it the worker stops by
// its rule: the writes not made are given up and their keys named on
// standard error (a window's frame or a language is chosen again sooner
// than a copy of it would be found), so a settings folder that stops
// answering never holds the quit. A write under way is left to its thread,
// which holds only what it shares with the writer.

#include "foundation/PelkOrderedWorker.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PelkSettingsWriter final {
public:
    // Opens the settings the write goes to, on the writer's thread: it
    // must not read what only the window's thread may (it is made there).
    using Opener = std::function<std::unique_ptr<QSettings>()>;

    static PelkSettingsWriter &shared();

    explicit PelkSettingsWriter(std::chrono::milliseconds stopLimit = PelkOrderedWorker::defaultStopLimit);
    // stop(), unless stopped already.
    ~PelkSettingsWriter();
    PelkSettingsWriter(const PelkSettingsWriter &) = delete;
    PelkSettingsWriter &operator=(const PelkSettingsWriter &) = delete;

    // `store` names the settings file for pending() (any stable text the
    // callers of one file agree on). After stop(), the key is said not
    // saved at once.
    void write(const QString &store, Opener open, const QString &key, const QVariant &value);
    std::optional<QVariant> pending(const QString &store, const QString &key) const;
    // Waits for every write given so far, the stop limit at most: true
    // when they were all made.
    bool flush() const;
    // Lets the writes given so far be made until the stop limit, then
    // gives up on the rest (said on standard error); nothing runs after.
    void stop();

private:
    struct Queue;

    // Made by the first write, under the queue's lock; none until then.
    PelkOrderedWorker *worker() const;

    const std::chrono::milliseconds m_stopLimit;
    const std::shared_ptr<Queue> m_queue;
    std::unique_ptr<PelkOrderedWorker> m_worker;
};
