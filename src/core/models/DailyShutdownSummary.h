#pragma once
// The end-of-day review: what was finished, what carries over, tomorrow's
// load and the day's focus. In memory only.

#include "models/PelkTaskItem.h"

#include <QList>
#include <QString>

struct DailyShutdownSummary {
    QString dateKey; // today
    QString tomorrowKey;
    QList<PelkTaskItem> completedToday; // workspace order
    QList<PelkTaskItem> unfinishedTodayOrOverdue; // today's open list, best first
    qint64 tomorrowScheduledMinutes = 0; // remaining estimates of open tasks due tomorrow
    qint64 dailyCapacityMinutes = 0;
    qint64 totalFocusedMinutesToday = 0;
    qint64 focusScorePercent = 0;

    DailyShutdownSummary() = default;
    DailyShutdownSummary(QString dateKey, QString tomorrowKey, QList<PelkTaskItem> completedToday,
                         QList<PelkTaskItem> unfinishedTodayOrOverdue, qint64 tomorrowScheduledMinutes,
                         qint64 dailyCapacityMinutes, qint64 totalFocusedMinutesToday, qint64 focusScorePercent)
        : dateKey(std::move(dateKey)), tomorrowKey(std::move(tomorrowKey)), completedToday(std::move(completedToday)),
          unfinishedTodayOrOverdue(std::move(unfinishedTodayOrOverdue)),
          tomorrowScheduledMinutes(tomorrowScheduledMinutes), dailyCapacityMinutes(dailyCapacityMinutes),
          totalFocusedMinutesToday(totalFocusedMinutesToday), focusScorePercent(focusScorePercent)
    {
    }

    bool operator==(const DailyShutdownSummary &) const = default;
};
