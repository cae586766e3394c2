#pragma once
// The Turkish the app says about what core reports in parts: the system's
// reasons from the app's own table, and the workspace store's failures.
// The English of the same lives in WorkspaceFailureText, shared with the CLI.

#include "services/SharedProductivityStore.h"

#include <QString>

namespace TurkishFailureText
{

// The reason for `code`, lower case as it follows a colon, for the
// failures a user meets at a file (a full disk, no permission, a file
// system gone read-only or away); the system's English for the rest.
QString systemError(int code);
// Why the workspace file could not be read (as WorkspaceFailureText::readProblem).
QString readProblem(const WorkspaceFailure &failure);
// Why a write was refused (as WorkspaceFailureText::refusal).
QString refusal(const WorkspaceWriteOutcome &outcome);

} // namespace TurkishFailureText
