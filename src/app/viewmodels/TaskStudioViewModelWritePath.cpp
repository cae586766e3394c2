// The one path every workspace change takes, undo and redo, the toast and
// the save at quit.

#include "TaskStudioViewModel.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "foundation/PelkAppLogger.h"
#include "services/FocusStorageService.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "support/TurkishFailureText.h"
#include "support/WorkspaceFileWatch.h"

#include "util/AtomicFile.h"
#include "util/SystemErrorText.h"
#include "util/UserDataFolder.h"
#include "WorkspaceFailureText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One list of records after another process wrote while our changes waited:
// theirs, with what we added, changed or removed since the file last held
// `base` on top. A record they removed that we did not touch stays removed;
// one we changed stays. Records we put ahead of every older one stay ahead.
template <typename Record>
QList<Record> mergeRecords(const QList<Record> &base, const QList<Record> &mine, const QList<Record> &theirs)
{
    QHash<QUuid, qsizetype> inBase;
    QHash<QUuid, qsizetype> inMine;
    for (qsizetype i = 0; i < base.size(); ++i)
        inBase.insert(base[i].id, i);
    for (qsizetype i = 0; i < mine.size(); ++i)
        inMine.insert(mine[i].id, i);
    const auto ours = [&](const Record &r) {
        const auto b = inBase.constFind(r.id);
        return b == inBase.cend() || !(base[*b] == r);
    };
    QList<Record> merged;
    merged.reserve(std::max(mine.size(), theirs.size()));
    QSet<QUuid> placed;
    qsizetype lead = 0;
    while (lead < mine.size() && !inBase.contains(mine[lead].id))
        ++lead;
    QSet<QUuid> inTheirs;
    for (const Record &t : theirs)
        inTheirs.insert(t.id);
    for (qsizetype i = 0; i < lead; ++i)
        if (!inTheirs.contains(mine[i].id) && !placed.contains(mine[i].id)) {
            merged.append(mine[i]);
            placed.insert(mine[i].id);
        }
    for (const Record &t : theirs) {
        if (placed.contains(t.id))
            continue;
        const auto m = inMine.constFind(t.id);
        if (m == inMine.cend()) {
            if (!inBase.contains(t.id))
                merged.append(t); // theirs alone
            // else: we removed it
        } else {
            merged.append(ours(mine[*m]) ? mine[*m] : t);
        }
        placed.insert(t.id);
    }
    for (const Record &r : mine)
        if (!placed.contains(r.id) && ours(r)) {
            merged.append(r);
            placed.insert(r.id);
        }
    return merged;
}

TaskWorkspaceSnapshot mergeWorkspaces(const TaskWorkspaceSnapshot &base, const TaskWorkspaceSnapshot &mine,
                                      TaskWorkspaceSnapshot theirs)
{
    theirs.projects = mergeRecords(base.projects, mine.projects, theirs.projects);
    theirs.tasks = mergeRecords(base.tasks, mine.tasks, theirs.tasks);
    theirs.timeBlocks = mergeRecords(base.timeBlocks, mine.timeBlocks, theirs.timeBlocks);
    if (!(mine.settings == base.settings))
        theirs.settings = mine.settings;
    return theirs;
}

} // namespace

bool TaskStudioViewModel::isNewStart(const TaskWorkspaceSnapshot &found) const
{
    QSet<QUuid> known;
    for (const PelkTaskItem &t : m_persistedWorkspace.tasks)
        known.insert(t.id);
    for (const TaskProject &p : m_persistedWorkspace.projects)
        known.insert(p.id);
    for (const TimeBlockSlot &b : m_persistedWorkspace.timeBlocks)
        known.insert(b.id);
    const auto sharesOne = [&known](const auto &records) {
        return std::any_of(records.cbegin(), records.cend(), [&known](const auto &r) { return known.contains(r.id); });
    };
    return !known.isEmpty() && !sharesOne(found.tasks) && !sharesOne(found.projects) && !sharesOne(found.timeBlocks);
}

