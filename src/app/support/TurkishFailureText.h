#pragma once
// The app's Turkish for what core reports in parts: the Turkish column of
// WorkspaceFailureText's table, which also holds the English the CLI says.

#include "WorkspaceFailureText.h"

namespace TurkishFailureText
{

// The reason for `code`, lower case as it follows a colon.
inline QString systemError(int code)
{
    return WorkspaceFailureText::systemError(code, WorkspaceFailureText::Language::turkish);
}
// Why the workspace file could not be read (as WorkspaceFailureText::readProblem).
inline QString readProblem(const WorkspaceFailure &failure)
{
    return WorkspaceFailureText::readProblem(failure, WorkspaceFailureText::Language::turkish);
}
// Why a write was refused (as WorkspaceFailureText::refusal).
inline QString refusal(const WorkspaceWriteOutcome &outcome)
{
    return WorkspaceFailureText::refusal(outcome, WorkspaceFailureText::Language::turkish);
}

} // namespace TurkishFailureText
