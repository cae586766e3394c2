// Planning days: rollovers, auto-timebox and time blocks placed by hand.

#include "TaskStudioViewModel.h"

#include "rows/TaskDisplayText.h"

#include "engine/TaskSchedulingEngine.h"
#include "services/FocusStorageService.h"
#include "StudioNoticeText.h"

#include <QSet>

#include <algorithm>

// Moves tasks in two passes: a cheap check on the filtered list decides whether to go on, then the
// change walks the whole workspace. One reading of the clock serves for the cutoff, the new due
// date and the update time, so these agree across the moved tasks.
void TaskStudioViewModel::rolloverOverdueTasksToToday()
{
    const QDateTime at = now();
    const Calendar cal = calendar();
    // What the filters show decides whether anything happens at all; the
    // change then moves every overdue task, and the toast counts those.
    if (overdueTasks().isEmpty())
        return;
    qsizetype moved = 0;
    const bool clean = mutateWorkspace(QStringLiteral("Reschedule overdue tasks"),
                                       QStringLiteral("Gecikmiş görevleri bugüne aktar"), [&](TaskWorkspaceSnapshot &w) {
                                           // Reset inside the change, so that running it again
                                           // would not add to an earlier count.
                                           moved = 0;
                                           // Overdue is judged against the start of today rather
                                           // than the current time.
                                           const QDateTime startOfToday = cal.startOfDay(at);
                                           for (PelkTaskItem &t : w.tasks) {
                                               if (!t.isOverdueAfter(startOfToday))
                                                   continue;
                                               t.dueDate = at;
                                               t.isPinnedToday = true;
                                               t.updatedAt = at;
                                               ++moved;
                                           }
                                       });
    if (!clean)
        return;
    showToast(text(StudioNoticeText::overdueRescheduled(moved),
                   StudioNoticeText::overdueRescheduled(moved, StudioNoticeText::Language::turkish)),
              false);
}

// Picks the tasks from the daily shutdown summary, then changes the workspace's own copies by
// matching ids.
void TaskStudioViewModel::rolloverUnfinishedTodayToTomorrow()
{
    const QDateTime at = now();
    const Calendar cal = calendar();
    // Counted from midnight: on a Monday at 22:40 this gives Tuesday 00:00, and the target below
    // becomes Tuesday 17:00. Each step falls back to the previous date if the calendar returns an
    // invalid one, so no invalid due date is written.
    QDateTime tomorrow = cal.addingDays(cal.startOfDay(at), 1);
    if (!tomorrow.isValid())
        tomorrow = at;
    QDateTime target = cal.dateBySetting(17, 0, 0, tomorrow);
    if (!target.isValid())
        target = tomorrow;

    // Being a set, it counts a task listed twice once, and the toast reports its size.
    QSet<QUuid> ids;
    for (const PelkTaskItem &t : dailyShutdownSummary().unfinishedTodayOrOverdue)
        ids.insert(t.id);
    if (ids.isEmpty())
        return;
    const bool clean = mutateWorkspace(QStringLiteral("Rollover unfinished to Tomorrow"),
                                       QStringLiteral("Bitmeyenleri yarına aktar"), [&](TaskWorkspaceSnapshot &w) {
                                           for (PelkTaskItem &t : w.tasks) {
                                               if (!ids.contains(t.id))
                                                   continue;
                                               t.dueDate = target;
                                               t.isPinnedToday = false;
                                               // Work in progress goes back to the to-do state;
                                               // other statuses are kept.
                                               if (t.status == TaskStatus::inProgress)
                                                   t.status = TaskStatus::todo;
                                               t.updatedAt = at;
                                           }
                                       });
    if (!clean)
        return;
    showToast(text(StudioNoticeText::rolledOverToTomorrow(ids.size()),
                   StudioNoticeText::rolledOverToTomorrow(ids.size(), StudioNoticeText::Language::turkish)),
              false);
}

