/*
 * Boils a task workspace and a list of activity slices down to dashboard numbers, and writes text
 * exports. computeMetrics makes one pass over the tasks for counts and per-project totals, asks
 * TaskSchedulingEngine which tasks make up today, then joins the totals with activity time into
 * sorted rollups. exportMarkdownReport prints those metrics as given but reads its open tasks from
 * the workspace, so both arguments should come from the same state. exportTasksCSV needs only the
 * workspace. Sums of minutes and pomodoros saturate instead of overflowing.
 */
#include "TaskAnalyticsEngine.h"

#include "engine/FocusReportExporter.h"
#include "engine/TaskSchedulingEngine.h"
#include "time/CalendarDay.h"
#include "time/IsoDate.h"
#include "util/CoreFormat.h"
#include "util/CsvText.h"
#include "util/MarkdownText.h"
#include "util/SaturatingMath.h"

#include <QHash>

#include <algorithm>

namespace TaskAnalyticsEngine {

namespace {

// Caps the task lines written to the report; completed tasks are skipped without using it up.
constexpr qsizetype kReportedOpenTasks = 40;

QString number(qint64 value)
{
    return QString::number(value);
}

// An absent date becomes an empty field, so the CSV row keeps its column count.
QString isoOrEmpty(const std::optional<QDateTime> &instant)
{
    return instant ? IsoDate::format(*instant) : QString();
}

// The zero defaults double as the result for a project without tasks, because the hash lookup
// returns a default-constructed value when the id is absent.
struct ProjectTotals {
    qint64 totalTasks = 0;
    qint64 completedTasks = 0;
    qint64 estimatedMinutes = 0;
    qint64 trackedFocusMinutes = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Metrics

CombinedProductivityMetrics computeMetrics(const TaskWorkspaceSnapshot &workspace,
                                           const QList<ActivitySlice> &focusSlices, const QDateTime &now,
                                           const Calendar &calendar)
{
    using SaturatingMath::add;
    const QDateTime today0 = calendar.startOfDay(now);
    // Six days back plus today makes seven calendar days: on the 10th the window opens at the
    // start of the 4th. If the calendar gives no valid date, the window shrinks to start today.
    QDateTime week0 = calendar.addingDays(today0, -6);
    if (!week0.isValid())
        week0 = today0;
    const CalendarDay today(calendar, now);

    CombinedProductivityMetrics m;
    double ratioSum = 0;
    qint64 ratioCount = 0;
    // Per project id, so that every project sharing an id gets its tasks.
    QHash<QUuid, ProjectTotals> byProject;
    byProject.reserve(workspace.projects.size());
    for (const PelkTaskItem &task : workspace.tasks) {
        const bool completed = task.status.isCompleted();
        if (!completed) {
            ++m.totalOpenTasks;
            // Compared with the start of today, so a task due at 09:00 is not overdue at 15:00 the
            // same day, only from the next day on.
            if (task.dueDate && *task.dueDate < today0)
                ++m.overdueCount;
        } else {
            // A completed task without a completion time enters neither count but still takes part
            // in the accuracy and totals below.
            if (task.completedAt) {
                if (today.contains(*task.completedAt))
                    ++m.completedTodayCount;
                if (*task.completedAt >= week0)
                    ++m.completedLast7DaysCount;
            }
            // Both minimums keep the two values above zero, so the ratio is always defined.
            if (task.trackedFocusSeconds >= 60 && task.estimatedMinutes >= 1) {
                const double t = task.trackedFocusSeconds;
                const double e = double(task.estimatedMinutes) * 60.0;
                // The smaller value over the larger scores overruns and underruns alike, never
                // above 1. An estimate of 30 minutes with 45 tracked gives 1800 / 2700 ≈ 0.67, as
                // does 45 estimated with 30 tracked.
                ratioSum += std::min(t, e) / std::max(t, e);
                ++ratioCount;
            }
        }
        const qint64 tracked = task.trackedMinutes();
        m.totalTaskFocusMinutes = add(m.totalTaskFocusMinutes, tracked);
        m.totalCompletedPomodoros = add(m.totalCompletedPomodoros, task.completedPomodoros);
        // Archived tasks stay out of the project totals, though their focus time and pomodoros are
        // already in the workspace totals above.
        if (task.projectID && task.status != TaskStatus::archived) {
            ProjectTotals &p = byProject[*task.projectID];
            ++p.totalTasks;
            if (completed)
                ++p.completedTasks;
            p.estimatedMinutes = add(p.estimatedMinutes, task.estimatedMinutes);
            p.trackedFocusMinutes = add(p.trackedFocusMinutes, tracked);
        }
    }

    for (const PelkTaskItem &task : TaskSchedulingEngine::todayTasks(workspace.tasks, now, calendar))
        m.plannedMinutesToday = add(m.plannedMinutesToday, task.remainingEstimatedMinutes());
    // The floor of 60 also guards the division that follows. Planned work of 600 minutes against a
    // capacity of 480 gives 125; the percentage is not capped at 100.
    m.dailyCapacityMinutes = std::max<qint64>(60, workspace.settings.dailyCapacityMinutes);
    m.capacityUtilizationPercent =
        CoreFormat::roundHalfAway(double(m.plannedMinutesToday) / double(m.dailyCapacityMinutes) * 100.0);
    // Each task's ratio weighs the same whatever its length, and with no measurable task the
    // result is 100, not 0.
    m.estimationAccuracyPercent = ratioCount > 0 ? CoreFormat::roundHalfAway(ratioSum / double(ratioCount) * 100.0) : 100;

    // Names are the only link between slices and projects, so two projects whose names differ only
    // in case are each given the full activity time.
    QHash<QString, double> activityByName;
    for (const ActivitySlice &slice : focusSlices)
        activityByName[slice.projectName.toLower()] += slice.durationSeconds();

    for (const TaskProject &project : workspace.projects) {
        if (project.isArchived)
            continue;
        const ProjectTotals totals = byProject.value(project.id);
        m.projectRollups.append(ProjectProductivityRollup(
            project.id, project.name, project.colorHex, totals.totalTasks, totals.completedTasks,
            totals.estimatedMinutes, totals.trackedFocusMinutes, activityByName.value(project.name.toLower(), 0.0),
            project.isBillable, project.hourlyRate));
    }
    // Sorting small keys means each combined time is computed once and each rollup moved once;
    // `at` is the rollup's position before sorting.
    struct Key {
        double combinedSeconds;
        qint64 totalTasks;
        qsizetype at;
    };
    QList<Key> keys;
    keys.reserve(m.projectRollups.size());
    for (qsizetype i = 0; i < m.projectRollups.size(); ++i)
        keys.append({m.projectRollups[i].combinedTrackedSeconds(), m.projectRollups[i].totalTasks, i});
    // Ties on time go to the project with more tasks, and remaining ties keep workspace order
    // because the sort is stable.
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.combinedSeconds != b.combinedSeconds)
            return a.combinedSeconds > b.combinedSeconds;
        return a.totalTasks > b.totalTasks;
    });
    QList<ProjectProductivityRollup> ordered;
    ordered.reserve(keys.size());
    // Each position occurs in exactly one key, so no rollup is moved from twice.
    for (const Key &k : keys)
        ordered.append(std::move(m.projectRollups[k.at]));
    m.projectRollups = std::move(ordered);
    return m;
}

