#pragma once
// The 84-day focus heatmap and its day streaks from tracked activity and
// finished focus sessions. Pure functions: the reference time and the
// calendar come from the caller.

#include "models/ActivitySlice.h"
#include "models/CompletedFocusSession.h"
#include "models/FocusStreakSummary.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>

#include <utility>

namespace FocusHeatmapEngine {

constexpr int gridDays = 84;
constexpr int weeksCount = 12;
constexpr int daysPerWeek = 7;

struct Interval {
    double start = 0; // seconds
    double end = 0;
};

// The 84 days ending with the day of `referenceDate`. Productive slices and
// focus sessions count on the day they started; on each day their time is
// merged so that a session and the activity tracked during it count once.
FocusStreakSummary buildSummary(const QList<ActivitySlice> &slices,
                                const QList<CompletedFocusSession> &completedSessions,
                                const QDateTime &referenceDate, const Calendar &calendar);

// 0 for an empty day, then 1 below half an hour, 2 below two hours, 3 below
// four hours, 4 from four hours on.
int intensityLevel(double focusedSeconds, qint64 completedSessions);

// Seconds covered by the union of the intervals (touching ones join).
double mergedDuration(QList<Interval> intervals);

// (current, longest) runs of active cells. The current run may end on the
// day before the last cell: a streak stays current until that day is over.
std::pair<qint64, qint64> computeStreaks(const QList<HeatmapDayCell> &cells);

} // namespace FocusHeatmapEngine
