#pragma once
// What the studio says about its workspace in a notice that stays up, in
// English and Turkish: one table with a column for each language, beside
// the failure table (WorkspaceFailureText), so no sentence is written twice.

#include "WorkspaceFailureText.h"

#include <QString>
#include <QStringList>

namespace StudioNoticeText
{

using Language = WorkspaceFailureText::Language;

// The copies earlier sessions left behind, each list named in full: whole
// workspaces kept unsaved, only the changes made while the file could not
// be read, and unreadable files moved aside. Empty when all three are.
QString earlierCopies(const QStringList &whole, const QStringList &changesOnly, const QStringList &aside,
                      Language language = Language::english);

} // namespace StudioNoticeText