// Plans whichever day is selected, which need not be today. The engine's blocks are appended, so
// those already in the workspace stay.
void TaskStudioViewModel::autoTimeboxToday()
{
    const QString day = m_selectedDayKey;
    const QList<TimeBlockSlot> blocks = TaskSchedulingEngine::autoTimeboxDay(
        day, m_workspace.tasks, m_workspace.timeBlocks, m_workspace.settings, now(), calendar());
    // With nothing to place, it returns before the workspace is touched.
    if (blocks.isEmpty()) {
        showToast(text(StudioNoticeText::nothingToTimebox(day),
                       StudioNoticeText::nothingToTimebox(day, StudioNoticeText::Language::turkish)),
                  true);
        return;
    }
    if (!mutateWorkspace(QStringLiteral("Auto-Timebox ") + day, day + QStringLiteral(" Akıllı Planla"),
                         [&](TaskWorkspaceSnapshot &w) { w.timeBlocks.append(blocks); }))
        return;
    showToast(text(StudioNoticeText::autoScheduled(blocks.size()),
                   StudioNoticeText::autoScheduled(blocks.size(), StudioNoticeText::Language::turkish)),
              false);
}

// Tomorrow is one calendar day after the current time, whatever day was selected before.
void TaskStudioViewModel::autoTimeboxTomorrow()
{
    const QDateTime at = now();
    const Calendar cal = calendar();
    QDateTime tomorrow = cal.addingDays(at, 1);
    if (!tomorrow.isValid())
        tomorrow = at;
    // Must come before the call below, which reads its day from the selection. The selection is
    // not put back afterwards, even when nothing could be placed.
    setSelectedDayKey(FocusStorageService::dayKey(tomorrow, cal));
    autoTimeboxToday();
}

void TaskStudioViewModel::addManualTimeBlock(const PelkTaskItem &task, int startHour, int startMinute)
{
    // Minutes since midnight, held between 06:00 and 22:00: 05:30 gives 330 and becomes 360, 23:15
    // gives 1395 and becomes 1320. Widened before multiplying, so a large hour cannot overflow an
    // int.
    const qint64 start = std::clamp<qint64>(qint64(startHour) * 60 + startMinute, 360, 1320);
    // At least 15 minutes, even for a task with no estimate left, and at most 120, so the latest
    // block ends at 1320 + 120 = 1440, midnight.
    const qint64 duration = std::clamp<qint64>(task.remainingEstimatedMinutes(), 15, 120);
    const TimeBlockSlot block(QUuid::createUuid(), task.id, task.title, task.projectID, m_selectedDayKey, start,
                              duration, false);
    if (!mutateWorkspace(QStringLiteral("Schedule time block"), QStringLiteral("Zaman bloğu ekle"),
                         [&](TaskWorkspaceSnapshot &w) { w.timeBlocks.append(block); }))
        return;
    // Only the toast uses this display form; the block stores the task's title as it is.
    const QString title = TaskDisplayText::shown(task.title);
    showToast(text(StudioNoticeText::taskScheduled(title, block.formattedRange()),
                   StudioNoticeText::taskScheduled(title, block.formattedRange(), StudioNoticeText::Language::turkish)),
              false);
}

// An id that matches no block removes nothing, and no toast is shown here either way.
void TaskStudioViewModel::removeTimeBlock(const QUuid &id)
{
    mutateWorkspace(QStringLiteral("Remove time block"), QStringLiteral("Zaman bloğunu sil"),
                    [&](TaskWorkspaceSnapshot &w) { w.timeBlocks.removeIf([&](const TimeBlockSlot &b) { return b.id == id; }); });
}

void TaskStudioViewModel::clearSelectedDayTimeBlocks()
{
    // Copied once, so the removal and the toast name the same day.
    const QString day = m_selectedDayKey;
    if (!mutateWorkspace(QStringLiteral("Clear day time blocks"), QStringLiteral("Günün zaman bloklarını temizle"),
                         [&](TaskWorkspaceSnapshot &w) {
                             // Only the day is compared, so blocks placed by hand go along with
                             // the automatic ones.
                             w.timeBlocks.removeIf([&](const TimeBlockSlot &b) { return b.dayKey == day; });
                         }))
        return;
    showToast(text(StudioNoticeText::blocksCleared(day),
                   StudioNoticeText::blocksCleared(day, StudioNoticeText::Language::turkish)),
              false);
}
