#pragma once
// Reader and writer of the sibling focus app's files: "settings.json", the
// per-day "activity-<day key>.json" and "completed-sessions.json". Nothing is
// cached or locked; every call reads or writes its file anew. Errors are
// swallowed (loads fall back to defaults; only the settings write reports
// its outcome), but a file that exists and is not JSON is moved aside
// before this service writes over it.
//
// The focus history ("completed-sessions.json") is told apart as the
// workspace store tells its file: missing, read, not JSON, JSON this
// version cannot decode, or there but not readable right now (permission,
// too many open files, an I/O error, a network home gone stale). A file
// that reads but cannot be decoded is moved aside before the next write; one
// that cannot be read is never written over: a session completed meanwhile
// is held here and written by the first append or writePendingSessions()
// that can read the file again.

#include "models/ActivitySlice.h"
#include "models/CompletedFocusSession.h"
#include "models/FocusSettings.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// What the last read of the focus history found.
enum class FocusHistoryState {
    missing,
    readable,
    notJson,
    notUnderstood,
    cannotOpen,
};

class FocusStorageService final {
public:
    using Clock = std::function<QDateTime()>;
    using CalendarSource = std::function<Calendar()>;

    // No directory: $XDG_DATA_HOME/PelkFocus. Writes make the folder;
    // nothing here touches the disk.
    explicit FocusStorageService(const std::optional<QString> &directory = std::nullopt, Clock clock = {},
                                 CalendarSource calendar = {});

    QString baseDirectory() const { return m_baseDirectory; }
    static QString standardDirectory();

    FocusSettings loadSettings() const;
    // False when the settings file was not replaced (the folder refused the
    // write, or an unreadable file there could not be kept); `error` (when
    // given) then says why. The earlier file stays as it was.
    bool saveSettings(const FocusSettings &settings, QString *error = nullptr);
    QList<ActivitySlice> loadSlices(const QString &dayKey) const;
    void saveSlices(const QList<ActivitySlice> &slices, const QString &dayKey);
    // The days from referenceDate − (days − 1) to referenceDate, oldest first.
    // Once `stopped` says so (a reader whose thread is ending), only the
    // days read by then.
    QList<ActivitySlice> loadSlicesForLast(qint64 days, const QDateTime &referenceDate, const Calendar &calendar,
                                           const std::function<bool()> &stopped = {}) const;
    // The history as the file holds it, with the sessions still waiting to
    // be written after it; empty when the file cannot be read, as
    // lastHistoryState() then says.
    QList<CompletedFocusSession> loadCompletedSessions() const;
    // Replaces the history; refused (false) while the file cannot be read.
    bool saveCompletedSessions(const QList<CompletedFocusSession> &sessions);
    // Appends, drops sessions that ended more than 366 calendar days ago,
    // writes. While the file cannot be read, the session is held and the
    // result is what is held.
    QList<CompletedFocusSession> appendCompletedSession(const CompletedFocusSession &session);
    // Writes the held sessions once the file can be read; true when none
    // are left waiting.
    bool writePendingSessions();
    qsizetype pendingSessionCount() const { return m_pendingSessions.size(); }
    // Sessions kept elsewhere (by a quit that could not wait for the
    // history) join those held, written by the next append or
    // writePendingSessions(); one the history already holds is written once.
    void holdSessions(const QList<CompletedFocusSession> &sessions);
    // The history's own form, for such a copy.
    static QByteArray encodeSessions(const QList<CompletedFocusSession> &sessions);
    static std::optional<QList<CompletedFocusSession>> decodeSessions(const QByteArray &bytes, const QDateTime &now);
    FocusHistoryState lastHistoryState() const { return m_historyState; }
    // For a file that could not be opened, the errno of the open or read
    // that failed; 0 otherwise.
    int lastHistoryError() const { return m_historyError; }
    // For a file not understood, what could not be decoded. Empty otherwise.
    QString lastHistoryProblem() const { return m_historyProblem; }
    // The last read found a history it could not give: not readable, not
    // JSON or not understood (and so read as no sessions).
    bool lastHistoryUnreadable() const
    {
        return m_historyState != FocusHistoryState::missing && m_historyState != FocusHistoryState::readable;
    }

    static QString dayKey(const QDateTime &instant, const Calendar &calendar);

    // Whether the most recent loadSettings found a settings file that exists
    // but cannot be decoded (and so read as the defaults). Writers that merge
    // into the sibling's settings check it, so they never replace the
    // sibling's own settings with defaults.
    bool lastReadFoundUnreadableFile() const { return m_lastReadUnreadable.load(); }

    // Path of the last unreadable file this service moved aside, if any.
    std::optional<QString> lastKeptUnreadableFile() const { return m_keptUnreadable; }

private:
    QString path(const QString &name) const { return m_baseDirectory + u'/' + name; }
    bool writeFile(const QString &name, const QByteArray &bytes, bool existingIsUnreadable, QString *error = nullptr);
    std::optional<QList<CompletedFocusSession>> readSessions() const;
    // Appends `sessions`, drops old ones and writes, when the file allows.
    bool writeSessions(QList<CompletedFocusSession> sessions, bool append, QList<CompletedFocusSession> *written = nullptr);
    QDateTime now() const;
    void makeFolder();

    QString m_baseDirectory;
    Clock m_clock;
    CalendarSource m_calendar;
    std::optional<QString> m_keptUnreadable;
    QList<CompletedFocusSession> m_pendingSessions;
    mutable FocusHistoryState m_historyState = FocusHistoryState::missing;
    mutable QString m_historyProblem;
    mutable int m_historyError = 0;
    mutable std::atomic<bool> m_lastReadUnreadable{false};
};