void TaskStudioViewModel::rebaseOnto(TaskWorkspaceSnapshot &read, WorkspaceFileState state)
{
    // Should this turn's write fail, what it read is what the file holds:
    // only what we hold beyond that is ours to put on top later.
    m_turnFoundMissing = false;
    m_turnFoundReplaced.reset();
    noteFileTakenAway();
    switch (state) {
    case WorkspaceFileState::readable:
        m_turnBase = read;
        m_fileTakenAway = false;
        if (m_heldFromFile && isNewStart(read)) {
            // Another writer started a new file in place of ours (deleted
            // first, or put over it whole; seen going or not): it knows
            // nothing of what we hold, so all of it is ours to put beside
            // what it holds. (A file that holds records of ours is our file
            // replaced whole, as a sync tool does: the merge below keeps
            // what it changed and removed.)
            QSet<QUuid> theirs;
            for (const PelkTaskItem &t : std::as_const(read.tasks))
                theirs.insert(t.id);
            qsizetype putBack = 0;
            for (const PelkTaskItem &t : std::as_const(m_workspace.tasks))
                putBack += theirs.contains(t.id) ? 0 : 1;
            const qsizetype theirCount = read.tasks.size();
            read = mergeWorkspaces(TaskWorkspaceSnapshot::empty(QDateTime()), m_workspace, std::move(read));
            if (putBack > 0)
                m_turnFoundReplaced = std::make_pair(putBack, theirCount);
            return;
        }
        if (m_unsaved)
            read = mergeWorkspaces(m_persistedWorkspace, m_workspace, std::move(read));
        return;
    case WorkspaceFileState::missing:
        // A file taken away after we read or wrote it (deleted, renamed, a
        // sync tool replacing it) is no reason to start over: what we hold
        // is all there is, and all of it is ours to write back. Should the
        // write fail, the file as we last knew it stays the base and the
        // file stays taken away: a copy of it put back later (a sync tool
        // that deletes before it writes) is merged against what it held,
        // and a new file another writer started is told apart from it.
        m_turnBase.reset();
        m_turnFoundMissing = m_heldFromFile;
        m_fileTakenAway = m_heldFromFile;
        if (m_unsaved || m_heldFromFile)
            read = m_workspace;
        return;
    case WorkspaceFileState::notJson:
        // Moved aside before the write: nothing of the file stays. Should
        // the write fail before that (another writer's lock), the file is
        // as unknown as before: it may be that writer's, not yet whole.
        m_turnBase.reset();
        m_fileTakenAway = false;
        read = m_workspace;
        return;
    case WorkspaceFileState::notUnderstood:
    case WorkspaceFileState::cannotOpen:
        // The file gives nothing to start from: what we hold is the workspace.
        m_turnBase.reset();
        read = m_workspace;
        return;
    }
}

bool TaskStudioViewModel::mutateWorkspace(const std::optional<QString> &undoLabelEN,
                                          const std::optional<QString> &undoLabelTR,
                                          const std::function<void(TaskWorkspaceSnapshot &)> &change)
{
    const bool undoable = undoLabelEN && undoLabelTR;
    // The step is what the change did to the workspace as the turn found it:
    // undoing it later touches those records only.
    std::optional<TaskWorkspaceSnapshot> before;
    TaskWorkspaceSnapshot written = m_environment.store->mutateWorkspace(false, true, [&](TaskWorkspaceSnapshot &w) {
        if (undoable)
            before = w;
        change(w);
    });
    if (before) {
        m_undoHistory.recordMutation(*before, written, *undoLabelEN, *undoLabelTR);
        setCanUndoRedo();
    }
    return adoptWrittenWorkspace(std::move(written));
}

bool TaskStudioViewModel::adoptWrittenWorkspace(TaskWorkspaceSnapshot written)
{
    setWorkspace(std::move(written));
    const bool clean = reportWriteOutcome();
    recomputeMetrics();
    publishTaskTelemetry();
    return clean;
}

