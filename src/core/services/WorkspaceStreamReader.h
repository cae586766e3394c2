#pragma once
// Reads the workspace file for a command that only shows part of it, without
// ever holding the whole file or its parsed tree: the file is read in small
// pieces, each task is parsed and decoded on its own and dropped at once
// unless the caller keeps it. Every task is still decoded exactly as the
// whole-document decoder does, so a file that decoder rejects is rejected
// here too.
//
// Only the common shape is taken this way: a top-level object whose first
// "tasks" member is an array of objects. Anything else, and any failure at
// all (not JSON, a record that does not decode, a schemaVersion above ours,
// a read error), gives nothing: the caller then reads the file the usual
// way, which alone decides how such a file reads and what the warning says.

#include "models/PelkTaskItem.h"
#include "models/RecordContext.h"
#include "models/TaskWorkspaceSnapshot.h"

#include <QString>

#include <functional>
#include <optional>

namespace WorkspaceStreamReader {

using Keep = std::function<bool(const PelkTaskItem &)>;

// The workspace at `path` with only the tasks `keep` accepts, in file order;
// nothing when the file is missing or anything but the plain readable case.
std::optional<TaskWorkspaceSnapshot> read(const QString &path, const RecordContext &context, const Keep &keep);

} // namespace WorkspaceStreamReader
