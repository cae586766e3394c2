#pragma once
// A task built field by field for tests that care about a few fields only:
//   PelkTask::TaskBuilder(3, "Write report").due(t).priority(TaskPriority::urgent).build()
// Everything not set is a plain open to-do: medium priority, 30 minutes,
// created at the start of 2025, nothing tracked.

#include "AnalyticsTestData.h"

#include "models/PelkTaskItem.h"
#include "models/TaskSubtask.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace PelkTest {

class TaskBuilder {
public:
    TaskBuilder(int n, const QString &title) : TaskBuilder(fixedId(n), title) {}
    TaskBuilder(const QUuid &id, const QString &title)
        : m_task(id, title, {}, TaskStatus::todo, TaskPriority::medium, std::nullopt, TaskEnergyLevel::medium,
                 std::nullopt, {}, {}, {}, 30, 0, 0, std::nullopt, {}, TaskFocusShieldProfile(), false,
                 utc(QStringLiteral("2025-01-01T00:00:00Z")), utc(QStringLiteral("2025-01-01T00:00:00Z")))
    {
    }

    TaskBuilder &status(TaskStatus s) { m_task.status = s; return *this; }
    // Also moves the quadrant to the priority's own, as the constructor would.
    TaskBuilder &priority(TaskPriority p)
    {
        m_task.priority = p;
        m_task.quadrant = PelkTaskItem::defaultQuadrant(p);
        return *this;
    }
    TaskBuilder &quadrant(EisenhowerQuadrant q) { m_task.quadrant = q; return *this; }
    TaskBuilder &energy(TaskEnergyLevel e) { m_task.energyLevel = e; return *this; }
    TaskBuilder &project(const QUuid &id) { m_task.projectID = id; return *this; }
    TaskBuilder &tags(const QStringList &t) { m_task.tags = t; return *this; }
    TaskBuilder &notes(const QString &n) { m_task.notes = n; return *this; }
    TaskBuilder &due(const QDateTime &d) { m_task.dueDate = d; return *this; }
    TaskBuilder &estimate(qint64 minutes) { m_task.estimatedMinutes = minutes; return *this; }
    TaskBuilder &tracked(double seconds) { m_task.trackedFocusSeconds = seconds; return *this; }
    TaskBuilder &pinned(bool p = true) { m_task.isPinnedToday = p; return *this; }
    TaskBuilder &recurrence(TaskRecurrenceRule r) { m_task.recurrence = r; return *this; }
    TaskBuilder &blockedBy(const QList<QUuid> &ids) { m_task.blockedByTaskIDs = ids; return *this; }
    TaskBuilder &created(const QDateTime &t) { m_task.createdAt = t; m_task.updatedAt = t; return *this; }
    // Also marks the task done.
    TaskBuilder &completed(const QDateTime &t)
    {
        m_task.status = TaskStatus::done;
        m_task.completedAt = t;
        return *this;
    }
    TaskBuilder &subtask(const QString &title, bool done = false, qint64 minutes = 15)
    {
        m_task.subtasks.append(TaskSubtask(QUuid::createUuidV5(m_task.id, title), title, done, minutes));
        return *this;
    }

    PelkTaskItem build() const { return m_task; }
    operator PelkTaskItem() const { return m_task; }

private:
    PelkTaskItem m_task;
};

} // namespace PelkTest
