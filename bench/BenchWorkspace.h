#pragma once
// A generated workspace of any size for the benchmarks: a dozen projects,
// tasks in every status, priority and energy with subtasks, a blocked chain,
// tags, notes and due dates around `now`, and a time block for every
// twentieth task on `now`'s day. Only the core records: the workspace codec
// benchmark links nothing more.
#include "models/TaskWorkspaceSnapshot.h"

#include <QDateTime>
#include <QUuid>

namespace BenchWorkspace {

// Stable ids: `kind` tells projects (1), tasks (2), subtasks (3) and blocks (4) apart.
inline QUuid idFor(quint32 kind, quint32 n)
{
    return QUuid(0x5A2504E0 + kind, 0x4F89, 0x41D3, 0x9A, 0x0C, 0x03, 0x05, uchar(n >> 24), uchar(n >> 16),
                 uchar(n >> 8), uchar(n));
}

inline TaskWorkspaceSnapshot makeWorkspace(int taskCount, const QDateTime &now)
{
    QList<TaskProject> projects;
    for (int p = 0; p < 12; ++p)
        projects.append(TaskProject(idFor(1, p), QStringLiteral("Project %1").arg(p),
                                    QStringLiteral("Client work / retainers"), 0x5CC4FF, QStringLiteral("folder.fill"),
                                    p % 2 == 0, 90, FocusCategory::deepWork, {}, {}, p == 11, now.addDays(-p)));
    QList<PelkTaskItem> tasks;
    tasks.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        QList<TaskSubtask> subtasks;
        for (int s = 0; s < i % 3; ++s)
            subtasks.append(TaskSubtask(idFor(3, i * 4 + s), QStringLiteral("Checklist item %1").arg(s), s == 0, 10));
        QList<QUuid> blockedBy;
        if (i % 7 == 0 && i > 0)
            blockedBy.append(idFor(2, i - 1));
        tasks.append(PelkTaskItem(
            idFor(2, i), QStringLiteral("Task number %1 with a reasonably long title — ünïcödé").arg(i),
            i % 4 ? QString() : QStringLiteral("Some markdown notes\nwith two lines / and a slash"),
            TaskStatus(TaskStatus::Case(i % 7)), TaskPriority(TaskPriority::Case(i % 4)), std::nullopt,
            TaskEnergyLevel(TaskEnergyLevel::Case(i % 3)), i % 5 ? std::optional<QUuid>(idFor(1, i % 12)) : std::nullopt,
            {QStringLiteral("backend"), QStringLiteral("müşteri")}, subtasks, blockedBy, 30 + i % 90, i * 1.5, i % 5,
            i % 2 ? std::optional<QDateTime>(now.addDays(i % 30 - 5)) : std::nullopt,
            i % 9 ? TaskRecurrenceRule::none : TaskRecurrenceRule::weekly, TaskFocusShieldProfile(), i % 11 == 0,
            now.addDays(-30), now.addSecs(-i), i % 7 == 5 ? std::optional<QDateTime>(now) : std::nullopt));
    }
    const QString day = now.date().toString(Qt::ISODate);
    QList<TimeBlockSlot> blocks;
    for (int b = 0; b < taskCount / 20; ++b)
        blocks.append(TimeBlockSlot(idFor(4, b), idFor(2, b), QStringLiteral("Block %1").arg(b), std::nullopt, day,
                                    540 + b % 40 * 15, 30, false));
    return TaskWorkspaceSnapshot(1, now, projects, tasks, blocks, TaskWorkspaceSettings());
}

} // namespace BenchWorkspace
