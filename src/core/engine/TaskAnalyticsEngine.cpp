#include "TaskAnalyticsEngine.h"

#include "engine/FocusReportExporter.h"
#include "time/IsoDate.h"
#include "util/CoreFormat.h"
#include "util/CsvText.h"

#include <QHash>

namespace TaskAnalyticsEngine {

namespace {

constexpr qsizetype kReportedOpenTasks = 40;

QString number(qint64 value)
{
    return QString::number(value);
}

QString isoOrEmpty(const std::optional<QDateTime> &instant)
{
    return instant ? IsoDate::format(*instant) : QString();
}

} // namespace

// ---------------------------------------------------------------------------
// Markdown report

QString exportMarkdownReport(const TaskWorkspaceSnapshot &workspace, const CombinedProductivityMetrics &metrics,
                             const std::optional<FocusSummary> &focusSummary, const QString &dateLabel,
                             const QString &currencySymbol)
{
    const QString dot = QStringLiteral(" · ");
    QString out;
    out += QStringLiteral("# PelkTask × PelkFocus Productivity Report — ") + dateLabel + QStringLiteral("\n\n");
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
    for (const ProjectProductivityRollup &rollup : metrics.projectRollups) {
        const QString billable = rollup.isBillable
            ? currencySymbol + CoreFormat::fixed(rollup.estimatedBillableRevenue(), 2)
            : QStringLiteral("—");
        out += QStringLiteral("| ") + rollup.projectName + QStringLiteral(" | ") + number(rollup.completedTasks) + u'/'
            + number(rollup.totalTasks) + QStringLiteral(" | ") + number(rollup.estimatedMinutes)
            + QStringLiteral("m | ") + FocusReportExporter::formatDuration(rollup.combinedTrackedSeconds())
            + QStringLiteral(" | ") + billable + QStringLiteral(" |\n");
    }

    qsizetype listed = 0;
    for (const PelkTaskItem &task : workspace.tasks) {
        if (task.status.isCompleted())
            continue;
        if (listed == 0)
            out += QStringLiteral("\n## Active Tasks\n\n");
        out += QStringLiteral("- [ ] **[") + task.priority.shortCode() + QStringLiteral("]** ") + task.title
            + QStringLiteral(" (`~") + number(task.estimatedMinutes) + QStringLiteral("m` · tracked `")
            + number(task.trackedMinutes()) + QStringLiteral("m`)");
        for (const QString &tag : task.tags)
            out += QStringLiteral(" @") + tag;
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
        if (task.projectID)
            project = projectNames.value(*task.projectID);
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
        out += CsvText::guarded(task.tags.join(u';'));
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
