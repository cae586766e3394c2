#pragma once
// One active project's effort and billing, as the dashboard and the report
// show it. In memory only.

#include <QString>
#include <QUuid>

#include <algorithm>

struct ProjectProductivityRollup {
    QUuid id; // the project's id
    QString projectName;
    quint32 colorHex = 0; // 0xRRGGBB
    qint64 totalTasks = 0; // not archived
    qint64 completedTasks = 0;
    qint64 estimatedMinutes = 0;
    qint64 trackedFocusMinutes = 0;
    double focusActivitySeconds = 0; // activity slices filed under the project's name
    bool isBillable = false;
    double hourlyRate = 0;

    ProjectProductivityRollup() = default;
    ProjectProductivityRollup(QUuid id, QString projectName, quint32 colorHex, qint64 totalTasks, qint64 completedTasks,
                              qint64 estimatedMinutes, qint64 trackedFocusMinutes, double focusActivitySeconds,
                              bool isBillable, double hourlyRate)
        : id(id), projectName(std::move(projectName)), colorHex(colorHex), totalTasks(totalTasks),
          completedTasks(completedTasks), estimatedMinutes(estimatedMinutes), trackedFocusMinutes(trackedFocusMinutes),
          focusActivitySeconds(focusActivitySeconds), isBillable(isBillable), hourlyRate(hourlyRate)
    {
    }

    // Completed share of the tasks; 0 without tasks.
    double completionRatio() const { return totalTasks > 0 ? double(completedTasks) / double(totalTasks) : 0.0; }
    // Tracked activity or the tasks' own tracked time, whichever is larger.
    double combinedTrackedSeconds() const { return std::max(focusActivitySeconds, double(trackedFocusMinutes) * 60.0); }
    // Unrounded; 0 unless billable at a positive rate.
    double estimatedBillableRevenue() const
    {
        return isBillable && hourlyRate > 0 ? hourlyRate * combinedTrackedSeconds() / 3600.0 : 0.0;
    }

    bool operator==(const ProjectProductivityRollup &) const = default;
};
