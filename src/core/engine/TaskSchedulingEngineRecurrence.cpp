/*
 * Turns finished recurring tasks into their next occurrence and folds project settings into a list
 * of focus rules. Both functions work on copies and return new values, so the caller has to store
 * the result. They share no state; each takes an optional id generator and falls back to
 * CoreFormat::newUuid() when that function is empty.
 */
#include "engine/TaskSchedulingEngine.h"

#include "util/CoreFormat.h"

#include <algorithm>

namespace TaskSchedulingEngine {

std::optional<PelkTaskItem> nextRecurringOccurrence(const PelkTaskItem &task, const QDateTime &completedAt,
                                                    const Calendar &calendar, const std::function<QUuid()> &newId)
{
    const TaskRecurrenceRule rule = task.recurrence;
    if (!rule.isRecurring())
        return std::nullopt;
    const auto freshId = [&] { return newId ? newId() : CoreFormat::newUuid(); };
    // Steps count from the due date when there is one, so finishing late does not shift the
    // rhythm: a weekly task due on the 1st and completed on the 4th is next due on the 8th. After
    // a long delay the new date can still lie before completedAt.
    const QDateTime base = task.dueDate.value_or(completedAt);
    QDateTime next;
    switch (rule.kind()) {
    case TaskRecurrenceRule::none:
        return std::nullopt;
    case TaskRecurrenceRule::daily:
        next = calendar.addingDays(base, 1);
        break;
    case TaskRecurrenceRule::weekdays:
        // With a Saturday and Sunday weekend, a Friday base gives Saturday, and two more steps
        // reach Monday.
        next = calendar.addingDays(base, 1);
        // A failed step keeps the day reached so far. A calendar with every
        // day as weekend must not spin forever.
        for (int guard = 0; next.isValid() && calendar.isWeekend(next) && guard < 7; ++guard) {
            const QDateTime later = calendar.addingDays(next, 1);
            if (!later.isValid())
                break;
            next = later;
        }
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
        // A count of zero or less is raised to 1, so the date still moves forward.
        next = calendar.addingDays(base, std::max<qint64>(rule.customDayCount(), 1));
        break;
    }
    QList<TaskSubtask> subtasks;
    subtasks.reserve(task.subtasks.size());
    // Each subtask starts over as not done under a new id; these ids are drawn before the task's
    // own.
    for (const TaskSubtask &s : task.subtasks)
        subtasks.append(TaskSubtask(freshId(), s.title, false, std::max<qint64>(1, s.estimatedMinutes)));
    // If the calendar could not produce a valid date, the new task is still created, but without a
    // due date.
    return PelkTaskItem(freshId(), task.title, task.notes, TaskStatus::todo, task.priority, task.quadrant, task.energyLevel,
                        task.projectID, task.tags, subtasks, {}, task.estimatedMinutes, 0, 0,
                        next.isValid() ? std::optional<QDateTime>(next) : std::nullopt, task.recurrence, task.focusProfile,
                        false, completedAt, completedAt, std::nullopt);
}

QList<ProjectRule> mergeProjectRules(const QList<TaskProject> &projects, const QList<ProjectRule> &rules,
                                     const std::function<QUuid()> &newId)
{
    QList<ProjectRule> merged = rules;
    for (const TaskProject &project : projects) {
        if (project.isArchived)
            continue;
        const QString bundle = project.linkedBundleContains.trimmed();
        const QString title = project.linkedTitleContains.trimmed();
        // The search also covers rules appended earlier in this loop, so projects whose names
        // differ only in case share one rule, and the later project's category and billing values
        // win.
        const auto existing = std::find_if(merged.begin(), merged.end(), [&](const ProjectRule &rule) {
            return QString::compare(rule.projectName, project.name, Qt::CaseInsensitive) == 0;
        });
        if (existing != merged.end()) {
            // A pattern the project leaves empty keeps the one the user may have
            // typed into the focus application.
            existing->category = project.focusCategory;
            existing->isBillable = project.isBillable;
            existing->hourlyRate = project.hourlyRate;
            if (!bundle.isEmpty())
                existing->bundleIDContains = bundle;
            if (!title.isEmpty())
                existing->titleContains = title;
            continue;
        }
        // Without any pattern the project's name in a window title is the
        // best guess at its activity.
        merged.append(ProjectRule(newId ? newId() : CoreFormat::newUuid(), project.name, bundle,
                                  bundle.isEmpty() && title.isEmpty() ? project.name : title, project.focusCategory,
                                  project.isBillable, project.hourlyRate));
    }
    return merged;
}

} // namespace TaskSchedulingEngine
