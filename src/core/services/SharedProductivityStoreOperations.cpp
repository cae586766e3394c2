// The single-task operations of the workspace store: each is one
// read-change-write turn with seeding off.
#include "services/SharedProductivityStore.h"

#include "engine/TaskNaturalLanguageParser.h"
#include "engine/TaskQuery.h"
#include "engine/TaskSchedulingEngine.h"
#include "util/CoreFormat.h"

#include <cmath>

namespace {

// Gives a pointer to the first match inside the list itself, so writes through it change the
// workspace. The pointer holds only until the list is next grown, since a prepend or append may
// move the items.
template <typename Pred>
PelkTaskItem *findTask(QList<PelkTaskItem> &tasks, Pred &&pred)
{
    for (PelkTaskItem &t : tasks)
        if (pred(t))
            return &t;
    return nullptr;
}

PelkTaskItem *findTask(QList<PelkTaskItem> &tasks, const QUuid &id)
{
    return findTask(tasks, [&](const PelkTaskItem &t) { return t.id == id; });
}

} // namespace

// Blank input returns before a store turn is started. Otherwise the lambda fills `created` during
// the turn, and the caller gets a copy of the new task.
std::optional<PelkTaskItem> SharedProductivityStore::quickCapture(const QString &rawInput, TaskStatus defaultStatus,
                                                                  const QDateTime &now, bool notifyPeers)
{
    if (rawInput.trimmed().isEmpty())
        return std::nullopt;
    std::optional<PelkTaskItem> created;
    const Calendar cal = calendar();
    mutateWorkspace(false, notifyPeers, [&](TaskWorkspaceSnapshot &ws) {
        created = captureTask(ws, rawInput, defaultStatus, now, cal);
    }, TasksShown::none);
    return created;
}

// Works only on the snapshot it is given, so it must run inside a caller's turn for the change to
// be kept. It repeats the blank check because it can be called without quickCapture.
std::optional<PelkTaskItem> SharedProductivityStore::captureTask(TaskWorkspaceSnapshot &ws, const QString &rawInput,
                                                                 TaskStatus defaultStatus, const QDateTime &now,
                                                                 const Calendar &calendar)
{
    const QString text = rawInput.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const ParsedTaskDraft draft =
        TaskNaturalLanguageParser::parse(text, now, calendar, ws.settings.defaultPomodoroMinutes);
    std::optional<QUuid> projectID;
    if (draft.projectName) {
        projectID = TaskQuery::findProjectByName(ws.projects, *draft.projectName);
        // An unknown project name creates the project in the same snapshot, so the task never
        // refers to a project that is absent from it.
        if (!projectID) {
            TaskProject project(CoreFormat::newUuid(), *draft.projectName, QString(), 0x5CC4FF,
                                QStringLiteral("folder.fill"), true, 90.0, FocusCategory::deepWork, QString(),
                                QString(), false, now);
            // The id must be copied out before the project is moved into the list.
            projectID = project.id;
            ws.projects.append(std::move(project));
        }
    }
    const TaskStatus status = draft.isPinnedToday || draft.dueDate ? TaskStatus(TaskStatus::todo) : defaultStatus;
    PelkTaskItem task(CoreFormat::newUuid(), draft.title, QString(), status, draft.priority,
                      PelkTaskItem::defaultQuadrant(draft.priority), draft.energyLevel, projectID, draft.tags, {}, {},
                      draft.estimatedMinutes, 0, 0, draft.dueDate, draft.recurrence, TaskFocusShieldProfile(),
                      draft.isPinnedToday, now, now, std::nullopt);
    ws.tasks.prepend(task);
    return task;
}

