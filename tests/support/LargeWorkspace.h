#pragma once
// A workspace of many open tasks, the mix a long-time user builds up: twenty
// projects, every status, priority and quadrant, a tenth pinned to today,
// due dates from two days past to ten days ahead, and forty tags beside
// "work". Deterministic, so a bound that holds once holds on every run.
//   PelkTest::largeWorkspace(10000, now)

#include "TaskBuilder.h"

#include "models/TaskWorkspaceSnapshot.h"

namespace PelkTest {

inline TaskWorkspaceSnapshot largeWorkspace(int openTasks, const QDateTime &now)
{
    static const TaskStatus statuses[] = {TaskStatus::todo, TaskStatus::inbox, TaskStatus::inProgress};
    static const char *const verbs[] = {"ship", "review", "write", "plan"};
    static const char *const things[] = {"api", "docs", "cache", "tests"};
    QList<TaskProject> projects;
    for (int p = 0; p < 20; ++p)
        projects.append(makeProject(900000 + p, QStringLiteral("Project%1").arg(p), true, 90));
    QList<PelkTaskItem> tasks;
    tasks.reserve(openTasks);
    for (int i = 0; i < openTasks; ++i) {
        const QDateTime created = now.addDays(-1 - (i * 7) % 300);
        tasks.append(TaskBuilder(1 + i, QStringLiteral("Task %1 %2 %3").arg(i).arg(QLatin1String(verbs[i % 4]),
                                                                                  QLatin1String(things[(i / 4) % 4])))
                         .status(statuses[i % 3])
                         .priority(TaskPriority::allCases()[i % 4])
                         .quadrant(EisenhowerQuadrant::allCases()[(i / 3) % 4])
                         .project(projects[i % 20].id)
                         .tags({QStringLiteral("work"), QStringLiteral("tag%1").arg(i % 40)})
                         .pinned(i % 10 == 0)
                         .due(now.addSecs(3600LL * ((i * 37) % 288 - 48)))
                         .created(created)
                         .build());
    }
    return makeWorkspace(std::move(projects), std::move(tasks));
}

} // namespace PelkTest