bool TaskStudioViewModel::reportWriteOutcome(bool quietFailure)
{
    const WorkspaceWriteOutcome outcome = m_environment.store->lastWriteOutcome();
    const QString refusal = WorkspaceFailureText::refusal(outcome);
    const bool foundMissing = std::exchange(m_turnFoundMissing, false);
    const std::optional<std::pair<qsizetype, qsizetype>> foundReplaced = std::exchange(m_turnFoundReplaced, std::nullopt);
    // Our own move of an unreadable file aside is no file taken away.
    if (outcome.keptUnreadableFile && m_fileWatch)
        m_fileWatch->discardQueued();
    // A copy moved aside by a write that then failed is named again once a
    // write goes through: until then nothing at the file's place says so.
    if (outcome.keptUnreadableFile)
        m_keptAsideFile = *outcome.keptUnreadableFile;
    if (!outcome.ok) {
        // What the failed turn read is what the file holds now; an
        // unreadable file it moved aside left nothing.
        if (std::optional<TaskWorkspaceSnapshot> base = std::exchange(m_turnBase, std::nullopt))
            m_persistedWorkspace = std::move(*base);
        else if (outcome.keptUnreadableFile)
            m_persistedWorkspace = TaskWorkspaceSnapshot::empty(QDateTime());
        m_lockBusyTries = outcome.lockBusy ? m_lockBusyTries + 1 : 0;
        if (std::exchange(m_writingBack, false) && outcome.lockBusy && m_lockBusyTries <= writeBackLockRetries) {
            // The file went while another writer holds the lock: its
            // replacement under way. Nothing of the user's waits: looked at
            // again once the lock is let go, and what that writer made then
            // is merged like any other change.
            QPointer<TaskStudioViewModel> self(this);
            m_saveRetryTimer->start(std::chrono::milliseconds(lockRetryMilliseconds), true, [self] {
                if (self)
                    self->writeBackHeldWorkspace();
            });
            return false;
        }
        // The change stays in memory and is tried again: on the next change,
        // on the retry timer and at quit. A lock another writer holds is
        // usually let go within moments: tried again soon, and told only
        // when it stays taken.
        m_failedTurnState = m_environment.store->lastReadState();
        const bool first = !m_unsaved;
        setUnsaved(true);
        const bool quietLockRetry = outcome.lockBusy && m_lockBusyTries <= quietLockRetries;
        if (quietLockRetry || !m_saveRetryTimer->isActive()) {
            QPointer<TaskStudioViewModel> self(this);
            m_saveRetryTimer->start(std::chrono::milliseconds(quietLockRetry ? lockRetryMilliseconds : saveRetryMilliseconds),
                                    true, [self] {
                                        if (self)
                                            self->saveUnsavedChanges(true);
                                    });
        }
        if (quietLockRetry) {
            if (first)
                m_logger->info(QStringLiteral("The workspace is locked by another writer; saving again shortly: ") + refusal,
                               QStringLiteral("store"));
            return false;
        }
        // Said once, when the quiet retries are over.
        if (outcome.lockBusy && m_lockBusyTries == quietLockRetries + 1)
            quietFailure = false;
        const QString aside = outcome.keptUnreadableFile ? QFileInfo(*outcome.keptUnreadableFile).fileName() : QString();
        // A file this version cannot read is never written: what the app
        // holds goes to its own copy at once, and the user is told it is
        // there, not that the file will take it.
        // (A folder that cannot be reached holds no file to keep apart from.)
        // A file that could be read before and cannot be opened right now
        // (too many open files, a stale network handle) is tried again as
        // any failed save is; one the app could never read (its notice is
        // up) never took the app's changes.
        const bool fileUnread = m_failedTurnState
                                && (*m_failedTurnState == WorkspaceFileState::notUnderstood
                                    || (*m_failedTurnState == WorkspaceFileState::cannotOpen && !m_unreadableNoticeEN.isEmpty()))
                                && QFileInfo::exists(m_environment.store->workspacePath());
        if (fileUnread && aside.isEmpty()) {
            if (m_recoveryCopyRevision == m_workspaceRevision)
                return false;
            if (first)
                m_logger->error(QStringLiteral("Could not save the workspace: ") + refusal, QStringLiteral("store"));
            if (keepRecoveryCopy(false)) {
                const QString copy = m_recoveryFilePath;
                showToast(text(QStringLiteral("The workspace file could not be read, so the change was kept in ") + copy
                                   + QStringLiteral(", not in the file, which is left as it is."),
                               QStringLiteral("Çalışma alanı dosyası okunamadığı için değişiklik dosyaya değil, ") + copy
                                   + QStringLiteral(" kopyasına kaydedildi; dosyaya dokunulmadı.")),
                          true);
                return false;
            }
        }
        if (first || !quietFailure || outcome.keptUnreadableFile)
            m_logger->error(QStringLiteral("Could not save the workspace: ") + refusal
                                + (aside.isEmpty() ? QString()
                                                   : QStringLiteral("; the unreadable workspace was kept as ")
                                                         + *outcome.keptUnreadableFile),
                            QStringLiteral("store"));
        if (!quietFailure || outcome.keptUnreadableFile) {
            const QString keptEN = aside.isEmpty() ? QString() : QStringLiteral(". Unreadable workspace kept as ") + aside;
            const QString keptTR =
                aside.isEmpty() ? QString() : QStringLiteral(". Okunamayan çalışma alanı ") + aside + QStringLiteral(" olarak saklandı");
            showToast(text(QStringLiteral("Could not save the workspace: ") + refusal + keptEN
                               + QStringLiteral(". The change is kept unsaved and saved as soon as the file can be written."),
                           QStringLiteral("Çalışma alanı kaydedilemedi: ")
                               + TurkishFailureText::refusal(outcome) + keptTR
                               + QStringLiteral(". Değişiklik kaydedilmemiş olarak tutuluyor ve dosya yazılabildiğinde kaydedilecek.")),
                      true);
        }
        return false;
    }
    m_turnBase.reset();
    setUnreadableNotice({}, {});
    m_writingBack = false;
    // What was noted taken away before this turn read is back at its place.
    m_fileTakenAway = false;
    if (m_unsaved)
        m_logger->info(QStringLiteral("Unsaved workspace changes were saved"), QStringLiteral("store"));
    m_persistedWorkspace = m_workspace;
    m_holdShutdownSave = false;
    m_heldFromFile = true;
    m_lockBusyTries = 0;
    m_failedTurnState.reset();
    setUnsaved(false);
    m_saveRetryTimer->stop();
    // The folder may have been made anew by this write.
    if (m_fileWatch)
        m_fileWatch->rearm();
    if (!m_keptAsideFile.isEmpty()) {
        const QString path = std::exchange(m_keptAsideFile, QString());
        const QString name = QFileInfo(path).fileName();
        m_logger->warn(QStringLiteral("Unreadable workspace kept as ") + path, QStringLiteral("store"));
        showToast(text(QStringLiteral("Unreadable workspace kept as ") + name + u'.',
                       QStringLiteral("Okunamayan çalışma alanı ") + name + QStringLiteral(" olarak saklandı.")),
                  false);
        return false;
    }
    if (outcome.keptDamagedFile) {
        const QString name = QFileInfo(*outcome.keptDamagedFile).fileName();
        m_logger->warn(QStringLiteral("The workspace file with damaged text was kept as ") + *outcome.keptDamagedFile,
                       QStringLiteral("store"));
        showToast(text(QStringLiteral("The workspace file with damaged text was kept as ") + name + u'.',
                       QStringLiteral("Bozuk metin içeren çalışma alanı dosyası ") + name + QStringLiteral(" olarak saklandı.")),
                  false);
        return false;
    }
    if (foundReplaced) {
        const QString path = m_environment.store->workspacePath();
        const QString ours = QString::number(foundReplaced->first);
        const QString theirs = QString::number(foundReplaced->second);
        m_logger->warn(QStringLiteral("The workspace file was replaced by a new one while the app ran; the ") + ours
                           + QStringLiteral(" tasks the app held were written back beside its ") + theirs
                           + QStringLiteral(": ") + path,
                       QStringLiteral("store"));
        showToast(text(QStringLiteral("The workspace file was replaced by a new one; the ") + ours
                           + QStringLiteral(" tasks the app held were written back beside its ") + theirs + u'.',
                       QStringLiteral("Çalışma alanı dosyasının yerine yenisi yazılmış; uygulamadaki ") + ours
                           + QStringLiteral(" görev, yeni dosyanın ") + theirs + QStringLiteral(" görevinin yanına geri yazıldı.")),
                  false);
        return false;
    }
    if (foundMissing) {
        const QString path = m_environment.store->workspacePath();
        m_logger->warn(QStringLiteral("The workspace file was missing; it was written again from what the app holds: ") + path,
                       QStringLiteral("store"));
        showToast(text(QStringLiteral("The workspace file was missing; it was written again with the ")
                           + QString::number(m_workspace.tasks.size()) + QStringLiteral(" tasks the app holds."),
                       QStringLiteral("Çalışma alanı dosyası bulunamadı; uygulamadaki ")
                           + QString::number(m_workspace.tasks.size()) + QStringLiteral(" görevle yeniden yazıldı.")),
                  false);
        return false;
    }
    return true;
}

