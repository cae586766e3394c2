#include "engine/TaskSchedulingEngine.h"

#include "engine/TaskDependencyIndex.h"

#include <QSet>

namespace TaskSchedulingEngine {

QList<PelkTaskItem> unresolvedBlockers(const PelkTaskItem &task, const QList<PelkTaskItem> &tasks)
{
    if (task.blockedByTaskIDs.isEmpty())
        return {};
    return unresolvedBlockers(task, TaskDependencyIndex(tasks));
}

QList<PelkTaskItem> unresolvedBlockers(const PelkTaskItem &task, const TaskDependencyIndex &index)
{
    QList<PelkTaskItem> out;
    for (const QUuid &id : task.blockedByTaskIDs) {
        const PelkTaskItem *blocker = index.find(id);
        if (blocker && !blocker->status.isCompleted())
            out.append(*blocker);
    }
    return out;
}

bool isBlocked(const PelkTaskItem &task, const QList<PelkTaskItem> &tasks)
{
    if (task.status == TaskStatus::blocked)
        return true;
    if (task.blockedByTaskIDs.isEmpty())
        return false;
    return TaskDependencyIndex(tasks).hasUnresolvedBlocker(task);
}

bool wouldCreateCycle(const QUuid &taskID, const QUuid &addingBlocker, const QList<PelkTaskItem> &tasks)
{
    if (taskID == addingBlocker)
        return true;
    // Walk the prerequisites reachable from the new blocker; reaching the task
    // means the new edge closes a loop. Each id is expanded once, so loops
    // already present in the data cannot keep the walk going.
    const TaskDependencyIndex index(tasks);
    QList<QUuid> stack{addingBlocker};
    QSet<QUuid> visited;
    while (!stack.isEmpty()) {
        const QUuid id = stack.takeLast();
        if (id == taskID)
            return true;
        if (visited.contains(id))
            continue;
        visited.insert(id);
        if (const PelkTaskItem *task = index.find(id))
            stack.append(task->blockedByTaskIDs);
    }
    return false;
}

QList<PelkTaskItem> tasksNewlyUnblocked(const QUuid &completedTaskID, const QList<PelkTaskItem> &tasks)
{
    // The completed task is still open in the list it is given, so it is
    // discounted by id rather than by status.
    const TaskDependencyIndex index(tasks);
    QList<PelkTaskItem> out;
    for (const PelkTaskItem &t : tasks) {
        if (t.status.isCompleted() || !t.blockedByTaskIDs.contains(completedTaskID))
            continue;
        if (!index.hasUnresolvedBlocker(t, completedTaskID))
            out.append(t);
    }
    return out;
}

} // namespace TaskSchedulingEngine
