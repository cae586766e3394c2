#pragma once
// The English for what the workspace store reports in parts, said alike by
// the CLI and the app. The system's reason is its untranslated text.

#include "services/SharedProductivityStore.h"

#include <QString>

namespace WorkspaceFailureText
{

// Why the file could not be read, as it follows "Cannot read <path>: " or
// sits in parentheses: "Permission denied", `"waiting" at tasks[1].status`,
// "it is a symbolic link to …, which does not exist". Empty for kind none.
QString readProblem(const WorkspaceFailure &failure);
// "Cannot read <path>: <why>".
QString cannotRead(const WorkspaceFailure &failure);
// Why a write was refused, after "Could not save the workspace: " or
// "Failed to save workspace: ". Empty when it was not.
QString refusal(const WorkspaceWriteOutcome &outcome);
// For a write whose file system kept no modes (WorkspaceWriteOutcome::modeNotKept):
// "the file system of <path> keeps no file modes (<why>), so the workspace
// was written without its owner-only mode". Empty when the mode was kept.
QString modeNotKept(const QString &path, const WorkspaceWriteOutcome &outcome);
// `damaged text in task "Title" was read with U+FFFD (\uFFFD) in its place`.
QString damagedTextWarning(const DamagedTextPlace &place);
// How long the lock, or a file another program was writing, was waited
// for, in seconds as both languages write them: "2", "2.5", "0.25".
QString waitedSeconds(const WorkspaceFailure &failure);

} // namespace WorkspaceFailureText