// An unknown id gives an empty result, and an already completed task gives only `completed`. In
// both cases the snapshot stays unchanged.
TaskCompletionResult SharedProductivityStore::completeTask(TaskWorkspaceSnapshot &ws, const QUuid &taskID,
                                                           const QDateTime &completedAt, const Calendar &calendar)
{
    TaskCompletionResult result;
    PelkTaskItem *task = findTask(ws.tasks, taskID);
    if (!task)
        return result;
    // Completing twice must not schedule a second next occurrence.
    if (task->status.isCompleted()) {
        result.completed = *task;
        return result;
    }
    // Asked before the status changes, so the engine sees the task as it stood before completion.
    result.newlyUnblocked = TaskSchedulingEngine::tasksNewlyUnblocked(taskID, ws.tasks);
    task->status = TaskStatus::done;
    task->completedAt = completedAt;
    task->updatedAt = completedAt;
    // This copy is taken after the status and both times are set. The recurrence step below reads
    // it, not the pointer.
    result.completed = *task;
    // No early exit here: several blocks may be linked to one task, and each of them is closed.
    for (TimeBlockSlot &block : ws.timeBlocks)
        if (block.taskID && *block.taskID == taskID)
            block.isCompleted = true;
    for (const PelkTaskItem &freed : std::as_const(result.newlyUnblocked)) {
        for (PelkTaskItem &t : ws.tasks) {
            // Entries are matched back to the workspace by id, because the change must land in
            // `ws.tasks`. A freed task in another status than blocked keeps that status.
            if (t.id == freed.id && t.status == TaskStatus::blocked) {
                t.status = TaskStatus::todo;
                t.updatedAt = completedAt;
            }
        }
    }
    result.nextRecurrence = TaskSchedulingEngine::nextRecurringOccurrence(*result.completed, completedAt, calendar);
    // Must stay after the last use of `task`, because the prepend can leave that pointer dangling.
    if (result.nextRecurrence)
        ws.tasks.prepend(*result.nextRecurrence);
    return result;
}

TaskCompletionResult SharedProductivityStore::markTaskCompleted(const QUuid &taskID, const QDateTime &completedAt,
                                                                bool notifyPeers)
{
    TaskCompletionResult result;
    const Calendar cal = calendar();
    mutateWorkspace(false, notifyPeers, [&](TaskWorkspaceSnapshot &ws) {
        result = completeTask(ws, taskID, completedAt, cal);
    });
    return result;
}

std::optional<PelkTaskItem> SharedProductivityStore::toggleSubtask(const QUuid &taskID, const QUuid &subtaskID,
                                                                   bool notifyPeers)
{
    std::optional<PelkTaskItem> changed;
    // One stamp is read before the turn and handed in, so flipSubtask needs no clock of its own.
    const QDateTime stamp = now();
    mutateWorkspace(false, notifyPeers, [&](TaskWorkspaceSnapshot &ws) {
        changed = flipSubtask(ws, taskID, subtaskID, stamp);
    });
    return changed;
}

// Returns the whole parent task after the flip, or nothing if either id is unknown, in which case
// `updatedAt` is untouched. Flipping the last open subtask does not complete the parent.
std::optional<PelkTaskItem> SharedProductivityStore::flipSubtask(TaskWorkspaceSnapshot &ws, const QUuid &taskID,
                                                                 const QUuid &subtaskID, const QDateTime &stamp)
{
    PelkTaskItem *task = findTask(ws.tasks, taskID);
    if (!task)
        return std::nullopt;
    for (TaskSubtask &s : task->subtasks) {
        if (s.id == subtaskID) {
            s.isCompleted = !s.isCompleted;
            task->updatedAt = stamp;
            return *task;
        }
    }
    return std::nullopt;
}

std::optional<PelkTaskItem> SharedProductivityStore::recordCompletedFocusSession(const QUuid &forTaskID,
                                                                                 double durationSeconds,
                                                                                 bool incrementPomodoro, bool notifyPeers)
{
    std::optional<PelkTaskItem> changed;
    const QDateTime stamp = now();
    mutateWorkspace(false, notifyPeers, [&](TaskWorkspaceSnapshot &ws) {
        changed = creditFocusSession(ws, forTaskID, durationSeconds, incrementPomodoro, stamp);
    });
    return changed;
}

// Adds to the task's running totals and leaves its status alone, so a completed task can still be
// credited.
std::optional<PelkTaskItem> SharedProductivityStore::creditFocusSession(TaskWorkspaceSnapshot &ws,
                                                                        const QUuid &forTaskID, double durationSeconds,
                                                                        bool incrementPomodoro, const QDateTime &stamp)
{
    PelkTaskItem *task = findTask(ws.tasks, forTaskID);
    if (!task)
        return std::nullopt;
    // One NaN would turn the running total into NaN for good, and a negative value would shrink
    // it. Only the time is skipped then: with 600 tracked, 1500 gives 2100 and -5 leaves 600, yet
    // the pomodoro count and `updatedAt` below still change.
    if (!std::isnan(durationSeconds) && durationSeconds >= 0)
        task->trackedFocusSeconds += durationSeconds;
    if (incrementPomodoro)
        task->completedPomodoros += 1;
    task->updatedAt = stamp;
    return *task;
}
