/*
 * Answers whether a task is held back, using a hash from id to position in a task list that is
 * referenced, not copied.
 */
#include "engine/TaskDependencyIndex.h"

#include <algorithm>

TaskDependencyIndex::TaskDependencyIndex(const QList<PelkTaskItem> &tasks)
    : m_tasks(tasks)
{
    m_positionById.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i)
        m_positionById.insert(tasks.at(i).id, i);
}

const PelkTaskItem *TaskDependencyIndex::find(const QUuid &id) const
{
    const auto it = m_positionById.constFind(id);
    return it == m_positionById.cend() ? nullptr : &m_tasks.at(it.value());
}

bool TaskDependencyIndex::isUnresolved(const QUuid &id) const
{
    const PelkTaskItem *task = find(id);
    return task && !task->status.isCompleted();
}

bool TaskDependencyIndex::hasUnresolvedBlocker(const PelkTaskItem &task, const std::optional<QUuid> &discounted) const
{
    // An empty `discounted` equals no id, so nothing is skipped by default. Ids absent from the
    // list don't block.
    return std::any_of(task.blockedByTaskIDs.cbegin(), task.blockedByTaskIDs.cend(),
                       [&](const QUuid &id) { return id != discounted && isUnresolved(id); });
}
