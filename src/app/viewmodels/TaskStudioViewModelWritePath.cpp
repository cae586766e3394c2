// The one path every workspace change takes, undo and redo, the toast and
// the save at quit.

#include "TaskStudioViewModel.h"

#include "engine/WorkspaceMerge.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "foundation/PelkAppLogger.h"
#include "services/FocusStorageService.h"
#include "services/RecoveryCopyFolders.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "foundation/PelkOrderedWorker.h"

#include "StudioNoticeText.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <memory>
#include <utility>



TaskStudioViewModel::HeldForTurn TaskStudioViewModel::heldForTurn()
{
    return m_file->heldForTurn(m_workspace, m_unsaved);
}

bool TaskStudioViewModel::mutateWorkspace(const std::optional<QString> &undoLabelEN,
                                          const std::optional<QString> &undoLabelTR,
                                          const std::function<void(TaskWorkspaceSnapshot &)> &change)
{
    // Applied to what is held, at once: the write that follows puts it on
    // top of whatever other writers changed meanwhile, record by record.
    TaskWorkspaceSnapshot changed = m_workspace;
    change(changed);
    // The step is what the change did to the workspace as held: undoing it
    // later touches those records only.
    if (undoLabelEN && undoLabelTR) {
        m_undoHistory.recordMutation(m_workspace, changed, *undoLabelEN, *undoLabelTR);
        setCanUndoRedo();
    }
    replaceWorkspace(std::move(changed));
    setUnsaved(true);
    const quint64 told = m_writeToasts;
    sendHeldWorkspace(false);
    recomputeMetrics();
    publishTaskTelemetry();
    return m_writeToasts == told;
}

bool TaskStudioViewModel::sendHeldWorkspace(bool quietFailure)
{
    if (m_file->writeInFlight()) {
        // One turn at a time: the next one takes everything held by then.
        m_file->askWriteAgain(quietFailure);
        return false;
    }
    const HeldForTurn held = heldForTurn();
    const quint64 sentAt = m_workspaceRevision;
    m_file->postTurn(held, [this, held, sentAt, quietFailure](TurnResult result) {
        takeTurnResult(std::move(result), held, sentAt, quietFailure);
    });
    return !m_file->writeInFlight() && m_turnOutcome.ok;
}

void TaskStudioViewModel::takeTurnResult(TurnResult result, const HeldForTurn &held, quint64 sentAt, bool quietFailure)
{
    m_lastRead = result.read;
    const bool ok = result.outcome.ok;
    const bool changedSinceTurn = m_workspaceRevision != sentAt;
    if (result.sameAsSent) {
        // Nothing to show again: only the time the write was stamped with
        // is new, and that is no change a view shows.
        if (ok && !changedSinceTurn)
            m_workspace.updatedAt = result.written.updatedAt;
    } else {
        // Changes made while the turn was away stay on top of what it
        // made. Even unwritten, what the turn made is what we hold: another
        // writer's changes it read stay theirs, as the base of the next try
        // says.
        replaceWorkspace(changedSinceTurn ? WorkspaceMerge::merge(held.workspace, m_workspace, result.written)
                                          : result.written);
    }
    if (!tellWriteOutcome(m_file->takeTurn(result, seenOfTurn(quietFailure, changedSinceTurn))))
        ++m_writeToasts;
    // Kept changes put back are in the file once a write holding them lands.
    if (ok && !m_keptChangesPutBack.isEmpty() && sentAt >= m_keptChangesRevision)
        removeKeptChangesPutBack(std::nullopt);
    // What is shown and published is unchanged when the turn only wrote it.
    // The metrics come with the publish, from the store's thread.
    if (!result.sameAsSent)
        publishTaskTelemetry();
    // What changed meanwhile goes next; a failed save waits for its retry.
    const auto [again, told] = m_file->takeWriteAgain();
    if ((again || (ok && changedSinceTurn)) && m_unsaved && (ok || !m_saveRetryTimer->isActive()))
        sendHeldWorkspace(!told);
}

