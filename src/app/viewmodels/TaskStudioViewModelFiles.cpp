// The Markdown report, the task sheet and the workspace backup written to
// files the user chooses, the backup read back, and clipboard copies.

#include "TaskStudioViewModel.h"

#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSmartFilterEngine.h"
#include "engine/WorkspaceMerge.h"
#include "foundation/PelkAppLogger.h"
#include "json/Json.h"
#include "services/SharedProductivityStore.h"
#include "util/SystemErrorText.h"
#include "StudioNoticeText.h"
#include "WorkspaceFailureText.h"

#include <QFileInfo>
#include <QPointer>

#include <array>
#include <string_view>

namespace {

const QString kMarkdownFilter = QStringLiteral("Markdown (*.md)");
const QString kCSVFilter = QStringLiteral("CSV (*.csv)");
const QString kJSONFilter = QStringLiteral("JSON (*.json)");

// Lenient decoding makes a workspace of any JSON object, so a file must at
// least look like a backup (one of the document's own keys) before it may
// replace the workspace.
std::optional<TaskWorkspaceSnapshot> decodeBackup(const QByteArray &bytes, const RecordContext &context)
{
    static constexpr std::array<std::string_view, 5> kBackupKeys{"schemaVersion", "projects", "tasks", "timeBlocks",
                                                                 "settings"};
    auto decoded = Json::decodeBytes(bytes, [&](const Json::Value &root) -> std::optional<TaskWorkspaceSnapshot> {
        if (!root.isObject())
            return std::nullopt;
        const Json::Object object = root.toObject();
        bool looksLikeBackup = false;
        for (std::string_view key : kBackupKeys)
            looksLikeBackup = looksLikeBackup || object.hasKey(key);
        if (!looksLikeBackup)
            return std::nullopt;
        return TaskWorkspaceSnapshot::fromJson(root, context);
    });
    return decoded ? *decoded : std::nullopt;
}

} // namespace

QString TaskStudioViewModel::markdownReport() const
{
    // The symbol the window shows, as the last focus refresh read it: the
    // sibling's settings are not read on the window's thread.
    return TaskAnalyticsEngine::exportMarkdownReport(m_workspace, m_metrics, m_focusSummary, todayDayKey(),
                                                     m_currencySymbol);
}

void TaskStudioViewModel::exportToChosenFile(const QString &proposedName, const QString &nameFilter,
                                             const std::function<QByteArray()> &content, const QString &successEN,
                                             const QString &successTR)
{
    if (!m_environment.chooseSaveFile)
        return;
    // The chooser may answer from the event loop, after this view model is gone.
    QPointer<TaskStudioViewModel> self(this);
    m_environment.chooseSaveFile(
        text(QStringLiteral("Export"), QStringLiteral("Dışa Aktar")), proposedName, {nameFilter},
        [self, content, successEN, successTR](const std::optional<QString> &path) {
            if (self && path && !path->isEmpty())
                self->exportToPath(*path, content, successEN, successTR);
        });
}

void TaskStudioViewModel::exportToPath(const QString &path, const std::function<QByteArray()> &content,
                                       const QString &successEN, const QString &successTR)
{
    // Produced after the dialog closed, from the state as it is then.
    QByteArray bytes;
    try {
        bytes = content();
    } catch (const Json::EncodeError &error) {
        showToast(QString::fromUtf8(error.what()), true);
        return;
    }
    // Written on the store's thread; the toast tells the outcome once it is back.
    m_file->postExport(path, std::move(bytes), [this, path, successEN, successTR](int failure) {
        if (failure != 0) {
            showToast(text(StudioNoticeText::exportFailed(path, failure),
                           StudioNoticeText::exportFailed(path, failure, StudioNoticeText::Language::turkish)),
                      true);
            return;
        }
        showToast(text(successEN, successTR), false);
    });
}

void TaskStudioViewModel::exportMarkdownToDisk()
{
    exportToChosenFile(QStringLiteral("PelkTask-Report-") + todayDayKey() + QStringLiteral(".md"), kMarkdownFilter,
                       [this] { return markdownReport().toUtf8(); }, StudioNoticeText::markdownExported(),
                       StudioNoticeText::markdownExported(StudioNoticeText::Language::turkish));
}

void TaskStudioViewModel::exportCSVToDisk()
{
    exportToChosenFile(QStringLiteral("PelkTask-") + todayDayKey() + QStringLiteral(".csv"), kCSVFilter,
                       [this] { return TaskAnalyticsEngine::exportTasksCSV(m_workspace).toUtf8(); },
                       StudioNoticeText::csvExported(), StudioNoticeText::csvExported(StudioNoticeText::Language::turkish));
}

void TaskStudioViewModel::exportWorkspaceJSON()
{
    // The store's own form: pretty-printed, keys sorted, ISO 8601 dates.
    exportToChosenFile(QStringLiteral("PelkTask-Backup-") + todayDayKey() + QStringLiteral(".json"), kJSONFilter,
                       [this] { return m_workspace.encode(); }, StudioNoticeText::backupSaved(),
                       StudioNoticeText::backupSaved(StudioNoticeText::Language::turkish));
}

