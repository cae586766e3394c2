// Changes a user makes to single tasks: capture, status, completion,
// quadrant, deletion, fields, subtasks and prerequisites.

#include "TaskStudioViewModel.h"

#include "rows/TaskDisplayText.h"

#include "engine/TaskSchedulingEngine.h"
#include "models/TaskSubtask.h"
#include "services/SharedProductivityStore.h"
#include "StudioNoticeText.h"

namespace {

// The first task with the identifier, as every operation addresses tasks.
PelkTaskItem *findTask(TaskWorkspaceSnapshot &w, const QUuid &id)
{
    // The pointer handed back points into this snapshot's own list, so it holds only until that
    // list is changed or replaced. Callers use it at once and don't keep it.
    for (PelkTaskItem &task : w.tasks)
        if (task.id == id)
            return &task;
    // Callers test for null, so an unknown identifier leaves the tasks as they are.
    return nullptr;
}

} // namespace

// Gives nothing back for blank text or when the store captures no task. Otherwise the task is
// returned even if its write failed, because the workspace in memory holds it already.
std::optional<PelkTaskItem> TaskStudioViewModel::quickAddTask(const QString &rawText, TaskStatus defaultStatus,
                                                              bool pinToday)
{
    if (rawText.trimmed().isEmpty())
        return std::nullopt;
    std::optional<PelkTaskItem> task;
    const QDateTime at = now();
    const Calendar cal = calendar();
    // The task as captured (before a pin) is what the caller learns. Its pin
    // goes into the same write: no reader of the file ever finds the
    // capture without it.
    const bool clean = mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        task = SharedProductivityStore::captureTask(w, rawText, defaultStatus, at, cal);
        // The captured task is a copy outside the snapshot, so the pin has to be set on the record
        // found again by its identifier.
        if (task && pinToday && !task->isPinnedToday)
            if (PelkTaskItem *t = findTask(w, task->id))
                t->isPinnedToday = true;
    });
    if (!task)
        return std::nullopt;
    setSelectedTaskID(task->id);
    // There is one toast at a time: a success message now would replace the one that told of a
    // failed write. A write still on its way counts as clean, since nothing has been told of it
    // yet.
    if (clean) {
        const QString title = TaskDisplayText::shown(task->title);
        const QString priority = task->priority.shortCode();
        showToast(text(StudioNoticeText::taskAdded(title, priority, task->estimatedMinutes),
                       StudioNoticeText::taskAdded(title, priority, task->estimatedMinutes,
                                                   StudioNoticeText::Language::turkish)),
                  false);
    }
    return task;
}

// Passes no undo labels, so edits made through here, subtasks and prerequisites included, leave no
// step in the undo history.
void TaskStudioViewModel::updateTask(const QUuid &id, const std::function<void(PelkTaskItem &)> &change)
{
    const QDateTime at = now();
    mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        if (PelkTaskItem *t = findTask(w, id)) {
            change(*t);
            // Stamped after the change has run, so a time the callback sets itself does not
            // survive.
            t->updatedAt = at;
        }
    });
}

void TaskStudioViewModel::setTaskStatus(const QUuid &id, TaskStatus status)
{
    // Completion has to go through the store, which also reports the next recurrence and the tasks
    // it unblocked. Setting the status here would bypass that.
    if (status == TaskStatus::done) {
        completeTask(id);
        return;
    }
    const QDateTime at = now();
    mutateWorkspace(QStringLiteral("Move task to ") + status.labelEN(),
                    QStringLiteral("Görevi ") + status.labelTR() + QStringLiteral(" sütununa taşı"),
                    [&](TaskWorkspaceSnapshot &w) {
                        if (PelkTaskItem *t = findTask(w, id)) {
                            t->status = status;
                            // No status that gets this far is done, so a reopened task must not
                            // keep its old completion time.
                            t->completedAt.reset();
                            // Starting a task pins it to today; moving it to another status later
                            // leaves the pin alone.
                            if (status == TaskStatus::inProgress)
                                t->isPinnedToday = true;
                            t->updatedAt = at;
                        }
                    });
}

