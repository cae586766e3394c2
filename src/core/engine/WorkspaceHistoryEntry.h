#pragma once
// One step of the undo history: the whole workspace as it was on one side of
// a change, and the change's description in both languages.

#include "models/TaskWorkspaceSnapshot.h"

#include <QString>

struct WorkspaceHistoryEntry {
    TaskWorkspaceSnapshot snapshot;
    QString labelEN;
    QString labelTR;

    WorkspaceHistoryEntry(TaskWorkspaceSnapshot snapshot, QString labelEN, QString labelTR)
        : snapshot(std::move(snapshot)), labelEN(std::move(labelEN)), labelTR(std::move(labelTR))
    {
    }

    bool operator==(const WorkspaceHistoryEntry &) const = default;
};
