/*
 * Carries one computed set of task and focus totals as a plain value. Apart from storing the
 * figures it answers one question, whether today's plan exceeds the capacity, and compares whole
 * snapshots. It does no range checks, so keeping the figures consistent with each other is up to
 * the code that fills it.
 */
#pragma once
// The dashboard numbers of the task studio, the report and the CLI status.
// In memory only; recomputed after every change.

#include "models/ProjectProductivityRollup.h"

#include <QList>

struct CombinedProductivityMetrics {
    qint64 totalOpenTasks = 0;
    qint64 completedTodayCount = 0;
    qint64 completedLast7DaysCount = 0;
    qint64 overdueCount = 0;
    qint64 plannedMinutesToday = 0; // remaining estimates of today's list
    qint64 dailyCapacityMinutes = 0; // at least 60 when computed
    qint64 capacityUtilizationPercent = 0; // may exceed 100
    qint64 estimationAccuracyPercent = 0;
    qint64 totalTaskFocusMinutes = 0;
    qint64 totalCompletedPomodoros = 0;
    QList<ProjectProductivityRollup> projectRollups; // most tracked first

    CombinedProductivityMetrics() = default;
    // Ten qint64 arguments stand in a row, so two swapped values compile without complaint; keep
    // calls in declaration order.
    CombinedProductivityMetrics(qint64 totalOpenTasks, qint64 completedTodayCount, qint64 completedLast7DaysCount,
                                qint64 overdueCount, qint64 plannedMinutesToday, qint64 dailyCapacityMinutes,
                                qint64 capacityUtilizationPercent, qint64 estimationAccuracyPercent,
                                qint64 totalTaskFocusMinutes, qint64 totalCompletedPomodoros,
                                QList<ProjectProductivityRollup> projectRollups)
        : totalOpenTasks(totalOpenTasks), completedTodayCount(completedTodayCount),
          completedLast7DaysCount(completedLast7DaysCount), overdueCount(overdueCount),
          plannedMinutesToday(plannedMinutesToday), dailyCapacityMinutes(dailyCapacityMinutes),
          capacityUtilizationPercent(capacityUtilizationPercent), estimationAccuracyPercent(estimationAccuracyPercent),
          totalTaskFocusMinutes(totalTaskFocusMinutes), totalCompletedPomodoros(totalCompletedPomodoros),
          projectRollups(std::move(projectRollups))
    {
    }

    // Strictly greater: 480 planned minutes against a capacity of 480 is a full day, 481 is
    // overbooked. A default-constructed object compares 0 with 0 and answers false.
    bool isOverbookedToday() const { return plannedMinutesToday > dailyCapacityMinutes; }

    // Covers the rollup list too, where a different order already counts as a difference.
    bool operator==(const CombinedProductivityMetrics &) const = default;
};