// ---------------------------------------------------------------------------
// Markdown report

QString exportMarkdownReport(const TaskWorkspaceSnapshot &workspace, const CombinedProductivityMetrics &metrics,
                             const std::optional<FocusSummary> &focusSummary, const QString &dateLabel,
                             const QString &currencySymbol)
{
    const QString dot = QStringLiteral(" · ");
    QString out;
    out += QStringLiteral("# PelkTask × PelkFocus Productivity Report — ")
        + MarkdownText::escaped(dateLabel, MarkdownText::Place::listItem) + QStringLiteral("\n\n");
    out += QStringLiteral("- **Completed Today:** ") + number(metrics.completedTodayCount) + dot
        + QStringLiteral("**Last 7 Days:** ") + number(metrics.completedLast7DaysCount) + u'\n';
    out += QStringLiteral("- **Open Tasks:** ") + number(metrics.totalOpenTasks) + dot + QStringLiteral("**Overdue:** ")
        + number(metrics.overdueCount) + u'\n';
    out += QStringLiteral("- **Today Load:** ") + number(metrics.plannedMinutesToday) + QStringLiteral("m / ")
        + number(metrics.dailyCapacityMinutes) + QStringLiteral("m (") + number(metrics.capacityUtilizationPercent)
        + QStringLiteral("%)\n");
    out += QStringLiteral("- **Estimation Accuracy:** ") + number(metrics.estimationAccuracyPercent) + u'%' + dot
        + QStringLiteral("**Completed Pomodoros:** ") + number(metrics.totalCompletedPomodoros) + u'\n';
    if (focusSummary) {
        out += QStringLiteral("- **PelkFocus Score:** ") + number(focusSummary->focusScorePercent()) + u'%' + dot
            + QStringLiteral("**Tracked Today:** ") + FocusReportExporter::formatDuration(focusSummary->totalSeconds)
            + u'\n';
    }
    out += QStringLiteral("\n## Projects\n\n");
    out += QStringLiteral("| Project | Done / Total | Estimated | Tracked Focus | Billable |\n");
    out += QStringLiteral("|---|---:|---:|---:|---:|\n");
    // A user setting, set into a cell like any other text.
    const QString cellCurrency = MarkdownText::escaped(currencySymbol, MarkdownText::Place::tableCell);
    for (const ProjectProductivityRollup &rollup : metrics.projectRollups) {
        // A dash marks a non-billable project, so it can't be confused with a billable one that
        // has earned 0.00.
        const QString billable = rollup.isBillable
            ? cellCurrency + CoreFormat::fixed(rollup.estimatedBillableRevenue(), 2)
            : QStringLiteral("—");
        // The Tracked Focus column shows combinedTrackedSeconds, the value the rollups were sorted
        // by, not trackedFocusMinutes.
        out += QStringLiteral("| ") + MarkdownText::escaped(rollup.projectName, MarkdownText::Place::tableCell)
            + QStringLiteral(" | ") + number(rollup.completedTasks) + u'/'
            + number(rollup.totalTasks) + QStringLiteral(" | ") + number(rollup.estimatedMinutes)
            + QStringLiteral("m | ") + FocusReportExporter::formatDuration(rollup.combinedTrackedSeconds())
            + QStringLiteral(" | ") + billable + QStringLiteral(" |\n");
    }

    qsizetype listed = 0;
    for (const PelkTaskItem &task : workspace.tasks) {
        if (task.status.isCompleted())
            continue;
        // The heading waits for the first open task, so a workspace without any gets no empty
        // section.
        if (listed == 0)
            out += QStringLiteral("\n## Active Tasks\n\n");
        out += QStringLiteral("- [ ] **[") + task.priority.shortCode() + QStringLiteral("]** ")
            + MarkdownText::escaped(task.title, MarkdownText::Place::listItem)
            + QStringLiteral(" (`~") + number(task.estimatedMinutes) + QStringLiteral("m` · tracked `")
            + number(task.trackedMinutes()) + QStringLiteral("m`)");
        for (const QString &tag : task.tags)
            out += QStringLiteral(" @") + MarkdownText::escaped(tag, MarkdownText::Place::listItem);
        out += u'\n';
        if (++listed == kReportedOpenTasks)
            break;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Tasks CSV

QString exportTasksCSV(const TaskWorkspaceSnapshot &workspace)
{
    // With two projects sharing an id, the first one's name is shown.
    QHash<QUuid, QString> projectNames;
    projectNames.reserve(workspace.projects.size());
    for (const TaskProject &project : workspace.projects)
        if (!projectNames.contains(project.id))
            projectNames.insert(project.id, project.name);

    QString out = QStringLiteral("ID,Title,Status,Priority,Quadrant,Project,Tags,EstimatedMinutes,TrackedMinutes,"
                                 "Pomodoros,DueDate,Recurrence,CompletedAt\n");
    out.reserve(out.size() + workspace.tasks.size() * 160);
    for (const PelkTaskItem &task : workspace.tasks) {
        QString project;
        // A task without a project, or with an id not in the workspace, gets an empty name.
        if (task.projectID)
            project = projectNames.value(*task.projectID);
        // The appends below must follow the header's column order. Titles, project names, tags and
        // recurrence labels go through the CsvText guards; ids, raw values, codes and numbers are
        // appended as they are.
        out += CoreFormat::uuidText(task.id);
        out += u',';
        out += CsvText::guarded(task.title);
        out += u',';
        out += task.status.rawValue();
        out += u',';
        out += task.priority.shortCode();
        out += u',';
        out += task.quadrant.rawValue();
        out += u',';
        out += CsvText::guarded(project);
        out += u',';
        out += CsvText::guardedList(task.tags, u';');
        out += u',';
        out += number(task.estimatedMinutes);
        out += u',';
        out += number(task.trackedMinutes());
        out += u',';
        out += number(task.completedPomodoros);
        out += u',';
        out += isoOrEmpty(task.dueDate);
        out += u',';
        out += CsvText::guarded(task.recurrence.labelEN());
        out += u',';
        out += isoOrEmpty(task.completedAt);
        out += u'\n';
    }
    return out;
}

} // namespace TaskAnalyticsEngine
