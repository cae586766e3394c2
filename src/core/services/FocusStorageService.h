#pragma once
// Reader and writer of the sibling focus app's files: "settings.json", the
// per-day "activity-<day key>.json" and "completed-sessions.json". Nothing is
// cached or locked; every call reads or writes its file anew. Errors are
// swallowed (loads fall back to defaults; only the settings write reports
// its outcome), but a file that exists and cannot be decoded is moved aside
// before this service writes over it.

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

class FocusStorageService final {
public:
    using Clock = std::function<QDateTime()>;
    using CalendarSource = std::function<Calendar()>;

    // No directory: $XDG_DATA_HOME/PelkFocus. Creates the folder once.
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
    QList<ActivitySlice> loadSlicesForLast(qint64 days, const QDateTime &referenceDate, const Calendar &calendar) const;
    QList<CompletedFocusSession> loadCompletedSessions() const;
    void saveCompletedSessions(const QList<CompletedFocusSession> &sessions);
    // Appends, drops sessions that ended more than 366 calendar days ago, writes.
    QList<CompletedFocusSession> appendCompletedSession(const CompletedFocusSession &session);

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
    QDateTime now() const;

    QString m_baseDirectory;
    Clock m_clock;
    CalendarSource m_calendar;
    std::optional<QString> m_keptUnreadable;
    mutable std::atomic<bool> m_lastReadUnreadable{false};
};
