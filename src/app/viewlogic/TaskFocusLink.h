#pragma once
// Which task a focus session is on right now: the sibling's live status
// names one (its identifier text in any letter case), the built-in timer
// another. Task rows of every view mark a task as focusing through this one
// rule.

#include <QUuid>

#include <optional>

class TaskFocusBridgeCoordinator;

struct TaskFocusLink {
    std::optional<QUuid> siblingTaskID;    // from the live status; text that is no identifier counts as none
    std::optional<QUuid> standaloneTaskID; // the built-in timer's task

    static TaskFocusLink of(const TaskFocusBridgeCoordinator &bridge);
    bool isFocusing(const QUuid &taskID) const
    {
        return (siblingTaskID && *siblingTaskID == taskID) || (standaloneTaskID && *standaloneTaskID == taskID);
    }
    bool operator==(const TaskFocusLink &) const = default;
};
