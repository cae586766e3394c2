#pragma once
// Two snapshots of one workspace sharing the records that did not change.
// The store decodes the file afresh on every write and reload, so without
// this every older snapshot still held (undo keeps forty) costs the whole
// workspace again, texts, tags and subtasks included.

#include "models/TaskWorkspaceSnapshot.h"

namespace WorkspaceRecordSharing {

// Makes each record of `fresh` equal to the one of the same id in
// `previous` a copy of that one, and takes a list whose records are all
// equal whole. `fresh` compares equal to what it was.
void shareUnchanged(TaskWorkspaceSnapshot &fresh, const TaskWorkspaceSnapshot &previous);

} // namespace WorkspaceRecordSharing
