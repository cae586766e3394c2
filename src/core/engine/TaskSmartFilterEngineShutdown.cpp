// The daily shutdown half of TaskSmartFilterEngine.
#include "TaskSmartFilterEngine.h"

#include "engine/TaskSchedulingEngine.h"
#include "services/DayKey.h"
#include "time/CalendarDay.h"
#include "util/CoreFormat.h"
#include "util/MarkdownText.h"
#include "util/SaturatingMath.h"

#include <algorithm>

namespace TaskSmartFilterEngine {

// One pass sorts the tasks by completion: finished ones count only towards today, open ones only
// towards tomorrow's load. The carried-over list is a separate query over the same tasks, so an
// open task can be in it whatever this loop did with it.
DailyShutdownSummary buildDailyShutdown(const TaskWorkspaceSnapshot &workspace,
                                        const std::optional<FocusSummary> &focusSummary, const QDateTime &now,
                                        const Calendar &calendar)
{
    using SaturatingMath::add;
    QDateTime tomorrow = calendar.addingDays(calendar.startOfDay(now), 1);
    // When the calendar gives no valid next day, tomorrow collapses onto now: both keys then name
    // the same day, and open tasks due today count as tomorrow's load.
    if (!tomorrow.isValid())
        tomorrow = now;
    const CalendarDay today(calendar, now);
    const CalendarDay tomorrowDay(calendar, tomorrow);

    DailyShutdownSummary s;
    s.dateKey = DayKey::dayKey(now, calendar);
    s.tomorrowKey = DayKey::dayKey(tomorrow, calendar);
    qint64 taskMinutes = 0;
    for (const PelkTaskItem &task : workspace.tasks) {
        // A completed task without a completion time, or finished on another day, is counted
        // nowhere. It also never reaches the due-date branch, so finishing tomorrow's task early
        // takes it out of tomorrow's minutes.
        if (task.status.isCompleted()) {
            if (task.completedAt && today.contains(*task.completedAt)) {
                s.completedToday.append(task);
                taskMinutes = add(taskMinutes, task.trackedMinutes());
            }
        } else if (task.dueDate && tomorrowDay.contains(*task.dueDate)) {
            s.tomorrowScheduledMinutes = add(s.tomorrowScheduledMinutes, task.remainingEstimatedMinutes());
        }
    }
    s.unfinishedTodayOrOverdue = TaskSchedulingEngine::todayTasks(workspace.tasks, now, calendar);
    s.dailyCapacityMinutes = workspace.settings.dailyCapacityMinutes;
    // Dividing by 60.0 keeps the fraction for the rounding: 1530 seconds are 25.5 minutes and
    // become 26.
    const qint64 activityMinutes = focusSummary ? CoreFormat::roundHalfAway(focusSummary->productiveSeconds / 60.0) : 0;
    // The larger figure, not the sum, since the same work can show up in both: 90 minutes of
    // activity and 120 on tasks give 120. Without a focus summary the task minutes stand alone.
    s.totalFocusedMinutesToday = std::max(activityMinutes, taskMinutes);
    s.focusScorePercent = focusSummary ? focusSummary->focusScorePercent() : 0;
    return s;
}

QString exportShutdownStandupMarkdown(const DailyShutdownSummary &summary, bool languageIsTR)
{
    const QString completed = QString::number(summary.completedToday.size());
    const QString focused = QString::number(summary.totalFocusedMinutesToday);
    const QString score = QString::number(summary.focusScorePercent);
    QString out;
    if (languageIsTR) {
        out += QStringLiteral("## Gün Sonu Özeti — ") + summary.dateKey + QStringLiteral("\n\n");
        // Turkish writes the percent sign before the number, so a score of 85 reads %85 here and
        // 85% in the English branch.
        out += QStringLiteral("- **Tamamlanan Görev:** ") + completed + QStringLiteral(" · **Odak Süresi:** ") + focused
            + QStringLiteral(" dk · **PelkFocus Skoru:** %") + score + QStringLiteral("\n\n");
        out += QStringLiteral("### Bugün Bitirilenler\n");
    } else {
        out += QStringLiteral("## Daily Shutdown Summary — ") + summary.dateKey + QStringLiteral("\n\n");
        out += QStringLiteral("- **Completed Tasks:** ") + completed + QStringLiteral(" · **Focused Time:** ") + focused
            + QStringLiteral("m · **PelkFocus Score:** ") + score + QStringLiteral("%\n\n");
        out += QStringLiteral("### Completed Today\n");
    }
    // Titles are free text, so they are escaped for a list item to keep their characters from
    // being read as Markdown.
    for (const PelkTaskItem &task : summary.completedToday)
        out += QStringLiteral("- [x] ") + MarkdownText::escaped(task.title, MarkdownText::Place::listItem) + QStringLiteral(" (`") + QString::number(task.trackedMinutes())
            + QStringLiteral("m`)\n");
    if (summary.completedToday.isEmpty())
        out += languageIsTR ? QStringLiteral("- *(Henüz tamamlanan görev yok)*\n")
                            : QStringLiteral("- *(No completed tasks yet)*\n");
    // An empty carry-over list drops its heading too, unlike the finished list, which keeps its
    // heading and gets a placeholder line.
    if (!summary.unfinishedTodayOrOverdue.isEmpty()) {
        out += languageIsTR ? QStringLiteral("\n### Yarına Devredenler\n") : QStringLiteral("\n### Carrying Over to Tomorrow\n");
        for (const PelkTaskItem &task : summary.unfinishedTodayOrOverdue)
            out += QStringLiteral("- [ ] **[") + task.priority.shortCode() + QStringLiteral("]** ")
                + MarkdownText::escaped(task.title, MarkdownText::Place::listItem)
                + QStringLiteral(" (`~") + QString::number(task.remainingEstimatedMinutes()) + QStringLiteral("m`)\n");
    }
    return out;
}

} // namespace TaskSmartFilterEngine
