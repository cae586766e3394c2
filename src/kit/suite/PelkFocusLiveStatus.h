#pragma once
// What the focus application tells the suite about its running session.
// Decoding is lenient: only `timestamp` and `senderPID` are required; a
// missing or null key takes its default (an idle "pomodoro25" session with
// 1500 of 1500 seconds left), a value of the wrong type rejects the record.
// The constructor's clamps apply to decoded values too.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct PelkFocusLiveStatus {
    PelkFocusLiveStatus(QDateTime timestamp, qint32 senderPID, bool isRunning, bool isBreak, QString sessionModeRaw,
                        qint64 remainingSeconds, qint64 totalSeconds, QString currentIntention,
                        std::optional<QString> activeTaskID, std::optional<QString> activeTaskTitle,
                        std::optional<QString> activeProjectName, bool isShieldActive, qint64 lockedAppsCount,
                        qint64 blockedDomainsCount, bool isStrictMode, bool isAmbientPlaying, qint64 focusScorePercent,
                        qint64 completedSessionsToday, qint64 currentStreakDays, double todayProductiveSeconds,
                        bool isDockedInsidePelkTask);

    QDateTime timestamp;
    qint32 senderPID;
    bool isRunning;
    bool isBreak;
    QString sessionModeRaw;   // taken as written
    qint64 remainingSeconds;  // >= 0
    qint64 totalSeconds;      // >= 1
    QString currentIntention;
    std::optional<QString> activeTaskID;
    std::optional<QString> activeTaskTitle;
    std::optional<QString> activeProjectName;
    bool isShieldActive;
    qint64 lockedAppsCount;      // >= 0
    qint64 blockedDomainsCount;  // >= 0
    bool isStrictMode;
    bool isAmbientPlaying;
    qint64 focusScorePercent;     // 0...100
    qint64 completedSessionsToday; // >= 0
    qint64 currentStreakDays;     // >= 0
    double todayProductiveSeconds; // >= 0, never NaN
    bool isDockedInsidePelkTask;

    // The share of the session already spent, 0...1.
    double progress() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkFocusLiveStatus> fromJson(const QByteArray &bytes);

    bool operator==(const PelkFocusLiveStatus &other) const = default;
};
