/*
 * Splits a workspace into its record lists, each stored as a run that differs from the base, and
 * everything else, stored whole. Applying reverses this, and needs a base with the same lists,
 * because the runs are found by position and not by id.
 */
#include "engine/WorkspaceDelta.h"

WorkspaceDelta WorkspaceDelta::between(const TaskWorkspaceSnapshot &base, const TaskWorkspaceSnapshot &target)
{
    TaskWorkspaceSnapshot rest = target;
    // Not clear(): on a shared list it allocates an empty array of the
    // same capacity, the very array this saves.
    rest.projects = {};
    rest.tasks = {};
    rest.timeBlocks = {};
    return WorkspaceDelta{std::move(rest), RecordListDelta<TaskProject>::between(base.projects, target.projects),
                          RecordListDelta<PelkTaskItem>::between(base.tasks, target.tasks),
                          RecordListDelta<TimeBlockSlot>::between(base.timeBlocks, target.timeBlocks)};
}

// Counts capacity, not size, because reserved but unused room takes memory too.
qsizetype WorkspaceDelta::heldRecords() const
{
    return projects.records.capacity() + tasks.records.capacity() + timeBlocks.records.capacity()
        + rest.projects.capacity() + rest.tasks.capacity() + rest.timeBlocks.capacity();
}

TaskWorkspaceSnapshot WorkspaceDelta::applyTo(const TaskWorkspaceSnapshot &base) const
{
    TaskWorkspaceSnapshot out = rest;
    out.projects = projects.applyTo(base.projects);
    out.tasks = tasks.applyTo(base.tasks);
    out.timeBlocks = timeBlocks.applyTo(base.timeBlocks);
    return out;
}