bool TaskStudioViewModel::saveUnsavedChanges(bool quietFailure)
{
    if (!m_unsaved)
        return true;
    return writeHeldWorkspace(quietFailure);
}

void TaskStudioViewModel::writeBackHeldWorkspace()
{
    // Changes of the user's waiting go the way every unsaved change goes.
    if (m_unsaved) {
        saveUnsavedChanges(false);
        return;
    }
    m_writingBack = true;
    writeHeldWorkspace(false);
}

bool TaskStudioViewModel::writeHeldWorkspace(bool quietFailure)
{
    // An empty change: the rebase puts what we hold on top of the file.
    TaskWorkspaceSnapshot written = m_environment.store->mutateWorkspace(false, true, [](TaskWorkspaceSnapshot &) {});
    const bool ok = m_environment.store->lastWriteOutcome().ok;
    // Even unwritten, what the turn made is what we hold: another writer's
    // changes it read stay theirs, as the base of the next try says.
    if (ok || !(written == m_workspace))
        setWorkspace(std::move(written));
    reportWriteOutcome(quietFailure);
    recomputeMetrics();
    publishTaskTelemetry();
    return ok;
}

void TaskStudioViewModel::setCanUndoRedo()
{
    const bool canUndo = m_undoHistory.canUndo();
    const bool canRedo = m_undoHistory.canRedo();
    if (canUndo != m_canUndo) {
        m_canUndo = canUndo;
        Q_EMIT canUndoChanged();
    }
    if (canRedo != m_canRedo) {
        m_canRedo = canRedo;
        Q_EMIT canRedoChanged();
    }
}

