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
#include "services/WorkspaceStoredForm.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace WorkspaceStreamReader {

using Keep = std::function<bool(const PelkTaskItem &)>;
// Sees a task's text (from "{" to "}", indented as in the file) and what
// it says of itself; true when the caller has taken all it needs from them.
using Take = std::function<bool(std::string_view text, const WorkspaceStoredForm::TaskMark &mark)>;

// The workspace at `path` with only the tasks `keep` accepts, in file order;
// nothing when the file is missing or anything but the plain readable case.
//
// With `take`, in a file exactly as the store wrote it (its label still
// matching its contents), each task goes to `take` first, and one it takes
// is neither decoded nor offered to `keep`: the store only ever writes tasks
// that decode, and each as the encoder writes its record again. A task whose
// text is not sound (Json::isSoundText) is decoded all the same, so `take`
// never sees text another reader would reject. Whether the
// contents match is known only at the end: when they do not, `restart` runs
// and the file is read again, every task decoded and offered to `keep`.
//
// A file still changing once `deadline` (a steady clock) has passed gives
// nothing as soon as that is seen, with `changing` (when given) set:
// another program is writing it.
std::optional<TaskWorkspaceSnapshot> read(const QString &path, const RecordContext &context, const Keep &keep,
                                          const Take &take = {}, const std::function<void()> &restart = {},
                                          std::chrono::steady_clock::time_point deadline =
                                              std::chrono::steady_clock::time_point::max(),
                                          bool *changing = nullptr);

} // namespace WorkspaceStreamReader
