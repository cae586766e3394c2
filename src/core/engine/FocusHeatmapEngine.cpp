/*
 * Sums activity slices and completed sessions into one cell per local day, then derives intensity
 * levels, streaks and totals. buildSummary() lays out the grid first, sorts every usable record
 * into the interval list of its day, and only then merges each list, so time covered by both a
 * slice and a session counts once. Streaks come last because they are read from the finished
 * cells.
 */
#include "FocusHeatmapEngine.h"

#include "services/DayKey.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace FocusHeatmapEngine {

namespace {

double epochSeconds(const QDateTime &instant)
{
    return double(instant.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

FocusStreakSummary buildSummary(const QList<ActivitySlice> &slices,
                                const QList<CompletedFocusSession> &completedSessions,
                                const QDateTime &referenceDate, const Calendar &calendar)
{
    const QDateTime start = calendar.startOfDay(referenceDate);

    // The grid's days by local date, oldest first.
    QList<HeatmapDayCell> cells;
    cells.reserve(gridDays);
    QHash<qint64, int> indexByDay;
    indexByDay.reserve(gridDays);
    // Ends at offset 0, so the last cell is the reference day; computeStreaks() depends on this
    // oldest-first order.
    for (int offset = -(gridDays - 1); offset <= 0; ++offset) {
        QDateTime day = calendar.addingDays(start, offset);
        // Taken back to the start of the day, since adding days need not land on it where clocks
        // change.
        day = day.isValid() ? calendar.startOfDay(day) : start;
        const QDate date = calendar.localDate(day);
        indexByDay.insert(date.toJulianDay(), int(cells.size()));
        cells.append(HeatmapDayCell(day, DayKey::dayKey(date.year(), date.month(), date.day()), 0, 0, 0));
    }
    // Gives −1 for an invalid time or a day outside the grid; callers must check before indexing
    // the arrays.
    const auto gridIndex = [&](const QDateTime &instant) -> int {
        if (!instant.isValid())
            return -1;
        return indexByDay.value(calendar.localDate(instant).toJulianDay(), -1);
    };

    std::array<QList<Interval>, gridDays> intervals;
    std::array<qint64, gridDays> sessions{};
    for (const ActivitySlice &slice : slices) {
        if (!slice.category.isProductive() || !slice.endedAt.isValid() || !(slice.endedAt > slice.startedAt))
            continue;
        const int i = gridIndex(slice.startedAt);
        // The whole slice belongs to the day it started: 23:50 to 00:20 adds 30 minutes to the
        // first day and nothing to the next.
        if (i >= 0)
            intervals[i].append({epochSeconds(slice.startedAt), epochSeconds(slice.endedAt)});
    }
    for (const CompletedFocusSession &session : completedSessions) {
        if (session.wasBreak)
            continue;
        const int i = gridIndex(session.startedAt);
        if (i < 0)
            continue;
        // Counted before the duration is looked at, so a session of zero length still raises the
        // day's count.
        ++sessions[i];
        if (session.durationSeconds > 0) {
            const double begin = epochSeconds(session.startedAt);
            const double end = session.endedAt.isValid() ? epochSeconds(session.endedAt) : begin;
            // Takes the later of the recorded end and start plus duration. A start at 1000 with
            // 1500 seconds and no valid end gives 1000 to 2500; a recorded end of 2800 would win.
            intervals[i].append({begin, std::max(end, begin + session.durationSeconds)});
        }
    }

    double totalSeconds = 0;
    qint64 totalSessions = 0;
    for (int i = 0; i < gridDays; ++i) {
        HeatmapDayCell &cell = cells[i];
        cell.focusedSeconds = mergedDuration(std::move(intervals[i]));
        cell.completedSessions = sessions[i];
        cell.intensityLevel = intensityLevel(cell.focusedSeconds, cell.completedSessions);
        totalSeconds += cell.focusedSeconds;
        totalSessions += cell.completedSessions;
    }
    const auto [current, longest] = computeStreaks(cells);
    return FocusStreakSummary(current, longest, totalSeconds / 3600.0, totalSessions, std::move(cells));
}

int intensityLevel(double focusedSeconds, qint64 completedSessions)
{
    if (focusedSeconds <= 0 && completedSessions <= 0)
        return 0;
    // Sessions without focused time still reach level 1. The steps are 30 minutes, 2 hours and 4
    // hours, each belonging to the higher level: 1800 seconds is level 2, 7200 is level 3. The
    // negated test also sends NaN to level 1.
    if (!(focusedSeconds >= 1800))
        return 1;
    if (focusedSeconds < 7200)
        return 2;
    if (focusedSeconds < 14400)
        return 3;
    return 4;
}

double mergedDuration(QList<Interval> intervals)
{
    if (intervals.isEmpty())
        return 0;
    // Sorting by start lets one pass suffice: an interval can then only extend the current run or
    // begin a new one.
    std::sort(intervals.begin(), intervals.end(), [](const Interval &a, const Interval &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    double total = 0;
    Interval current = intervals.front();
    for (qsizetype i = 1; i < intervals.size(); ++i) {
        const Interval &next = intervals[i];
        // Touching intervals join as well. 0–100, 50–120 and 200–260 become 0–120 and 200–260, 180
        // in total.
        if (next.start <= current.end) {
            current.end = std::max(current.end, next.end);
        } else {
            total += std::max(0.0, current.end - current.start);
            current = next;
        }
    }
    // The last run is never closed inside the loop, so it is added here; a reversed interval
    // contributes zero.
    return total + std::max(0.0, current.end - current.start);
}

std::pair<qint64, qint64> computeStreaks(const QList<HeatmapDayCell> &cells)
{
    qint64 longest = 0;
    qint64 run = 0;
    for (const HeatmapDayCell &cell : cells) {
        run = cell.isActive() ? run + 1 : 0;
        longest = std::max(longest, run);
    }

    // An inactive last day is passed over once, so a streak survives until that day is over.
    // Active, active, inactive gives a current streak of 2; a second inactive day at the end gives
    // 0.
    qsizetype from = cells.size() - 1;
    if (from >= 0 && !cells[from].isActive())
        --from;
    qint64 current = 0;
    for (qsizetype i = from; i >= 0 && cells[i].isActive(); --i)
        ++current;
    return {current, longest};
}

} // namespace FocusHeatmapEngine
