// The Markdown report, the task sheet and the workspace backup written to
// files the user chooses, the backup read back, and clipboard copies.

#include "TaskStudioViewModel.h"

#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSmartFilterEngine.h"
#include "foundation/PelkAppLogger.h"
#include "json/Json.h"
#include "services/FocusStorageService.h"
#include "services/SharedProductivityStore.h"
#include "util/AtomicFile.h"
#include "util/NewFileMode.h"
#include "util/SystemErrorText.h"
#include "support/TurkishFailureText.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <string_view>

#include <sys/stat.h>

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
    return TaskAnalyticsEngine::exportMarkdownReport(m_workspace, m_metrics, m_focusSummary, todayDayKey(),
                                                     m_environment.focusStorage->loadSettings().currencySymbol);
}

void TaskStudioViewModel::exportToChosenFile(const QString &proposedName, const QString &nameFilter,
                                             const std::function<QByteArray()> &content, const QString &successEN,
                                             const QString &successTR)
{
    if (!m_environment.chooseSaveFile)
        return;
    const std::optional<QString> path = m_environment.chooseSaveFile(
        text(QStringLiteral("Export"), QStringLiteral("Dışa Aktar")), proposedName, {nameFilter});
    if (!path || path->isEmpty())
        return;
    // Produced after the dialog closed, from the state as it is then.
    QByteArray bytes;
    try {
        bytes = content();
    } catch (const Json::EncodeError &error) {
        showToast(QString::fromUtf8(error.what()), true);
        return;
    }
    // A link the user chose is the file it leads to, as a dialog's
    // "replace" means; a file already there keeps its permissions, a new one
    // gets what the user's umask allows.
    const QFileInfo chosen(*path);
    const QString target = chosen.isSymLink() && !chosen.canonicalFilePath().isEmpty() ? chosen.canonicalFilePath() : *path;
    struct stat st;
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? mode_t(st.st_mode & 07777)
                                                                                 : NewFileMode::forUserFile();
    if (!AtomicFile::write(target, bytes, mode)) {
        const int failure = errno;
        showToast(text(QStringLiteral("Could not export to ") + *path + QStringLiteral(": ") + SystemErrorText::english(failure),
                       QStringLiteral("Dışa aktarılamadı: ") + *path + QStringLiteral(": ") + TurkishFailureText::systemError(failure)),
                  true);
        return;
    }
    showToast(text(successEN, successTR), false);
}

void TaskStudioViewModel::exportMarkdownToDisk()
{
    exportToChosenFile(QStringLiteral("PelkTask-Report-") + todayDayKey() + QStringLiteral(".md"), kMarkdownFilter,
                       [this] { return markdownReport().toUtf8(); }, QStringLiteral("Exported Markdown report."),
                       QStringLiteral("Markdown raporu dışa aktarıldı."));
}

void TaskStudioViewModel::exportCSVToDisk()
{
    exportToChosenFile(QStringLiteral("PelkTask-") + todayDayKey() + QStringLiteral(".csv"), kCSVFilter,
                       [this] { return TaskAnalyticsEngine::exportTasksCSV(m_workspace).toUtf8(); },
                       QStringLiteral("Exported RFC-safe CSV task sheet."),
                       QStringLiteral("CSV görev çizelgesi dışa aktarıldı."));
}

void TaskStudioViewModel::exportWorkspaceJSON()
{
    // The store's own form: pretty-printed, keys sorted, ISO 8601 dates.
    exportToChosenFile(QStringLiteral("PelkTask-Backup-") + todayDayKey() + QStringLiteral(".json"), kJSONFilter,
                       [this] { return m_workspace.encode(); }, QStringLiteral("Saved workspace JSON backup."),
                       QStringLiteral("Çalışma alanı JSON yedeği kaydedildi."));
}