void TaskStudioViewModel::undo()
{
    if (m_undoHistory.canUndo())
        restoreHistoryEntry(false);
}

void TaskStudioViewModel::redo()
{
    if (m_undoHistory.canRedo())
        restoreHistoryEntry(true);
}

void TaskStudioViewModel::restoreHistoryEntry(bool forward)
{
    // Taken in the store's turn, on the workspace as the file holds it now
    // (with our unsaved changes on top): the step puts back only its own
    // records, and whatever other writers did since stays.
    std::optional<WorkspaceHistoryEntry> entry;
    TaskWorkspaceSnapshot written = m_environment.store->mutateWorkspace(false, true, [&](TaskWorkspaceSnapshot &w) {
        entry = forward ? m_undoHistory.redo(w) : m_undoHistory.undo(w);
        if (entry)
            w = entry->snapshot;
    });
    if (!entry) {
        // Nothing to take: the turn wrote the file as it found it.
        reportWriteOutcome(true);
        return;
    }
    setCanUndoRedo();
    if (!adoptWrittenWorkspace(std::move(written)))
        return;
    showToast(forward ? text(QStringLiteral("Redid: ") + entry->labelEN, QStringLiteral("Yinelendi: ") + entry->labelTR)
                      : text(QStringLiteral("Undid: ") + entry->labelEN, QStringLiteral("Geri alındı: ") + entry->labelTR),
              false);
}

// ---- Toast ----------------------------------------------------------------

void TaskStudioViewModel::showToast(const QString &message, bool isError)
{
    setToastMessage(message);
    setToastIsError(isError);
    // Restarting the one timer cancels the older toast's clearing.
    QPointer<TaskStudioViewModel> self(this);
    m_toastTimer->start(std::chrono::milliseconds(toastMilliseconds), false, [self] {
        if (self)
            self->setToastMessage(std::nullopt);
    });
}

void TaskStudioViewModel::setToastMessage(std::optional<QString> message)
{
    if (message == m_toastMessage)
        return;
    m_toastMessage = std::move(message);
    Q_EMIT toastMessageChanged();
}

void TaskStudioViewModel::setToastIsError(bool value)
{
    if (value == m_toastIsError)
        return;
    m_toastIsError = value;
    Q_EMIT toastIsErrorChanged();
}

// ---- Quit -------------------------------------------------------------------

