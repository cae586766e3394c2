// The one path every workspace change takes, undo and redo, the toast and
// the save at quit.

#include "TaskStudioViewModel.h"

#include "TaskFocusBridgeCoordinator.h"

#include "foundation/PelkAppLogger.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QFileInfo>
#include <QPointer>

bool TaskStudioViewModel::mutateWorkspace(const std::optional<QString> &undoLabelEN,
                                          const std::optional<QString> &undoLabelTR,
                                          const std::function<void(TaskWorkspaceSnapshot &)> &change)
{
    if (undoLabelEN && undoLabelTR) {
        m_undoHistory.recordBeforeMutation(m_workspace, *undoLabelEN, *undoLabelTR);
        setCanUndoRedo();
    }
    return adoptWrittenWorkspace(m_environment.store->mutateWorkspace(false, true, change));
}

bool TaskStudioViewModel::adoptWrittenWorkspace(TaskWorkspaceSnapshot written)
{
    setWorkspace(std::move(written));
    const bool clean = reportWriteOutcome();
    recomputeMetrics();
    publishTaskTelemetry();
    return clean;
}

bool TaskStudioViewModel::reportWriteOutcome()
{
    const WorkspaceWriteOutcome outcome = m_environment.store->lastWriteOutcome();
    if (!outcome.ok) {
        // The change stays in memory; the save at quit tries again because
        // memory now differs from what the file is known to hold.
        m_logger->error(QStringLiteral("Could not save the workspace: ") + outcome.error, QStringLiteral("store"));
        showToast(text(QStringLiteral("Could not save the workspace: ") + outcome.error,
                       QStringLiteral("Çalışma alanı kaydedilemedi: ") + outcome.error),
                  true);
        return false;
    }
    m_persistedWorkspace = m_workspace;
    m_holdShutdownSave = false;
    if (outcome.keptUnreadableFile) {
        const QString name = QFileInfo(*outcome.keptUnreadableFile).fileName();
        m_logger->warn(QStringLiteral("Unreadable workspace kept as ") + *outcome.keptUnreadableFile,
                       QStringLiteral("store"));
        showToast(text(QStringLiteral("Unreadable workspace kept as ") + name + u'.',
                       QStringLiteral("Okunamayan çalışma alanı ") + name + QStringLiteral(" olarak saklandı.")),
                  false);
        return false;
    }
    return true;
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
    restoreHistoryEntry(m_undoHistory.undo(m_workspace), QStringLiteral("Undid: "), QStringLiteral("Geri alındı: "));
}

void TaskStudioViewModel::redo()
{
    restoreHistoryEntry(m_undoHistory.redo(m_workspace), QStringLiteral("Redid: "), QStringLiteral("Yinelendi: "));
}

void TaskStudioViewModel::restoreHistoryEntry(const std::optional<WorkspaceHistoryEntry> &entry, const QString &prefixEN,
                                              const QString &prefixTR)
{
    if (!entry)
        return;
    // The recorded snapshot replaces the file whole, over whatever other
    // processes wrote since.
    m_environment.store->saveWorkspace(entry->snapshot, true);
    setWorkspace(entry->snapshot);
    setCanUndoRedo();
    const bool clean = reportWriteOutcome();
    recomputeMetrics();
    publishTaskTelemetry();
    if (clean)
        showToast(text(prefixEN + entry->labelEN, prefixTR + entry->labelTR), false);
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

    // Only what the file does not hold yet is written: a quit never puts an
    // empty workspace over a file that failed to read, and a failed write
    // earlier is tried once more here.
    if (!m_holdShutdownSave && !(m_workspace == m_persistedWorkspace)) {
        m_environment.store->saveWorkspace(m_workspace, false);
        const WorkspaceWriteOutcome outcome = m_environment.store->lastWriteOutcome();
        if (outcome.ok)
            m_persistedWorkspace = m_workspace;
        else
            m_logger->error(QStringLiteral("Could not save the workspace at quit: ") + outcome.error,
                            QStringLiteral("store"));
    }
    m_environment.telemetryBus->clearStatus(PelkSuiteApp::pelkTask);
    m_environment.telemetryBus->clearLiveTile(PelkSuiteApp::pelkTask);
}