void TaskStudioViewModel::takeQueuedResults()
{
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

StudioWriteTurns::Seen TaskStudioViewModel::seenOfTurn(bool quietFailure, bool changedSinceTurn) const
{
    StudioWriteTurns::Seen seen;
    seen.heldTasks = m_workspace.tasks.size();
    seen.quietFailure = quietFailure;
    seen.changedSinceTurn = changedSinceTurn;
    seen.unreadableNoticeUp = !m_unreadableNoticeEN.isEmpty();
    seen.copyHoldsHeld = m_recoveryCopyRevision == m_workspaceRevision;
    return seen;
}

bool TaskStudioViewModel::tellWriteOutcome(const StudioWriteOutcome &told)
{
    m_turnOutcome = told.store;
    if (told.ok) {
        setUnreadableNotice({}, {});
        m_holdShutdownSave = false;
    }
    if (told.unsaved)
        setUnsaved(*told.unsaved);
    if (told.ok)
        m_saveRetryTimer->stop();
    if (told.retry != StudioWriteOutcome::Retry::none && (told.retryRestarts || !m_saveRetryTimer->isActive())) {
        QPointer<TaskStudioViewModel> self(this);
        const bool writeBack = told.retry == StudioWriteOutcome::Retry::writeBack;
        m_saveRetryTimer->start(std::chrono::milliseconds(told.retryMilliseconds), true, [self, writeBack] {
            if (!self)
                return;
            if (writeBack)
                self->writeBackHeldWorkspace();
            else
                self->saveUnsavedChanges(true);
        });
    }
    tell(told.now);
    if (!told.keepCopy)
        return told.clean();
    // Written on the store's thread, never the window's: the failure is told
    // once the copy is kept (or could not be). One copy a revision, also
    // while this one is on its way.
    const std::optional<RecoveryCopyRequest> request = recoveryCopyRequest();
    if (!request) {
        tell(told.failure);
        return false;
    }
    m_recoveryCopyRevision = m_workspaceRevision;
    m_file->postRecoveryCopy(*request,
                             [this, request = *request, failure = told.failure](const RecoveryCopyKept &kept) {
                                 if (!tookRecoveryCopy(request, kept, false)) {
                                     m_recoveryCopyRevision.reset();
                                     tell(failure);
                                     return;
                                 }
                                 const QString &copy = kept.path;
                                 showToast(text(StudioNoticeText::changeKeptInCopy(copy),
                                                StudioNoticeText::changeKeptInCopy(
                                                    copy, StudioNoticeText::Language::turkish)),
                                           true);
                             });
    return false;
}

void TaskStudioViewModel::tell(const StudioWriteOutcome::Telling &telling)
{
    for (const StudioWriteOutcome::LogLine &line : telling.log)
        m_logger->log(line.level, QStringLiteral("store"), line.text);
    if (telling.notice)
        showToast(text(telling.notice->english, telling.notice->turkish), telling.notice->isError);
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
    m_file->writingBack();
    writeHeldWorkspace(false);
}

bool TaskStudioViewModel::writeHeldWorkspace(bool quietFailure)
{
    return sendHeldWorkspace(quietFailure);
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
    // Taken on what is held (our unsaved changes included); the write puts
    // back only the step's own records over the file as it is by then, and
    // whatever other writers did since stays.
    const std::optional<WorkspaceHistoryEntry> entry = forward ? m_undoHistory.redo(m_workspace)
                                                               : m_undoHistory.undo(m_workspace);
    if (!entry)
        return;
    setCanUndoRedo();
    replaceWorkspace(entry->snapshot);
    setUnsaved(true);
    const quint64 told = m_writeToasts;
    sendHeldWorkspace(false);
    recomputeMetrics();
    publishTaskTelemetry();
    if (m_writeToasts != told)
        return;
    showToast(text(StudioNoticeText::stepTakenBack(entry->labelEN, forward),
                   StudioNoticeText::stepTakenBack(entry->labelTR, forward, StudioNoticeText::Language::turkish)),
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
    // Once: the threads it stops run nothing after it.
    if (m_file->worker().stopped())
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    const Clock::time_point localCopyBy = begun + std::chrono::milliseconds(shutdownLocalCopyMilliseconds);
    const Clock::time_point deadline = begun + std::chrono::milliseconds(shutdownBoundMilliseconds);
    const auto left = [&deadline] {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };

    m_focusBridge->stopStandaloneTimer();
    if (m_focusBridge->isStandaloneAmbientPlaying()) // playing: the toggle stops it
        m_focusBridge->toggleStandaloneAmbient(m_workspace.settings.standaloneAmbientProfile,
                                               m_workspace.settings.standaloneAmbientVolume);
    m_toastTimer->stop();
    m_midnightTimer->stop();
    m_vanishedGraceTimer->stop();
    m_saveRetryTimer->stop();

    // Only changes the file lacks are written (a view may have put one in
    // memory through setWorkspace): a quit never puts what it holds over a
    // file it could not read. What cannot be written is kept. A file taken
    // away since it was read or written lacks everything.
    // A logout ends the app soon after asking, and a network home may not
    // answer at all: what came back from the store's thread by then is
    // taken first, and nothing here waits past the bound.
    const bool answered = m_file->worker().waitUntilIdle(localCopyBy);
    takeQueuedResults();
    m_file->noteTakenAway();
    if (answered && m_file->heldFromFile() && !m_unsaved && !m_file->takenAway()) {
        // A read that does not end in time leaves the file as last known.
        if (const std::optional<StudioWorkspaceFile::QuitLook> look = m_file->lookAtQuit(left() / 2)) {
            m_file->setTakenAway(look->newStart);
            if (!look->exists)
                setUnsaved(true);
        }
    }
    if (m_file->heldFromFile() && m_file->takenAway())
        setUnsaved(true);
    if (!m_unsaved && !m_holdShutdownSave && !(m_workspace == m_file->persisted()))
        setUnsaved(true);
    if (m_unsaved)
        saveAtQuit(answered, localCopyBy, deadline);
    writeWaitingFocusSessions(deadline);
    // The live files are removed on the store's thread too, after what it
    // still has to write there; a store that does not answer leaves them
    // to the quitting thread, a moment at most.
    const auto clearLiveFiles = [bus = m_environment.telemetryBus] {
        bus->clearStatus(PelkSuiteApp::pelkTask);
        bus->clearLiveTile(PelkSuiteApp::pelkTask);
    };
    m_file->worker().post(this, clearLiveFiles, {}, [clearLiveFiles, deadline] {
        PelkOrderedWorker::runBounded(clearLiveFiles, deadline + std::chrono::milliseconds(500));
    });
    stopWorkers(deadline);
}

void TaskStudioViewModel::saveAtQuit(bool storeAnswered, std::chrono::steady_clock::time_point localCopyBy,
                                     std::chrono::steady_clock::time_point deadline)
{
    // The lock of another writer is waited for a moment, no more.
    const HeldForTurn held = heldForTurn();
    const quint64 sentAt = m_workspaceRevision;
    StudioWorkspaceFile::QuitTurn turn =
        m_file->postQuitTurn(held, std::chrono::milliseconds(shutdownLockWaitMilliseconds));
    std::optional<TurnResult> result = turn.waitUntil(storeAnswered ? localCopyBy : std::chrono::steady_clock::now());
    QString localCopy;
    if (!result) {
        // The workspace's folder has not answered: what the user did goes
        // to a local disk first, then the file is given what is left of
        // the bound.
        localCopy = keepLocalQuitCopy(deadline);
        result = turn.waitUntil(deadline);
    }
    if (result) {
        takeTurnResult(std::move(*result), held, sentAt, true);
        if (m_turnOutcome.ok && !m_unsaved) {
            // The file holds it all: the local copy has nothing the file lacks.
            if (!localCopy.isEmpty())
                QFile::remove(localCopy);
            return;
        }
        // The folder answered, and refused: kept beside the file as any
        // failed save is (the local copy stays only when that fails too).
        if (keepRecoveryCopy()) {
            if (!localCopy.isEmpty() && localCopy != m_recoveryFilePath)
                QFile::remove(localCopy);
            return;
        }
        const std::optional<RecoveryCopyRequest> request = recoveryCopyRequest();
        if (localCopy.isEmpty() || !request)
            m_shutdownLostChanges = true;
        else
            tookRecoveryCopy(*request, RecoveryCopyKept{localCopy, QString()}, true);
        return;
    }
    if (localCopy.isEmpty()) {
        m_shutdownLostChanges = true;
        return;
    }
    // Whether the write lands after all is not known here: the next start
    // puts the copy's changes back, unless the file holds them by then.
    logAndSay(PelkLogLevel::warn, QStringLiteral("store"),
              QStringLiteral("The workspace folder did not answer before the app quit; the changes not yet saved are "
                             "kept in %1, and the next start (or the next change made with pelktask) puts them into "
                             "the workspace file")
                  .arg(localCopy));
}

QString TaskStudioViewModel::keepLocalQuitCopy(std::chrono::steady_clock::time_point deadline)
{
    // What the session last knew the file to hold goes with what it holds:
    // the next writer puts the difference on top of the file as it is then,
    // whatever another program wrote meanwhile. Before the first read the
    // session knew nothing of the file, and holds only its own changes.
    KeptWorkspaceChanges::Changes changes;
    changes.workspacePath = m_environment.store->workspacePath();
    changes.readFromFile = m_loadedOnce && m_file->heldFromFile();
    changes.base = m_file->persisted();
    changes.mine = m_workspace;
    QByteArray bytes;
    try {
        bytes = KeptWorkspaceChanges::encode(changes);
    } catch (const Json::EncodeError &e) {
        logAndSay(PelkLogLevel::error, QStringLiteral("store"),
                  QStringLiteral("Could not keep the unsaved workspace: ") + QString::fromUtf8(e.what()));
        return {};
    }
    const KeptCopies::Kept kept = keepAtQuit(KeptCopies::workspaceChanges, bytes, deadline);
    if (kept.path.isEmpty()) {
        logAndSay(PelkLogLevel::error, QStringLiteral("store"),
                  QStringLiteral("The workspace folder did not answer at quit, and no local copy of the unsaved "
                                 "workspace could be written: ")
                      + kept.error);
        return {};
    }
    // Changes an earlier quit kept and this session put back are in this
    // copy too: put back twice, a focus time would count twice.
    removeKeptChangesPutBack(deadline);
    return kept.path;
}

KeptCopies::Kept TaskStudioViewModel::keepAtQuit(const QString &prefix, const QByteArray &bytes,
                                                 std::chrono::steady_clock::time_point deadline) const
{
    auto kept = std::make_shared<KeptCopies::Kept>();
    // A local disk, yet bounded all the same: the quit ends whatever it does.
    if (!PelkOrderedWorker::runBounded([prefix, bytes, kept, at = now()] { *kept = KeptCopies::keep(prefix, at, bytes); },
                                       deadline))
        return KeptCopies::Kept{QString(), QStringLiteral("the local disk did not answer in time")};
    return *kept;
}

void TaskStudioViewModel::logAndSay(PelkLogLevel level, const QString &category, const QString &line) const
{
    m_logger->log(level, category, line);
    std::fprintf(stderr, "PelkTask: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TaskStudioViewModel::stopWorkers(std::chrono::steady_clock::time_point deadline)
{
    m_file->worker().stop(deadline);
    m_focusWorker->stop(deadline);
    m_focusBridge->stopWork(deadline);
}

void TaskStudioViewModel::flushLogBriefly() const
{
    PelkOrderedWorker::runBounded([logger = m_logger] { logger->flush(); },
                                  std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
}

bool TaskStudioViewModel::leftWorkUnderWay() const
{
    return m_file->worker().leftJobUnderWay() || m_focusWorker->leftJobUnderWay() || m_focusBridge->leftWorkUnderWay();
}

// ---- Recovery copies ----------------------------------------------------

std::optional<TaskStudioViewModel::RecoveryCopyRequest> TaskStudioViewModel::recoveryCopyRequest()
{
    RecoveryCopyRequest request;
    try {
        request.bytes = m_workspace.encode();
    } catch (const Json::EncodeError &e) {
        const QString line = QStringLiteral("Could not keep the unsaved workspace: ") + QString::fromUtf8(e.what());
        logAndSay(PelkLogLevel::error, QStringLiteral("store"), line);
        return std::nullopt;
    }
    // What the app holds came from no file: the start found one it could
    // not read, and no write went through since. It is then only what was
    // done since the start, and the file may well hold more.
    // Before the first read is back nothing of the file is held either.
    request.changesOnly = !m_loadedOnce
                          || (!m_file->heldFromFile() && m_startState != WorkspaceFileState::missing
                              && m_startState != WorkspaceFileState::readable);
    // The file at its place now is one this version could not read: it may
    // hold more than any copy of what the app holds.
    const std::optional<WorkspaceFileState> &failedTurnState = m_file->failedTurnState();
    request.fileUnread = failedTurnState
                         && (*failedTurnState == WorkspaceFileState::notUnderstood
                             || *failedTurnState == WorkspaceFileState::cannotOpen);
    request.fileName = StudioWorkspaceFile::recoveryFileName(request.changesOnly, now());
    request.ownCopy = m_recoveryFilePath;
    request.workspacePath = m_environment.store->workspacePath();
    request.revision = m_workspaceRevision;
    return request;
}

bool TaskStudioViewModel::tookRecoveryCopy(const RecoveryCopyRequest &request, const RecoveryCopyKept &kept, bool atQuit)
{
    if (kept.path.isEmpty()) {
        const QString line = QStringLiteral("The workspace could not be saved, and no recovery copy could be written: ")
                             + kept.error;
        logAndSay(PelkLogLevel::error, QStringLiteral("store"), line);
        return false;
    }
    const QString &path = kept.path;
    const bool again = path == m_recoveryFilePath;
    m_recoveryFilePath = path;
    m_recoveryCopyRevision = request.revision;
    if (atQuit) {
        // Kept: a second call at the same quit writes no second copy.
        setUnsaved(false);
        m_holdShutdownSave = true;
    }
    if (again && !atQuit)
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList fallbacks = RecoveryCopyFolders::fallbacks();
    QString line = request.changesOnly
                       ? QStringLiteral("The workspace could not be saved; only the changes made since the app started "
                                        "were kept, in %1. The workspace file could not be read and was left as it is: it "
                                        "holds more than this copy, so never move the copy over it")
                             .arg(path)
                       : QStringLiteral("The workspace could not be saved; the unsaved workspace was kept in ") + path;
    if (!request.changesOnly && request.fileUnread)
        line += QStringLiteral(". The workspace file could not be read and was left as it is: it may hold more "
                               "than this copy, so never move the copy over it");
    if (folder == fallbacks.value(1))
        line += QStringLiteral(". This folder is emptied at logout: move the copy somewhere safe now");
    else if (folder == fallbacks.value(0))
        line += QStringLiteral(". This folder is cleared of old files after some days: move the copy somewhere safe");
    logAndSay(PelkLogLevel::error, QStringLiteral("store"), line);
    return true;
}

bool TaskStudioViewModel::keepRecoveryCopy()
{
    const std::optional<RecoveryCopyRequest> request = recoveryCopyRequest();
    if (!request)
        return false;
    // Written by the quitting thread itself, not the store's: that thread
    // may be held by the very disk the save failed on, and the copy goes
    // elsewhere. The window is going away; nothing waits on it any more.
    return tookRecoveryCopy(*request, StudioWorkspaceFile::writeRecoveryCopy(*request), true);
}

void TaskStudioViewModel::noteEarlierRecoveryCopies()
{
    m_file->findEarlierCopies(m_recoveryFilePath, [this](const EarlierCopies &found) { showEarlierRecoveryCopies(found); });
}

void TaskStudioViewModel::showEarlierRecoveryCopies(const EarlierCopies &found)
{
    for (const QString &copy : found.heldByFile)
        m_logger->info(QStringLiteral("The workspace file holds everything in the copy an earlier session kept; the copy "
                                      "was removed: ")
                           + copy,
                       QStringLiteral("store"));
    // Kept changes are taken once, at the start: a later look would find
    // again those already on their way into the file.
    if (!std::exchange(m_keptChangesLookedFor, true)) {
        m_keptChangesWaiting = found.keptChanges.forThisWorkspace;
        m_keptChangesLeft = found.keptChanges.notPutBack;
        putBackKeptChanges();
    }
    QString en = StudioNoticeText::earlierCopies(found.whole, found.olderThanFile, found.changesOnly, found.aside);
    QString tr = StudioNoticeText::earlierCopies(found.whole, found.olderThanFile, found.changesOnly, found.aside,
                                                 StudioNoticeText::Language::turkish);
    if (!m_keptChangesLeft.isEmpty()) {
        // Named, never advised over the file: what it holds is another
        // workspace's, or could not be read.
        const auto join = [](QString text, const QString &more) {
            return text.isEmpty() ? more : text + u' ' + more;
        };
        en = join(en, StudioNoticeText::keptChangesLeft(m_keptChangesLeft));
        tr = join(tr, StudioNoticeText::keptChangesLeft(m_keptChangesLeft, StudioNoticeText::Language::turkish));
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
    logAndSay(PelkLogLevel::warn, QStringLiteral("store"), en);
}

void TaskStudioViewModel::putBackKeptChanges()
{
    // Only on a file this version reads (or none yet): theirs must be known.
    if (m_keptChangesWaiting.isEmpty() || !m_loadedOnce)
        return;
    if (m_lastRead.unreadable || (m_lastRead.state != WorkspaceFileState::readable
                                  && m_lastRead.state != WorkspaceFileState::missing))
        return;
    const QList<std::pair<QString, KeptWorkspaceChanges::Changes>> copies = std::exchange(m_keptChangesWaiting, {});
    const QStringList paths = KeptWorkspaceChanges::pathsOf(copies);
    KeptWorkspaceChanges::Summary summary;
    TaskWorkspaceSnapshot merged = KeptWorkspaceChanges::putBack(copies, m_workspace, &summary);
    m_keptChangesPutBack += paths;
    m_logger->info(QStringLiteral("Changes an earlier session kept at its quit are put back into the workspace: ")
                       + paths.join(QStringLiteral(", ")),
                   QStringLiteral("store"));
    if (merged == m_workspace) {
        // The file holds them already (the quit's save landed after all).
        m_keptChangesRevision = m_workspaceRevision;
        if (!m_unsaved && !m_file->writeInFlight())
            removeKeptChangesPutBack(std::nullopt);
        return;
    }
    // Saved as a change of ours, the way the session's own save would have
    // gone: on top of whatever the file holds when the write runs.
    replaceWorkspace(std::move(merged));
    setUnsaved(true);
    m_keptChangesRevision = m_workspaceRevision;
    const quint64 told = m_writeToasts;
    sendHeldWorkspace(false);
    recomputeMetrics();
    publishTaskTelemetry();
    if (m_writeToasts != told || summary.isEmpty())
        return;
    showToast(text(StudioNoticeText::keptChangesBack(summary.captured, summary.completed, summary.focusCredited,
                                                     summary.otherChanges),
                   StudioNoticeText::keptChangesBack(summary.captured, summary.completed, summary.focusCredited,
                                                     summary.otherChanges, StudioNoticeText::Language::turkish)),
              false);
}

void TaskStudioViewModel::removeKeptChangesPutBack(std::optional<std::chrono::steady_clock::time_point> by)
{
    if (m_keptChangesPutBack.isEmpty())
        return;
    const QStringList copies = std::exchange(m_keptChangesPutBack, {});
    auto removed = std::make_shared<bool>(false);
    const auto remove = [copies, removed] { *removed = KeptCopies::remove(copies); };
    const auto say = [copies, removed, logger = m_logger] {
        if (*removed)
            logger->info(QStringLiteral("The workspace file holds the changes an earlier session kept; removed ")
                             + copies.join(QStringLiteral(", ")),
                         QStringLiteral("store"));
    };
    // On the store's thread, never the window's; the quit, whose threads
    // are ending, removes them itself within its bound.
    if (!by)
        m_file->worker().post(this, remove, say);
    else if (PelkOrderedWorker::runBounded(remove, *by))
        say();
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
