#pragma once
// What the task application tells the suite about its workspace and windows.
// Decoding is lenient: only `timestamp` and `senderPID` are required; a
// missing or null key takes its default, a value of the wrong type rejects
// the record. The constructor's clamps apply to decoded values too.

#include "PelkScreenRect.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct PelkTaskLiveStatus {
    PelkTaskLiveStatus(QDateTime timestamp, qint32 senderPID, qint64 openTodayCount, qint64 completedTodayCount,
                       qint64 overdueCount, qint64 inProgressCount, qint64 plannedMinutesToday,
                       qint64 dailyCapacityMinutes, std::optional<QString> nextBestTaskID,
                       std::optional<QString> nextBestTaskTitle, qint64 nextBestTaskMinutes,
                       std::optional<PelkScreenRect> miniPanelFrame, std::optional<PelkScreenRect> studioWindowFrame,
                       bool isFocusDockedInside);

    QDateTime timestamp;
    qint32 senderPID;
    qint64 openTodayCount;      // >= 0
    qint64 completedTodayCount; // >= 0
    qint64 overdueCount;        // >= 0
    qint64 inProgressCount;     // >= 0
    qint64 plannedMinutesToday; // >= 0
    qint64 dailyCapacityMinutes; // >= 30; 360 when absent
    std::optional<QString> nextBestTaskID;
    std::optional<QString> nextBestTaskTitle;
    qint64 nextBestTaskMinutes; // >= 5; 25 when absent
    std::optional<PelkScreenRect> miniPanelFrame;
    std::optional<PelkScreenRect> studioWindowFrame;
    bool isFocusDockedInside;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkTaskLiveStatus> fromJson(const QByteArray &bytes);

    bool operator==(const PelkTaskLiveStatus &other) const = default;
};
