/*
 * Derives display values from the focus bridge, the live status and the workspace without keeping
 * any state, so each call reads what its arguments hold at that moment. The sibling's task is
 * resolved through TaskFocusLink, the same rule that marks task rows as focusing.
 */
#include "TaskFocusReadout.h"

#include "rows/TaskDisplayText.h"

#include "TaskFocusLink.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "models/TaskWorkspaceSnapshot.h"
#include "suite/PelkFocusLiveStatus.h"
#include "util/CoreFormat.h"

#include <algorithm>

namespace TaskFocusReadout {

Clock clock(qint64 remainingSeconds, qint64 totalSeconds)
{
    return {TaskFocusBridgeCoordinator::formatClock(remainingSeconds),
            TaskFocusBridgeCoordinator::sessionProgress(remainingSeconds, totalSeconds)};
}

std::optional<QString> siblingCountdownBadge(const TaskFocusBridgeCoordinator &bridge)
{
    if (const auto countdown = bridge.activeExternalCountdownText())
        return QStringLiteral("🔥 ") + *countdown;
    return std::nullopt;
}

qint64 lockCount(const PelkFocusLiveStatus &status)
{
    // Apps and domains count alike: 3 locked apps and 2 blocked domains give 5.
    return status.lockedAppsCount + status.blockedDomainsCount;
}

QString lockCountText(const PelkFocusLiveStatus &status)
{
    return QString::number(lockCount(status));
}

const PelkTaskItem *siblingActiveTask(const TaskFocusBridgeCoordinator &bridge, const TaskWorkspaceSnapshot &workspace)
{
    const std::optional<QUuid> id = TaskFocusLink::of(bridge).siblingTaskID;
    if (!id)
        return nullptr;
    // The result points into `workspace.tasks`, so it is valid only while that snapshot lives and
    // its list is not changed.
    const auto it = std::find_if(workspace.tasks.cbegin(), workspace.tasks.cend(),
                                 [&](const PelkTaskItem &t) { return t.id == *id; });
    return it == workspace.tasks.cend() ? nullptr : &*it;
}

Tally checklistTally(const PelkTaskItem &task)
{
    return {std::count_if(task.subtasks.cbegin(), task.subtasks.cend(), [](const TaskSubtask &st) { return st.isCompleted; }),
            task.subtasks.size()};
}

QList<QVariantList> checklistRows(const PelkTaskItem &task, int maxRows)
{
    QList<QVariantList> rows;
    // A list shorter than `maxRows` is taken whole: with a limit of 5, a task of 3 subtasks gives
    // 3 rows.
    for (const TaskSubtask &st : task.subtasks.mid(0, maxRows))
        rows.append({CoreFormat::uuidText(st.id), TaskDisplayText::shown(st.title), st.isCompleted});
    return rows;
}

} // namespace TaskFocusReadout
