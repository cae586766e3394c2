#include "StudioWriteOutcome.h"

#include "StudioNoticeText.h"
#include "WorkspaceFailureText.h"

#include <QFileInfo>

namespace {

using Language = StudioNoticeText::Language;

const QString kFailedLine = QStringLiteral("Could not save the workspace: ");

template <typename Compose>
StudioWriteOutcome::Notice notice(Compose compose, bool isError)
{
    return {compose(Language::english), compose(Language::turkish), isError};
}

} // namespace

StudioWriteOutcome StudioWriteTurns::tell(const Turn &turn)
{
    StudioWriteOutcome outcome;
    outcome.store = turn.store;
    outcome.ok = turn.store.ok;
    const WorkspaceWriteOutcome &store = turn.store;
    // A copy moved aside by a write that then failed is named again once a
    // write goes through: until then nothing at the file's place says so.
    if (store.keptUnreadableFile)
        m_keptAsideFile = *store.keptUnreadableFile;
    if (store.ok)
        return wentThrough(turn, std::move(outcome));

    const QString refusal = WorkspaceFailureText::refusal(store);
    m_lockBusyTries = store.lockBusy ? m_lockBusyTries + 1 : 0;
    if (std::exchange(m_writingBack, false) && store.lockBusy && m_lockBusyTries <= writeBackLockRetries) {
        // The file went while another writer holds the lock: its
        // replacement under way. Nothing of the user's waits: looked at
        // again once the lock is let go, and what that writer made then is
        // merged like any other change.
        outcome.retry = StudioWriteOutcome::Retry::writeBack;
        outcome.retryMilliseconds = lockRetryMilliseconds;
        outcome.retryRestarts = true;
        return outcome;
    }
    // The change stays in memory and is tried again: on the next change, on
    // the retry timer and at quit. A lock another writer holds is usually
    // let go within moments: tried again soon, and told only when it stays
    // taken.
    m_failedTurnState = turn.state;
    const bool first = !std::exchange(m_saveFailing, true);
    outcome.unsaved = true;
    const bool quietLockRetry = store.lockBusy && m_lockBusyTries <= quietLockRetries;
    outcome.retry = StudioWriteOutcome::Retry::save;
    outcome.retryMilliseconds = quietLockRetry ? lockRetryMilliseconds : saveRetryMilliseconds;
    outcome.retryRestarts = quietLockRetry;
    if (quietLockRetry) {
        if (first)
            outcome.now.log.append({PelkLogLevel::info,
                                    QStringLiteral("The workspace is locked by another writer; saving again shortly: ")
                                        + refusal});
        return outcome;
    }
    // Said once, when the quiet retries are over.
    const bool quietFailure = turn.seen.quietFailure && !(store.lockBusy && m_lockBusyTries == quietLockRetries + 1);
    // A file this version cannot read is never written: what the app holds
    // goes to its own copy at once, and the user is told it is there, not
    // that the file will take it. (A folder that cannot be reached holds no
    // file to keep apart from.) A file that could be read before and cannot
    // be opened right now (too many open files, a stale network handle) is
    // tried again as any failed save is; one the app could never read (its
    // notice is up) never took the app's changes.
    const bool fileUnread = (turn.state == WorkspaceFileState::notUnderstood
                             || (turn.state == WorkspaceFileState::cannotOpen && turn.seen.unreadableNoticeUp))
                            && turn.fileThere;
    if (fileUnread && !store.keptUnreadableFile) {
        // One copy a revision: a copy that holds it already says all there
        // is, and no failure is told over it.
        if (turn.seen.copyHoldsHeld)
            return outcome;
        if (first)
            outcome.now.log.append({PelkLogLevel::error, kFailedLine + refusal});
        outcome.keepCopy = true;
        outcome.failure = failedSave(turn, quietFailure, first);
        return outcome;
    }
    outcome.now = failedSave(turn, quietFailure, first);
    return outcome;
}

StudioWriteOutcome StudioWriteTurns::wentThrough(const Turn &turn, StudioWriteOutcome outcome)
{
    const WorkspaceWriteOutcome &store = turn.store;
    QList<StudioWriteOutcome::LogLine> &log = outcome.now.log;
    // Written all the same, without the owner-only mode: said once a run.
    if (const QString modes = WorkspaceFailureText::modeNotKept(turn.workspacePath, store);
        !modes.isEmpty() && !std::exchange(m_loggedModeNotKept, true))
        log.append({PelkLogLevel::warn, modes.front().toUpper() + modes.mid(1)});
    m_writingBack = false;
    if (std::exchange(m_saveFailing, false))
        log.append({PelkLogLevel::info, QStringLiteral("Unsaved workspace changes were saved")});
    m_lockBusyTries = 0;
    m_failedTurnState.reset();
    // Changes made while the turn was away are not in the file yet.
    outcome.unsaved = turn.seen.changedSinceTurn;
    if (!m_keptAsideFile.isEmpty()) {
        const QString path = std::exchange(m_keptAsideFile, QString());
        const QString name = QFileInfo(path).fileName();
        log.append({PelkLogLevel::warn, QStringLiteral("Unreadable workspace kept as ") + path});
        outcome.now.notice = notice([&](Language l) { return StudioNoticeText::unreadableKeptAs(name, l); }, false);
    } else if (store.keptDamagedFile) {
        const QString name = QFileInfo(*store.keptDamagedFile).fileName();
        log.append({PelkLogLevel::warn,
                    QStringLiteral("The workspace file with damaged text was kept as ") + *store.keptDamagedFile});
        outcome.now.notice = notice([&](Language l) { return StudioNoticeText::damagedKeptAs(name, l); }, false);
    } else if (const auto replaced = turn.foundReplaced) {
        log.append({PelkLogLevel::warn,
                    QStringLiteral("The workspace file was replaced by a new one while the app ran; the ")
                        + QString::number(replaced->first)
                        + QStringLiteral(" tasks the app held were written back beside its ")
                        + QString::number(replaced->second) + QStringLiteral(": ") + turn.workspacePath});
        outcome.now.notice = notice(
            [&](Language l) { return StudioNoticeText::replacedWrittenBack(replaced->first, replaced->second, l); },
            false);
    } else if (turn.foundMissing) {
        log.append({PelkLogLevel::warn,
                    QStringLiteral("The workspace file was missing; it was written again from what the app holds: ")
                        + turn.workspacePath});
        outcome.now.notice =
            notice([&](Language l) { return StudioNoticeText::missingWrittenAgain(turn.seen.heldTasks, l); }, false);
    }
    return outcome;
}

StudioWriteOutcome::Telling StudioWriteTurns::failedSave(const Turn &turn, bool quietFailure, bool first)
{
    const WorkspaceWriteOutcome &store = turn.store;
    const QString aside = store.keptUnreadableFile ? QFileInfo(*store.keptUnreadableFile).fileName() : QString();
    StudioWriteOutcome::Telling told;
    if (first || !quietFailure || store.keptUnreadableFile)
        told.log.append({PelkLogLevel::error,
                         kFailedLine + WorkspaceFailureText::refusal(store)
                             + (aside.isEmpty() ? QString()
                                                : QStringLiteral("; the unreadable workspace was kept as ")
                                                      + *store.keptUnreadableFile)});
    if (!quietFailure || store.keptUnreadableFile)
        told.notice = notice([&](Language l) { return StudioNoticeText::saveFailed(store, aside, l); }, true);
    return told;
}