void TaskStudioViewModel::prepareForShutdown()
{
    m_focusBridge->stopStandaloneTimer();
    if (m_focusBridge->isStandaloneAmbientPlaying()) // playing: the toggle stops it
        m_focusBridge->toggleStandaloneAmbient(m_workspace.settings.standaloneAmbientProfile,
                                               m_workspace.settings.standaloneAmbientVolume);
    m_toastTimer->stop();
    m_midnightTimer->stop();

    // Only changes the file lacks are written (a view may have put one in
    // memory through setWorkspace): a quit never puts what it holds over a
    // file it could not read. What cannot be written is kept. A file taken
    // away since it was read or written lacks everything.
    noteFileTakenAway();
    // Only a read tells whether the file at the place is still ours or
    // another writer's new start: a watch sees no file put over ours, and
    // there may be no watch at all. The file as we last wrote it is known
    // by its digest, without decoding it.
    if (m_heldFromFile && !m_unsaved && !m_fileTakenAway) {
        const TaskWorkspaceSnapshot found = m_environment.store->loadWorkspace(false);
        m_fileTakenAway = m_environment.store->lastReadState() == WorkspaceFileState::readable && isNewStart(found);
    }
    if (m_heldFromFile && (m_fileTakenAway || !m_environment.store->hasPersistedWorkspace()))
        setUnsaved(true);
    if (!m_unsaved && !m_holdShutdownSave && !(m_workspace == m_persistedWorkspace))
        setUnsaved(true);
    if (m_unsaved) {
        // Quitting, the app may wait a moment for another writer's lock, but
        // no more: a logout ends it soon after asking.
        m_environment.store->setLockTimeout(std::chrono::milliseconds(shutdownLockWaitMilliseconds));
        const bool saved = saveUnsavedChanges(true);
        m_environment.store->setLockTimeout(std::chrono::milliseconds(0));
        if (!saved && !keepRecoveryCopy())
            m_shutdownLostChanges = true;
    }
    m_saveRetryTimer->stop();
    // Focus sessions finished while the history could not be read get a
    // last try; what still cannot be written is said, not dropped quietly.
    FocusStorageService &focus = *m_environment.focusStorage;
    if (const qsizetype waiting = focus.pendingSessionCount(); waiting > 0 && !focus.writePendingSessions()) {
        const QString line = QString::number(waiting) + QStringLiteral(" finished focus session(s) could not be written to ")
                             + focus.baseDirectory() + QStringLiteral("/completed-sessions.json: ")
                             + (focus.lastHistoryError() ? SystemErrorText::english(focus.lastHistoryError())
                                                         : focus.lastHistoryProblem());
        m_logger->error(line, QStringLiteral("focus"));
        std::fprintf(stderr, "PelkTask: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    m_environment.telemetryBus->clearStatus(PelkSuiteApp::pelkTask);
    m_environment.telemetryBus->clearLiveTile(PelkSuiteApp::pelkTask);
}

// ---- Recovery copies ----------------------------------------------------

namespace {

const QString kRecoveredInfix = QStringLiteral(".recovered-");
// What a copy holds when the app never held the file's own content.
const QString kChangesOnlyTag = QStringLiteral("changes-");

// A folder of the user's own under a shared parent such as /var/tmp, where
// anyone may have made the name first: taken only when it is a real folder
// (a link is not followed), the user's, and owner-only. The shared parent's
// sticky bit keeps others from swapping it once checked.
bool isOwnPrivateFolder(const QByteArray &native)
{
    struct stat st;
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 07777) == 0700;
}

bool ownPrivateFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isOwnPrivateFolder(native);
}

// Beside the workspace first; the app's own folder when that one refuses;
// then, as both lie on the same file system, which may be full, folders
// on another one.
QStringList recoveryFolders(const QString &workspacePath)
{
    return QStringList{QFileInfo(workspacePath).absolutePath(), UserDataFolder::path() + QStringLiteral("/QuespoOn/PelkTask")}
        + TaskStudioViewModel::fallbackRecoveryFolders();
}

// Every folder a copy may have been left in, by this version or an earlier
// one (which used the temporary folder).
QStringList foldersHoldingCopies(const QString &workspacePath)
{
    QStringList folders = recoveryFolders(workspacePath);
    const QString temporary = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/PelkTask-") + QString::number(::getuid());
    if (!folders.contains(temporary))
        folders.append(temporary);
    return folders;
}

} // namespace

QStringList TaskStudioViewModel::fallbackRecoveryFolders()
{
    QString persistent = qEnvironmentVariable("PELKTASK_PERSISTENT_TMPDIR");
    if (persistent.isEmpty() || !QDir::isAbsolutePath(persistent))
        persistent = QStringLiteral("/var/tmp");
    QStringList folders{QDir::cleanPath(persistent) + QStringLiteral("/PelkTask-") + QString::number(::getuid())};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        folders.append(QDir::cleanPath(runtime) + QStringLiteral("/PelkTask"));
    return folders;
}

