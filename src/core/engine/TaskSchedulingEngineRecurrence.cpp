#include "engine/TaskSchedulingEngine.h"

#include "util/CoreFormat.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace TaskSchedulingEngine {

QList<PelkTaskItem> tasksNewlyUnblocked(const QUuid &completedTaskID, const QList<PelkTaskItem> &tasks)
{
    // One lookup of which ids are open, built once: the check per dependant is
    // then linear in its own prerequisites.
    QHash<QUuid, bool> openById;
    openById.reserve(tasks.size());
    for (const PelkTaskItem &t : tasks)
        openById.insert(t.id, !t.status.isCompleted());
    QList<PelkTaskItem> out;
    for (const PelkTaskItem &t : tasks) {
        if (t.status.isCompleted() || !t.blockedByTaskIDs.contains(completedTaskID))
            continue;
        const bool stillBlocked = std::any_of(t.blockedByTaskIDs.cbegin(), t.blockedByTaskIDs.cend(), [&](const QUuid &id) {
            if (id == completedTaskID)
                return false;
            const auto it = openById.constFind(id);
            return it != openById.cend() && it.value();
        });
        if (!stillBlocked)
            out.append(t);
    }
    return out;
}

std::optional<PelkTaskItem> nextRecurringOccurrence(const PelkTaskItem &task, const QDateTime &completedAt,
                                                    const Calendar &calendar, const std::function<QUuid()> &newId)
{
    const TaskRecurrenceRule rule = task.recurrence;
    if (!rule.isRecurring())
        return std::nullopt;
    const auto freshId = [&] { return newId ? newId() : CoreFormat::newUuid(); };
    const QDateTime base = task.dueDate.value_or(completedAt);
    QDateTime next;
    switch (rule.kind()) {
    case TaskRecurrenceRule::none:
        return std::nullopt;
    case TaskRecurrenceRule::daily:
        next = calendar.addingDays(base, 1);
        break;
    case TaskRecurrenceRule::weekdays:
        next = calendar.addingDays(base, 1);
        // A calendar with every day as weekend must not spin forever.
        for (int guard = 0; next.isValid() && calendar.isWeekend(next) && guard < 7; ++guard)
            next = calendar.addingDays(next, 1);
        break;
    case TaskRecurrenceRule::weekly:
        next = calendar.addingDays(base, 7);
        break;
    case TaskRecurrenceRule::biweekly:
        next = calendar.addingDays(base, 14);
        break;
    case TaskRecurrenceRule::monthly:
        next = calendar.addingMonths(base, 1);
        break;
    case TaskRecurrenceRule::customDays:
        next = calendar.addingDays(base, std::max<qint64>(rule.customDayCount(), 1));
        break;
    }
    QList<TaskSubtask> subtasks;
    subtasks.reserve(task.subtasks.size());
    for (const TaskSubtask &s : task.subtasks)
        subtasks.append(TaskSubtask(freshId(), s.title, false, std::max<qint64>(1, s.estimatedMinutes)));
    return PelkTaskItem(freshId(), task.title, task.notes, TaskStatus::todo, task.priority, task.quadrant, task.energyLevel,
                        task.projectID, task.tags, subtasks, {}, task.estimatedMinutes, 0, 0,
                        next.isValid() ? std::optional<QDateTime>(next) : std::nullopt, task.recurrence, task.focusProfile,
                        false, completedAt, completedAt, std::nullopt);
}

} // namespace TaskSchedulingEngine
