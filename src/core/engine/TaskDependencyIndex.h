#pragma once
// Id lookups over one task list, built once per engine call so that the
// dependency rules cost a hash lookup per listed prerequisite instead of a
// scan of the whole list. Refers to the list it was built from, which must
// outlive it unchanged.

#include "models/PelkTaskItem.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

class TaskDependencyIndex {
public:
    explicit TaskDependencyIndex(const QList<PelkTaskItem> &tasks);

    // The task with this id, or null. Ids are unique in a workspace; where a
    // list repeats one, the last task with it wins.
    const PelkTaskItem *find(const QUuid &id) const;
    // A prerequisite holds its dependents back while it exists and is open.
    bool isUnresolved(const QUuid &id) const;
    // Whether any listed prerequisite other than `discounted` is unresolved.
    bool hasUnresolvedBlocker(const PelkTaskItem &task, const std::optional<QUuid> &discounted = std::nullopt) const;

private:
    const QList<PelkTaskItem> &m_tasks;
    QHash<QUuid, qsizetype> m_positionById;
};
