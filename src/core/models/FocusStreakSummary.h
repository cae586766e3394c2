#pragma once
// The focus heatmap of the last 84 days with its totals and day streaks. In
// memory only.

#include "models/HeatmapDayCell.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>

struct FocusStreakSummary {
    qint64 currentStreakDays = 0;
    qint64 longestStreakDays = 0;
    double totalFocusedHours = 0; // unrounded
    qint64 totalCompletedSessions = 0;
    QList<HeatmapDayCell> cells; // oldest first, the reference day last

    FocusStreakSummary() = default;
    FocusStreakSummary(qint64 currentStreakDays, qint64 longestStreakDays, double totalFocusedHours,
                       qint64 totalCompletedSessions, QList<HeatmapDayCell> cells)
        : currentStreakDays(currentStreakDays), longestStreakDays(longestStreakDays),
          totalFocusedHours(totalFocusedHours), totalCompletedSessions(totalCompletedSessions), cells(std::move(cells))
    {
    }

    // The grid without any activity, ending today in the user's calendar;
    // built anew on every call (it reads the clock).
    static FocusStreakSummary empty();
    // The same for a given day and calendar.
    static FocusStreakSummary empty(const QDateTime &referenceDate, const Calendar &calendar);

    bool operator==(const FocusStreakSummary &) const = default;
};
