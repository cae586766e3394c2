// The one path every workspace change takes, undo and redo, the toast and
// the save at quit.

#include "TaskStudioViewModel.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "foundation/PelkAppLogger.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include "util/AtomicFile.h"
#include "util/UserDataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <cstdio>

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

void TaskStudioViewModel::rebaseOnto(TaskWorkspaceSnapshot &read, WorkspaceFileState state) const
{
    switch (state) {
    case WorkspaceFileState::readable:
        if (m_unsaved)
            read = mergeWorkspaces(m_persistedWorkspace, m_workspace, std::move(read));
        return;
    case WorkspaceFileState::missing:
        // A file taken away while changes wait: what we hold is all there is.
        if (m_unsaved)
            read = m_workspace;
        return;
    case WorkspaceFileState::notJson:
    case WorkspaceFileState::notUnderstood:
    case WorkspaceFileState::cannotOpen:
        // The file gives nothing to start from: what we hold is the workspace.
        read = m_workspace;
        return;
    }
}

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

bool TaskStudioViewModel::reportWriteOutcome(bool quietFailure)
{
    const WorkspaceWriteOutcome outcome = m_environment.store->lastWriteOutcome();
    if (!outcome.ok) {
        // The change stays in memory and is tried again: on the next change,
        // on the retry timer and at quit.
        const bool first = !m_unsaved;
        m_unsaved = true;
        if (!m_saveRetryTimer->isActive()) {
            QPointer<TaskStudioViewModel> self(this);
            m_saveRetryTimer->start(std::chrono::milliseconds(saveRetryMilliseconds), true, [self] {
                if (self)
                    self->saveUnsavedChanges(true);
            });
        }
        if (first || !quietFailure)
            m_logger->error(QStringLiteral("Could not save the workspace: ") + outcome.error, QStringLiteral("store"));
        if (!quietFailure)
            showToast(text(QStringLiteral("Could not save the workspace: ") + outcome.error
                               + QStringLiteral(". The change is kept unsaved and saved as soon as the file can be written."),
                           QStringLiteral("Çalışma alanı kaydedilemedi: ") + outcome.error
                               + QStringLiteral(". Değişiklik kaydedilmemiş olarak tutuluyor ve dosya yazılabildiğinde kaydedilecek.")),
                      true);
        return false;
    }
    if (m_unsaved)
        m_logger->info(QStringLiteral("Unsaved workspace changes were saved"), QStringLiteral("store"));
    m_persistedWorkspace = m_workspace;
    m_holdShutdownSave = false;
    m_unsaved = false;
    m_saveRetryTimer->stop();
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

bool TaskStudioViewModel::saveUnsavedChanges(bool quietFailure)
{
    if (!m_unsaved)
        return true;
    // An empty change: the rebase puts what we hold on top of the file.
    TaskWorkspaceSnapshot written = m_environment.store->mutateWorkspace(false, true, [](TaskWorkspaceSnapshot &) {});
    if (!m_environment.store->lastWriteOutcome().ok) {
        reportWriteOutcome(quietFailure);
        return false;
    }
    setWorkspace(std::move(written));
    reportWriteOutcome(quietFailure);
    recomputeMetrics();
    publishTaskTelemetry();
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

    // Only changes the file lacks are written (a view may have put one in
    // memory through setWorkspace): a quit never puts what it holds over a
    // file it could not read. What cannot be written is kept.
    if (!m_unsaved && !m_holdShutdownSave && !(m_workspace == m_persistedWorkspace))
        m_unsaved = true;
    if (m_unsaved && !saveUnsavedChanges(true))
        keepRecoveryCopy();
    m_saveRetryTimer->stop();
    m_environment.telemetryBus->clearStatus(PelkSuiteApp::pelkTask);
    m_environment.telemetryBus->clearLiveTile(PelkSuiteApp::pelkTask);
}

// ---- Recovery copies ----------------------------------------------------

namespace {

const QString kRecoveredInfix = QStringLiteral(".recovered-");

// Beside the workspace first; the app's own folder when that one refuses.
QStringList recoveryFolders(const QString &workspacePath)
{
    return {QFileInfo(workspacePath).absolutePath(), UserDataFolder::path() + QStringLiteral("/QuespoOn/PelkTask")};
}

} // namespace

void TaskStudioViewModel::keepRecoveryCopy()
{
    QByteArray bytes;
    try {
        bytes = m_workspace.encode();
    } catch (const Json::EncodeError &e) {
        m_logger->error(QStringLiteral("Could not keep the unsaved workspace: ") + QString::fromUtf8(e.what()),
                        QStringLiteral("store"));
        return;
    }
    const QString fileName = SharedProductivityStore::workspaceFileName + kRecoveredInfix
                             + now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString error;
    for (const QString &folder : recoveryFolders(m_environment.store->workspacePath())) {
        QDir().mkpath(folder);
        QString path = folder + u'/' + fileName;
        for (int i = 2; QFileInfo::exists(path); ++i)
            path = folder + u'/' + fileName + u'-' + QString::number(i);
        // The workspace holds private data: owner-only, like the file itself.
        if (AtomicFile::write(path, bytes, 0600, &error)) {
            m_recoveryFilePath = path;
            // Kept: a second call at the same quit writes no second copy.
            m_unsaved = false;
            m_holdShutdownSave = true;
            const QString line = QStringLiteral("The workspace could not be saved; the unsaved workspace was kept in ") + path;
            m_logger->error(line, QStringLiteral("store"));
            std::fprintf(stderr, "PelkTask: %s\n", line.toLocal8Bit().constData());
            std::fflush(stderr);
            return;
        }
    }
    const QString line = QStringLiteral("The workspace could not be saved, and no recovery copy could be written: ") + error;
    m_logger->error(line, QStringLiteral("store"));
    std::fprintf(stderr, "PelkTask: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TaskStudioViewModel::noteEarlierRecoveryCopies()
{
    QStringList found;
    for (const QString &folder : recoveryFolders(m_environment.store->workspacePath())) {
        const QDir dir(folder);
        const QStringList names = dir.entryList({SharedProductivityStore::workspaceFileName + kRecoveredInfix + u'*'},
                                                QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &name : names)
            found.append(dir.filePath(name));
    }
    if (found.isEmpty())
        return;
    m_logger->warn(QStringLiteral("Unsaved changes of an earlier session are kept in ") + found.join(QStringLiteral(", ")),
                   QStringLiteral("store"));
    const QString names = found.join(QStringLiteral(", "));
    showToast(text(QStringLiteral("Unsaved changes of an earlier session are kept in ") + names + u'.',
                   QStringLiteral("Önceki oturumun kaydedilmemiş değişiklikleri şurada saklanıyor: ") + names + u'.'),
              true);
}