void TaskStudioViewModel::importWorkspaceJSON()
{
    if (!m_environment.chooseOpenFile)
        return;
    const std::optional<QString> path = m_environment.chooseOpenFile(
        text(QStringLiteral("Import Workspace Backup"), QStringLiteral("Çalışma Alanı Yedeğini İçe Aktar")),
        {kJSONFilter});
    if (!path || path->isEmpty())
        return;
    std::optional<TaskWorkspaceSnapshot> decoded;
    QFile file(*path);
    if (file.open(QIODevice::ReadOnly)) {
        RecordContext context = RecordContext::at(now());
        context.calendar = calendar();
        decoded = decodeBackup(file.readAll(), context);
    }
    if (!decoded) {
        showToast(text(QStringLiteral("Could not read backup JSON — please select a valid PelkTask backup file."),
                       QStringLiteral("Yedek JSON okunamadı — lütfen geçerli bir PelkTask yedek dosyası seçin.")),
                  true);
        return;
    }
    SharedProductivityStore &store = *m_environment.store;
    // A backup picked by mistake would take every task made since with it:
    // the file it replaces is kept first, byte for byte, or nothing is
    // replaced.
    QString keptName;
    const QString workspacePath = store.workspacePath();
    if (QFileInfo::exists(workspacePath)) {
        QFile current(workspacePath);
        QString kept;
        bool copied = false;
        int failure = 0;
        if (current.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = current.readAll();
            if (current.error() == QFileDevice::NoError) {
                const QString stem = workspacePath + QStringLiteral(".before-import-")
                                     + now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
                kept = stem;
                for (int i = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++i)
                    kept = stem + u'-' + QString::number(i);
                copied = AtomicFile::write(kept, bytes, 0600);
            }
        }
        if (!copied) {
            failure = errno != 0 ? errno : EIO;
            m_logger->error(QStringLiteral("The backup was not imported: the workspace could not be kept first: ")
                                + SystemErrorText::english(failure),
                            QStringLiteral("store"));
            showToast(text(QStringLiteral("The backup was not imported: the workspace could not be kept first (")
                               + SystemErrorText::english(failure) + QStringLiteral("). Nothing was changed."),
                           QStringLiteral("Yedek içe aktarılmadı: çalışma alanı önce saklanamadı (")
                               + TurkishFailureText::systemError(failure) + QStringLiteral("). Hiçbir şey değiştirilmedi.")),
                      true);
            return;
        }
        keptName = QFileInfo(kept).fileName();
        m_logger->info(QStringLiteral("The workspace as it was before the import is kept in ") + kept, QStringLiteral("store"));
    }
    store.saveWorkspace(*decoded, true);
    // The backup replaced the workspace whole: undoing an earlier step puts
    // back the whole workspace it left.
    m_undoHistory.keepWholeSnapshots();
    const WorkspaceWriteOutcome written = store.lastWriteOutcome();
    const bool clean = adoptWrittenWorkspace(written.ok ? store.loadWorkspace(false) : *decoded);
    if (!clean)
        return;
    const QString t = QString::number(decoded->tasks.size());
    const QString p = QString::number(decoded->projects.size());
    const QString keptEN =
        keptName.isEmpty() ? QString() : QStringLiteral(" The workspace as it was is kept beside it as ") + keptName + u'.';
    const QString keptTR = keptName.isEmpty() ? QString()
                                              : QStringLiteral(" Çalışma alanının önceki hâli yanında ") + keptName
                                                    + QStringLiteral(" olarak saklanıyor.");
    showToast(text(QStringLiteral("Imported ") + t + QStringLiteral(" tasks and ") + p + QStringLiteral(" projects.") + keptEN,
                   t + QStringLiteral(" görev ve ") + p + QStringLiteral(" proje içe aktarıldı.") + keptTR),
              false);
}

void TaskStudioViewModel::copyMarkdownSummary()
{
    if (m_environment.copyToClipboard)
        m_environment.copyToClipboard(markdownReport());
    showToast(text(QStringLiteral("Copied combined Markdown report to clipboard."),
                   QStringLiteral("Birleşik Markdown raporu panoya kopyalandı.")),
              false);
}

void TaskStudioViewModel::copyDailyShutdownStandupMarkdown()
{
    const bool turkish = m_language == PelkLanguage::tr;
    if (m_environment.copyToClipboard)
        m_environment.copyToClipboard(
            TaskSmartFilterEngine::exportShutdownStandupMarkdown(dailyShutdownSummary(), turkish));
    showToast(text(QStringLiteral("Copied Daily Shutdown standup summary to clipboard."),
                   QStringLiteral("Gün sonu özet raporu panoya kopyalandı.")),
              false);
}