void TaskStudioViewModel::completeTask(const QUuid &id)
{
    TaskCompletionResult result;
    const QDateTime at = now();
    const Calendar cal = calendar();
    const bool clean = mutateWorkspace(QStringLiteral("Complete task"), QStringLiteral("Görevi tamamla"),
                                       [&](TaskWorkspaceSnapshot &w) {
        // Runs before mutateWorkspace returns, so the result is filled in by the time it is read
        // below.
        result = SharedProductivityStore::completeTask(w, id, at, cal);
    });
    if (!result.completed || !clean)
        return;
    const QString title = TaskDisplayText::shown(result.completed->title);
    // The recurrence wins: a repeating task that also unblocks two others is announced only with
    // its next occurrence.
    if (result.nextRecurrence) {
        const TaskRecurrenceRule rule = result.nextRecurrence->recurrence;
        showToast(text(StudioNoticeText::taskCompletedNextScheduled(title, rule.labelEN()),
                       StudioNoticeText::taskCompletedNextScheduled(title, rule.labelTR(), StudioNoticeText::Language::turkish)),
                  false);
    } else if (!result.newlyUnblocked.isEmpty()) {
        const qsizetype unblocked = result.newlyUnblocked.size();
        showToast(text(StudioNoticeText::taskCompletedUnblocked(title, unblocked),
                       StudioNoticeText::taskCompletedUnblocked(title, unblocked, StudioNoticeText::Language::turkish)),
                  false);
    } else {
        showToast(text(StudioNoticeText::taskCompleted(title),
                       StudioNoticeText::taskCompleted(title, StudioNoticeText::Language::turkish)),
                  false);
    }
}

void TaskStudioViewModel::toggleTaskCompletion(const QUuid &id)
{
    const PelkTaskItem *task = findTask(m_workspace, id);
    if (!task)
        return;
    // The status before completion is not remembered: a task completed while in progress comes
    // back as to do.
    if (task->status.isCompleted())
        setTaskStatus(id, TaskStatus::todo);
    else
        completeTask(id);
}

void TaskStudioViewModel::moveTaskToQuadrant(const QUuid &id, EisenhowerQuadrant quadrant)
{
    const QDateTime at = now();
    mutateWorkspace(QStringLiteral("Move task to ") + quadrant.labelEN(),
                    QStringLiteral("Görevi ") + quadrant.labelTR() + QStringLiteral(" kadranına taşı"),
                    [&](TaskWorkspaceSnapshot &w) {
                        if (PelkTaskItem *t = findTask(w, id)) {
                            t->quadrant = quadrant;
                            t->updatedAt = at;
                        }
                    });
}

void TaskStudioViewModel::deleteTask(const QUuid &id)
{
    // All three removals share one mutation, so a single undo step covers the task, the links to
    // it and its time blocks.
    mutateWorkspace(QStringLiteral("Delete task"), QStringLiteral("Görevi sil"), [&](TaskWorkspaceSnapshot &w) {
        w.tasks.removeIf([&](const PelkTaskItem &t) { return t.id == id; });
        // Without this, other tasks would go on listing a prerequisite that no longer exists.
        for (PelkTaskItem &t : w.tasks)
            t.blockedByTaskIDs.removeAll(id);
        w.timeBlocks.removeIf([&](const TimeBlockSlot &b) { return b.taskID == id; });
    });
    if (m_selectedTaskID == id)
        setSelectedTaskID(std::nullopt);
}

void TaskStudioViewModel::addSubtask(const QUuid &id, const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    const QUuid subtaskID = QUuid::createUuid();
    updateTask(id, [&](PelkTaskItem &t) { t.subtasks.append(TaskSubtask(subtaskID, trimmed, false, 10)); });
}

void TaskStudioViewModel::removeSubtask(const QUuid &taskID, const QUuid &subtaskID)
{
    updateTask(taskID, [&](PelkTaskItem &t) {
        t.subtasks.removeIf([&](const TaskSubtask &s) { return s.id == subtaskID; });
    });
}

void TaskStudioViewModel::toggleSubtask(const QUuid &taskID, const QUuid &subtaskID)
{
    const QDateTime stamp = now();
    mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        // The store gets the time stamp along with the whole snapshot, so this does not go through
        // updateTask.
        SharedProductivityStore::flipSubtask(w, taskID, subtaskID, stamp);
    });
}

void TaskStudioViewModel::addDependency(const QUuid &taskID, const QUuid &blockedBy)
{
    // Checked against the tasks in memory before anything is written. If A already waits for B,
    // letting B wait for A would leave both stuck, so a refusal changes nothing and shows an
    // error.
    if (TaskSchedulingEngine::wouldCreateCycle(taskID, blockedBy, m_workspace.tasks)) {
        showToast(text(StudioNoticeText::dependencyWouldLoop(),
                       StudioNoticeText::dependencyWouldLoop(StudioNoticeText::Language::turkish)),
                  true);
        return;
    }
    updateTask(taskID, [&](PelkTaskItem &t) {
        // Keeps each prerequisite listed once; adding it again only renews the task's time stamp.
        if (!t.blockedByTaskIDs.contains(blockedBy))
            t.blockedByTaskIDs.append(blockedBy);
    });
}

void TaskStudioViewModel::removeDependency(const QUuid &taskID, const QUuid &blockerID)
{
    updateTask(taskID, [&](PelkTaskItem &t) { t.blockedByTaskIDs.removeAll(blockerID); });
}