void TaskStudioViewModel::importWorkspaceJSON()
{
    if (!m_environment.chooseOpenFile)
        return;
    QPointer<TaskStudioViewModel> self(this);
    m_environment.chooseOpenFile(
        text(QStringLiteral("Import Workspace Backup"), QStringLiteral("Çalışma Alanı Yedeğini İçe Aktar")),
        {kJSONFilter}, [self](const std::optional<QString> &path) {
            if (self && path && !path->isEmpty())
                self->importFromPath(*path);
        });
}

void TaskStudioViewModel::importFromPath(const QString &path)
{
    // Read and decoded on the store's thread, after every job sent there
    // before it: the import it leads to goes there behind them too.
    RecordContext context = RecordContext::at(now());
    context.calendar = calendar();
    m_file->postBackupRead(
        path, [context](const QByteArray &bytes) { return decodeBackup(bytes, context); },
        [this](std::optional<TaskWorkspaceSnapshot> decoded) {
            if (!decoded) {
                showToast(text(StudioNoticeText::backupUnreadable(),
                               StudioNoticeText::backupUnreadable(StudioNoticeText::Language::turkish)),
                          true);
                return;
            }
            importDecodedWorkspace(std::move(*decoded));
        });
}

void TaskStudioViewModel::importDecodedWorkspace(TaskWorkspaceSnapshot decoded)
{
    // What it replaces is kept first, with our unsaved changes on top, in
    // the same turn: the file class's import.
    const HeldForTurn held = heldForTurn();
    const quint64 sentAt = m_workspaceRevision;
    m_file->postImport(held, decoded, now(), [this, held, sentAt, decoded](const ImportTurn &import) {
        takeImportResult(import, held, sentAt, decoded);
    });
}

void TaskStudioViewModel::takeImportResult(const ImportTurn &import, const HeldForTurn &held, quint64 sentAt,
                                           const TaskWorkspaceSnapshot &decoded)
{
    const bool written = import.written;
    const QString &kept = import.kept;
    m_lastRead = import.read;
    if (!written && !import.keepRan) {
        // Refused before anything was read (another writer kept the lock):
        // nothing is kept without it, so nothing is replaced either.
        m_logger->error(QStringLiteral("The backup was not imported: ") + WorkspaceFailureText::refusal(import.outcome),
                        QStringLiteral("store"));
        showToast(text(StudioNoticeText::backupRefused(import.outcome),
                       StudioNoticeText::backupRefused(import.outcome, StudioNoticeText::Language::turkish)),
                  true);
        return;
    }
    if (!import.keptFirst) {
        const int keepFailure = import.keepFailure;
        // Nothing was replaced: what was held stays held, unsaved or not.
        m_logger->error(QStringLiteral("The backup was not imported: the workspace could not be kept first: ")
                            + SystemErrorText::english(keepFailure),
                        QStringLiteral("store"));
        showToast(text(StudioNoticeText::backupNotKeptFirst(keepFailure),
                       StudioNoticeText::backupNotKeptFirst(keepFailure, StudioNoticeText::Language::turkish)),
                  true);
        return;
    }
    const QString keptName = kept.isEmpty() ? QString() : QFileInfo(kept).fileName();
    if (!kept.isEmpty())
        m_logger->info(QStringLiteral("The workspace as it was before the import is kept in ") + kept, QStringLiteral("store"));
    // The backup replaced the workspace whole: undoing an earlier step puts
    // back the whole workspace it left.
    m_undoHistory.keepWholeSnapshots();
    // Written, what the backup holds is the file now, and what was changed
    // while the import was away goes on top of it. Refused after the copy was
    // kept (another writer's lock, a full disk), the backup is what is held,
    // unsaved, and saved like any change once the file can be written.
    const bool changedSinceTurn = !written || m_workspaceRevision != sentAt;
    replaceWorkspace(changedSinceTurn && written ? WorkspaceMerge::merge(held.workspace, m_workspace, decoded) : decoded);
    if (!written)
        setUnsaved(true);
    const bool clean =
        tellWriteOutcome(m_file->takeImport(import, written ? decoded : m_workspace, seenOfTurn(false, changedSinceTurn)));
    recomputeMetrics();
    publishTaskTelemetry();
    if (written && m_unsaved)
        sendHeldWorkspace(true);
    if (!clean)
        return;
    const qsizetype tasks = decoded.tasks.size();
    const qsizetype projects = decoded.projects.size();
    showToast(text(StudioNoticeText::backupImported(tasks, projects, keptName),
                   StudioNoticeText::backupImported(tasks, projects, keptName, StudioNoticeText::Language::turkish)),
              false);
}

void TaskStudioViewModel::copyMarkdownSummary()
{
    if (m_environment.copyToClipboard)
        m_environment.copyToClipboard(markdownReport());
    showToast(text(StudioNoticeText::reportCopied(),
                   StudioNoticeText::reportCopied(StudioNoticeText::Language::turkish)),
              false);
}

void TaskStudioViewModel::copyDailyShutdownStandupMarkdown()
{
    const bool turkish = m_language == PelkLanguage::tr;
    if (m_environment.copyToClipboard)
        m_environment.copyToClipboard(
            TaskSmartFilterEngine::exportShutdownStandupMarkdown(dailyShutdownSummary(), turkish));
    showToast(text(StudioNoticeText::standupCopied(),
                   StudioNoticeText::standupCopied(StudioNoticeText::Language::turkish)),
              false);
}
