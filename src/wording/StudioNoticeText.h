#pragma once
// What the studio says about its workspace, in a notice that stays up or a
// toast, in English and Turkish: tables with a column for each language,
// beside the failure table (WorkspaceFailureText), so no sentence is written
// twice and the view model only picks what to say.

#include "WorkspaceFailureText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace StudioNoticeText
{

using Language = WorkspaceFailureText::Language;

// The copies earlier sessions left behind, each list named in full: whole
// workspaces kept unsaved (newer than the file, or older: the file changed
// after them, and a move over it would lose that), only the changes made
// while the file could not be read, and unreadable files moved aside.
// Empty when all are.
QString earlierCopies(const QStringList &whole, const QStringList &olderThanFile, const QStringList &changesOnly,
                      const QStringList &aside, Language language = Language::english);

// ---- The workspace file, as the studio tells of it ----------------------

// Why the file at `state` could not be read, as it follows a colon: the
// system's reason, the damaged value by its task and field, the value this
// version does not understand, or where a file that is not JSON first went
// wrong. Empty when nothing more is known.
QString unreadableReason(WorkspaceFileState state, const WorkspaceFailure &failure,
                         const std::optional<DamagedValue> &damaged, Language language = Language::english);
// The notice that stays up while the file cannot be read: its path, the
// reason (when there is one) and what becomes of changes made meanwhile:
// `movedAside`, the next change keeps the file aside and starts it again;
// otherwise it is left as it is and changes go to a recovered-changes copy.
QString unreadableFile(const QString &path, const QString &reason, bool movedAside,
                       Language language = Language::english);
// A read that put U+FFFD in place of damaged text, where, and what is kept.
QString damagedTextRead(const DamagedTextPlace &place, Language language = Language::english);
// What changes an earlier quit kept brought back into the workspace: tasks
// captured, tasks completed, tasks credited focus time, other changes.
QString keptChangesBack(qsizetype captured, qsizetype completed, qsizetype focusCredited, qsizetype otherChanges,
                        Language language = Language::english);
// Kept changes that cannot be put back into this workspace, named.
QString keptChangesLeft(const QStringList &copies, Language language = Language::english);
// A change kept in the copy `copy` because the file could not be read.
QString changeKeptInCopy(const QString &copy, Language language = Language::english);
// An unreadable file moved aside as `name`, once a write went through.
QString unreadableKeptAs(const QString &name, Language language = Language::english);
// The file with damaged text kept as `name` before a write replaced it.
QString damagedKeptAs(const QString &name, Language language = Language::english);
// Another writer's new file found in place of ours: how many of the app's
// tasks went back beside how many of its own.
QString replacedWrittenBack(qsizetype ours, qsizetype theirs, Language language = Language::english);
// A file taken away, written again with the tasks the app holds.
QString missingWrittenAgain(qsizetype tasks, Language language = Language::english);
// A save that failed: why, the unreadable file moved aside as `asideName`
// (when one was), and that the change waits to be saved.
QString saveFailed(const WorkspaceWriteOutcome &outcome, const QString &asideName,
                   Language language = Language::english);
// An undo (or, `redone`, a redo) of the step labelled `label` in the language.
QString stepTakenBack(const QString &label, bool redone, Language language = Language::english);

// ---- Backups and exports ----------------------------------------------------

// A chosen file that is no backup.
QString backupUnreadable(Language language = Language::english);
// An import refused before anything was kept (the write's refusal).
QString backupRefused(const WorkspaceWriteOutcome &outcome, Language language = Language::english);
// An import refused because the workspace could not be kept first (errno).
QString backupNotKeptFirst(int error, Language language = Language::english);
// An import that went through; `keptName` is the copy of what it replaced,
// empty when there was nothing to keep.
QString backupImported(qsizetype tasks, qsizetype projects, const QString &keptName,
                       Language language = Language::english);
// An export the file system refused (errno).
QString exportFailed(const QString &path, int error, Language language = Language::english);

// ---- Start --------------------------------------------------------------

// What a list says in place of its empty text until the first read of the
// workspace came back (a slow or network disk can take seconds).
QString readingWorkspace(Language language = Language::english);

// ---- Focus sessions and projects ------------------------------------------

// A built-in session that ended, `minutes` credited to its task.
QString focusSessionCredited(qint64 minutes, Language language = Language::english);
// Focus asked for with no open, unblocked task to take.
QString noTaskToFocus(Language language = Language::english);
// The built-in timer started for the task shown as `title`.
QString builtInTimerStarted(const QString &title, qint64 minutes, Language language = Language::english);
// The task shown as `title` handed to PelkFocus, which runs it now.
QString startedInFocusApp(const QString &title, qint64 minutes, Language language = Language::english);
// PelkFocus asked for where it is not installed.
QString focusAppMissing(Language language = Language::english);
// A project made under the name `name`.
QString projectCreated(const QString &name, Language language = Language::english);
// The template called `title` (in the language) applied, adding `tasks`.
QString templateApplied(const QString &title, qsizetype tasks, Language language = Language::english);
// Project rules not synced: PelkFocus's settings could not be read, or
// (`written`) could not be written.
QString projectRulesNotSynced(bool written, Language language = Language::english);
// `rules` project rules synced into PelkFocus's settings.
QString projectRulesSynced(qsizetype rules, Language language = Language::english);

// ---- Tasks and days ----------------------------------------------------------

// A task captured as `title`, with its priority's short code and estimate.
QString taskAdded(const QString &title, const QString &priority, qint64 minutes, Language language = Language::english);
// The task shown as `title` completed; its next occurrence scheduled (the
// rule's label in the language), or `unblocked` tasks waiting on it freed.
QString taskCompleted(const QString &title, Language language = Language::english);
QString taskCompletedNextScheduled(const QString &title, const QString &ruleLabel,
                                   Language language = Language::english);
QString taskCompletedUnblocked(const QString &title, qsizetype unblocked, Language language = Language::english);
// A prerequisite that would close a loop of tasks waiting on each other.
QString dependencyWouldLoop(Language language = Language::english);
// Overdue tasks moved to today; unfinished ones rolled over to tomorrow.
QString overdueRescheduled(qsizetype tasks, Language language = Language::english);
QString rolledOverToTomorrow(qsizetype tasks, Language language = Language::english);
// The day `day` auto-timeboxed into `blocks` focus blocks, or with nothing
// left to place; one task (shown as `title`) placed at `range`; the day's
// blocks cleared.
QString autoScheduled(qsizetype blocks, Language language = Language::english);
QString nothingToTimebox(const QString &day, Language language = Language::english);
QString taskScheduled(const QString &title, const QString &range, Language language = Language::english);
QString blocksCleared(const QString &day, Language language = Language::english);

// ---- Exports, copies and settings -----------------------------------------------

QString markdownExported(Language language = Language::english);
QString csvExported(Language language = Language::english);
QString backupSaved(Language language = Language::english);
QString reportCopied(Language language = Language::english);
QString standupCopied(Language language = Language::english);
// Launch at login asked for where its autostart entry cannot be written.
QString launchAtLoginNotWritten(Language language = Language::english);

// ---- The app's shell ------------------------------------------------------

// Asked at quit while the built-in focus timer runs: keep it running in the
// system tray (`systemTray`) or in the mini window, or stop and quit.
QString quitWhileTimerRuns(bool systemTray, Language language = Language::english);
// The studio closed while the built-in focus timer runs on in the tray.
QString timerGoesOnInTray(Language language = Language::english);
// PelkFocus's timer docked inside the studio at its own asking.
QString focusDockedInStudio(Language language = Language::english);
// A task PelkFocus completed, read back into the workspace.
QString taskCompletedInFocusApp(Language language = Language::english);

// Every sentence of the table above, for the test that checks their parts:
// what it is, the English and the Turkish. Parts are numbered ("{1}"), and
// both languages name the same ones.
struct Sentence {
    QString name;
    QStringView english;
    QStringView turkish;
};
QList<Sentence> sentences();
// `pattern` with each numbered part put in as "<n>"; a number it is not
// given stays as written.
QString filledWithPartNumbers(QStringView pattern, int parts);

} // namespace StudioNoticeText
