#pragma once
// What the workspace store reports in parts, worded in English (the CLI and
// the app) and in Turkish (the app): one table of failure kinds with a
// column for each language, so no sentence is written twice. Inside an
// English sentence the system's reason is its untranslated text; inside a
// Turkish one, the reason from this unit's own table.

#include "services/SharedProductivityStore.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace WorkspaceFailureText
{

enum class Language { english, turkish };

// The reason for `code`, lower case in Turkish as it follows a colon. The
// Turkish covers the failures a user meets at a file (a full disk, no
// permission, a file system gone read-only or away) and falls back to the
// system's English for the rest.
QString systemError(int code, Language language = Language::english);
// Why the file could not be read, as it follows "Cannot read <path>: " or
// sits in parentheses: "Permission denied", `"waiting" at tasks[1].status`,
// "it is a symbolic link to …, which does not exist", for a file that is
// not JSON where its first error lies. Empty for kind none otherwise.
QString readProblem(const WorkspaceFailure &failure, Language language = Language::english);
// For a file that is not JSON: "not JSON, the first error at line 3,
// column 5".
QString notJsonAt(const SyntaxErrorAt &at, Language language = Language::english);
// "Cannot read <path>: <why>".
QString cannotRead(const WorkspaceFailure &failure, Language language = Language::english);
// Why a write was refused, after "Could not save the workspace: " or
// "Failed to save workspace: ". Empty when it was not.
QString refusal(const WorkspaceWriteOutcome &outcome, Language language = Language::english);
// A value the store must understand that holds damaged text, as a clause:
// `the status of task "Title" holds damaged text ("to\uFFFDdo")`.
QString damagedValueHeld(const DamagedValue &damaged, Language language = Language::english);
// For a write whose file system kept no modes (WorkspaceWriteOutcome::modeNotKept):
// "the file system of <path> keeps no file modes (<why>), so the workspace
// was written without its owner-only mode". Empty when the mode was kept.
QString modeNotKept(const QString &path, const WorkspaceWriteOutcome &outcome);
// `damaged text in task "Title" was read with U+FFFD (\uFFFD) in its place`.
QString damagedTextWarning(const DamagedTextPlace &place, Language language = Language::english);
// How long the lock, or a file another program was writing, was waited
// for, in seconds as both languages write them: "2", "2.5", "0.25".
QString waitedSeconds(const WorkspaceFailure &failure);

// Every sentence of the tables, for the test that checks their parts: what
// it is, the English and the Turkish, and the parts ("{step}") the Turkish
// leaves out on purpose.
struct Sentence {
    QString name;
    QStringView english;
    QStringView turkish;
    QStringView turkishLeavesOut;
};
QList<Sentence> sentences();
// `pattern` with every part this unit fills put in as "<name>"; a part it
// does not know stays as written.
QString filledWithPartNames(QStringView pattern);

} // namespace WorkspaceFailureText
