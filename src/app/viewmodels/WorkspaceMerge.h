#pragma once
// The studio's changes put on top of what another writer wrote meanwhile.

#include "models/TaskWorkspaceSnapshot.h"

namespace WorkspaceMerge {

// Theirs, with what `mine` added, changed or removed since both held `base`
// on top, record by record: a record they removed that we did not touch
// stays removed; one we changed stays ours; records we put ahead of every
// older one stay ahead. Settings we changed are ours.
TaskWorkspaceSnapshot merge(const TaskWorkspaceSnapshot &base, const TaskWorkspaceSnapshot &mine,
                            TaskWorkspaceSnapshot theirs);

} // namespace WorkspaceMerge