bool TaskStudioViewModel::keepRecoveryCopy(bool atQuit)
{
    QByteArray bytes;
    try {
        bytes = m_workspace.encode();
    } catch (const Json::EncodeError &e) {
        const QString line = QStringLiteral("Could not keep the unsaved workspace: ") + QString::fromUtf8(e.what());
        m_logger->error(line, QStringLiteral("store"));
        std::fprintf(stderr, "PelkTask: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        return false;
    }
    // What the app holds came from no file: the start found one it could
    // not read, and no write went through since. It is then only what was
    // done since the start, and the file may well hold more.
    const bool changesOnly = !m_heldFromFile && m_startState != WorkspaceFileState::missing
                             && m_startState != WorkspaceFileState::readable;
    // The file at its place now is one this version could not read: it may
    // hold more than any copy of what the app holds.
    const bool fileUnread = m_failedTurnState
                            && (*m_failedTurnState == WorkspaceFileState::notUnderstood
                                || *m_failedTurnState == WorkspaceFileState::cannotOpen);
    const QString fileName = SharedProductivityStore::workspaceFileName + kRecoveredInfix
                             + (changesOnly ? kChangesOnlyTag : QString())
                             + now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString changesOnlyLine = QStringLiteral("The workspace could not be saved; only the changes made since the app "
                                                   "started were kept, in %1. The workspace file could not be read and was "
                                                   "left as it is: it holds more than this copy, so never move the copy over it");
    const QStringList fallbacks = fallbackRecoveryFolders();
    // A copy this session already keeps is brought up to date in its place;
    // otherwise each folder is tried in turn, and made only when its turn
    // comes.
    QString error;
    const auto keepIn = [&](const QString &path) {
        const QString folder = QFileInfo(path).absolutePath();
        // The workspace holds private data: owner-only, like the file itself.
        if (!AtomicFile::write(path, bytes, 0600, &error))
            return false;
        const bool again = path == m_recoveryFilePath;
        m_recoveryFilePath = path;
        m_recoveryCopyRevision = m_workspaceRevision;
        if (atQuit) {
            // Kept: a second call at the same quit writes no second copy.
            setUnsaved(false);
            m_holdShutdownSave = true;
        }
        if (again && !atQuit)
            return true;
        QString line = changesOnly ? changesOnlyLine.arg(path)
                                   : QStringLiteral("The workspace could not be saved; the unsaved workspace was kept in ") + path;
        if (!changesOnly && fileUnread)
            line += QStringLiteral(". The workspace file could not be read and was left as it is: it may hold more "
                                   "than this copy, so never move the copy over it");
        if (folder == fallbacks.value(1))
            line += QStringLiteral(". This folder is emptied at logout: move the copy somewhere safe now");
        else if (folder == fallbacks.value(0))
            line += QStringLiteral(". This folder is cleared of old files after some days: move the copy somewhere safe");
        m_logger->error(line, QStringLiteral("store"));
        std::fprintf(stderr, "PelkTask: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        return true;
    };
    if (!m_recoveryFilePath.isEmpty() && QFileInfo::exists(m_recoveryFilePath) && keepIn(m_recoveryFilePath))
        return true;
    for (const QString &folder : recoveryFolders(m_environment.store->workspacePath())) {
        const bool fallback = fallbacks.contains(folder);
        if (fallback ? !ownPrivateFolder(folder) : !QDir().mkpath(folder))
            continue;
        QString path = folder + u'/' + fileName;
        for (int i = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++i)
            path = folder + u'/' + fileName + u'-' + QString::number(i);
        if (keepIn(path))
            return true;
    }
    const QString line = QStringLiteral("The workspace could not be saved, and no recovery copy could be written: ") + error;
    m_logger->error(line, QStringLiteral("store"));
    std::fprintf(stderr, "PelkTask: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    return false;
}

void TaskStudioViewModel::noteEarlierRecoveryCopies()
{
    QStringList whole;
    QStringList changesOnly;
    const QString prefix = SharedProductivityStore::workspaceFileName + kRecoveredInfix;
    const QString workspacePath = m_environment.store->workspacePath();
    const QStringList owned = QStringList{QFileInfo(workspacePath).absolutePath(),
                                          UserDataFolder::path() + QStringLiteral("/QuespoOn/PelkTask")};
    for (const QString &folder : foldersHoldingCopies(workspacePath)) {
        // A shared folder's copies are named only from a folder of the
        // user's own: anyone could have left files under that name.
        if (!owned.contains(folder) && !isOwnPrivateFolder(QFile::encodeName(folder)))
            continue;
        const QDir dir(folder);
        const QStringList names = dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            // This session's own copy is no earlier session's.
            if (path == m_recoveryFilePath)
                continue;
            (name.startsWith(prefix + kChangesOnlyTag) ? changesOnly : whole).append(path);
        }
    }
    QString en;
    QString tr;
    if (!whole.isEmpty()) {
        const QString names = whole.join(QStringLiteral(", "));
        en = QStringLiteral("Unsaved changes of an earlier session are kept in ") + names
             + QStringLiteral(". To go back to such a copy, quit the app and move it over workspace.json; once you no "
                              "longer need it, delete it and this notice goes.");
        tr = QStringLiteral("Önceki oturumun kaydedilmemiş değişiklikleri şurada saklanıyor: ") + names
             + QStringLiteral(". Bu kopyaya dönmek için uygulamadan çıkıp kopyayı workspace.json'un üzerine taşıyın; "
                              "artık gerekmediğinde silin, bu uyarı da kalkar.");
    }
    if (!changesOnly.isEmpty()) {
        // Never an invitation to put it in the file's place: the file it
        // could not read holds more.
        const QString names = changesOnly.join(QStringLiteral(", "));
        en += (en.isEmpty() ? QString() : QStringLiteral(" "))
              + QStringLiteral("Only the changes made in an earlier session, not the whole workspace, are kept in ") + names
              + QStringLiteral("; never move it over workspace.json, which holds more: add what you need from it again, "
                               "then delete it and this notice goes.");
        tr += (tr.isEmpty() ? QString() : QStringLiteral(" "))
              + QStringLiteral("Önceki bir oturumda yapılan değişiklikler (yalnızca onlar, çalışma alanının tamamı değil) "
                               "şurada saklanıyor: ")
              + names
              + QStringLiteral("; bu dosyayı asla workspace.json'un üzerine taşımayın, o daha fazlasını içeriyor: "
                               "gerekenleri ondan yeniden ekleyin, sonra silin, bu uyarı da kalkar.");
    }
    // Files moved aside because they could not be read (by this app, the
    // CLI or the sibling) hold what was in the workspace then.
    if (const QStringList aside = m_environment.store->unreadableCopies(); !aside.isEmpty()) {
        const QString names = aside.join(QStringLiteral(", "));
        const bool one = aside.size() == 1;
        en += (en.isEmpty() ? QString() : QStringLiteral(" "))
              + (one ? QStringLiteral("A workspace file that could not be read was set aside, untouched, as ")
                     : QStringLiteral("Workspace files that could not be read were set aside, untouched, as "))
              + names
              + QStringLiteral(". It may hold tasks the workspace does not: open it in a text editor, add back what "
                               "you need, then delete it and this notice goes.");
        tr += (tr.isEmpty() ? QString() : QStringLiteral(" "))
              + (one ? QStringLiteral("Okunamayan bir çalışma alanı dosyası olduğu gibi kenara konuldu: ")
                     : QStringLiteral("Okunamayan çalışma alanı dosyaları olduğu gibi kenara konuldu: "))
              + names
              + QStringLiteral(". Çalışma alanında olmayan görevler içerebilir: bir metin düzenleyicide açın, "
                               "gerekenleri yeniden ekleyin, sonra silin, bu uyarı da kalkar.");
    }
    const bool changed = en != m_recoveryNoticeEN;
    m_recoveryNoticeEN = en;
    m_recoveryNoticeTR = tr;
    if (!changed)
        return;
    Q_EMIT storeNoticeChanged();
    if (en.isEmpty())
        return;
    // Said where it is seen whatever the disk allows: the log may be on the
    // very disk that filled up.
    m_logger->warn(en, QStringLiteral("store"));
    std::fprintf(stderr, "PelkTask: %s\n", en.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TaskStudioViewModel::setUnreadableNotice(const QString &en, const QString &tr)
{
    if (en == m_unreadableNoticeEN && tr == m_unreadableNoticeTR)
        return;
    m_unreadableNoticeEN = en;
    m_unreadableNoticeTR = tr;
    Q_EMIT storeNoticeChanged();
}

QString TaskStudioViewModel::storeNotice() const
{
    const QString unreadable = text(m_unreadableNoticeEN, m_unreadableNoticeTR);
    const QString recovery = text(m_recoveryNoticeEN, m_recoveryNoticeTR);
    if (unreadable.isEmpty() || recovery.isEmpty())
        return unreadable + recovery;
    return unreadable + QStringLiteral("\n") + recovery;
}
