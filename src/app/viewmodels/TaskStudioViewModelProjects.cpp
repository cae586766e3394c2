// Projects, sprint templates and copying the projects' rules into the
// sibling focus application's settings.

#include "TaskStudioViewModel.h"

#include <cstdio>

#include "engine/TaskSchedulingEngine.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkOrderedWorker.h"
#include "services/FocusStorageService.h"
#include "services/KeptProjectRules.h"
#include "StudioNoticeText.h"

#include <cmath>
#include <memory>

void TaskStudioViewModel::createProject(const QString &name, const QString &summary, quint32 colorHex,
                                        const QString &symbolName, bool isBillable, double hourlyRate,
                                        FocusCategory focusCategory, const QString &bundleNeedle,
                                        const QString &titleNeedle)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return;
    // JSON cannot carry NaN or infinity: such a rate would fail the write and
    // lose the project, so it is stored as no rate, like a negative one.
    const double rate = std::isfinite(hourlyRate) && hourlyRate > 0 ? hourlyRate : 0.0;
    const TaskProject project(QUuid::createUuid(), trimmedName, summary.trimmed(), colorHex, symbolName, isBillable,
                              rate, focusCategory, bundleNeedle.trimmed(), titleNeedle.trimmed(), false, now());
    if (!mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) { w.projects.append(project); }))
        return;
    if (m_workspace.settings.autoSyncProjectsToFocusRules) {
        syncProjectsToPelkFocus();
        return;
    }
    showToast(text(StudioNoticeText::projectCreated(trimmedName),
                   StudioNoticeText::projectCreated(trimmedName, StudioNoticeText::Language::turkish)),
              false);
}

void TaskStudioViewModel::archiveProject(const QUuid &id)
{
    mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        for (TaskProject &p : w.projects)
            if (p.id == id) {
                p.isArchived = true;
                break;
            }
    });
    if (m_selectedProjectFilterID == id)
        setSelectedProjectFilterID(std::nullopt);
}

void TaskStudioViewModel::applyTemplate(TaskTemplatePreset preset, const std::optional<QUuid> &projectID)
{
    RecordContext context = RecordContext::at(now());
    context.calendar = calendar();
    const QList<PelkTaskItem> generated = preset.generateTasks(projectID, context);
    if (!mutateWorkspace(QStringLiteral("Apply ") + preset.titleEN(),
                         preset.titleTR() + QStringLiteral(" şablonunu uygula"),
                         [&](TaskWorkspaceSnapshot &w) { w.tasks = generated + w.tasks; }))
        return;
    showToast(text(StudioNoticeText::templateApplied(preset.titleEN(), generated.size()),
                   StudioNoticeText::templateApplied(preset.titleTR(), generated.size(), StudioNoticeText::Language::turkish)),
              false);
}

void TaskStudioViewModel::syncProjectsToPelkFocus()
{
    const QList<TaskProject> projects = activeProjects();
    if (projects.isEmpty())
        return;
    // Read, merged and written on the focus files' thread; said once it is back.
    struct Outcome {
        bool unreadable = false;
        bool written = false;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    const quint64 serial = ++m_focusJobSerial;
    // Known here until its job is back: a quit before that keeps it
    // elsewhere, never drops it.
    m_rulesSyncsNotConfirmed.append({serial, projects});
    postFocusJob(
        [projects, outcome](FocusStorageService &storage) {
            FocusSettings settings = storage.loadSettings();
            // Defaults plus our rules would replace the sibling's own settings.
            outcome->unreadable = storage.lastReadFoundUnreadableFile();
            if (outcome->unreadable)
                return;
            settings.rules = TaskSchedulingEngine::mergeProjectRules(projects, settings.rules);
            outcome->written = storage.saveSettings(settings, &outcome->error);
        },
        [this, outcome, serial, count = projects.size()] {
            m_rulesSyncsNotConfirmed.removeIf([serial](const auto &sent) { return sent.first == serial; });
            if (outcome->unreadable) {
                showToast(text(StudioNoticeText::projectRulesNotSynced(false),
                               StudioNoticeText::projectRulesNotSynced(false, StudioNoticeText::Language::turkish)),
                          true);
                return;
            }
            if (!outcome->written) {
                // The sibling is told nothing: its settings file still holds the old rules.
                m_logger->error(QStringLiteral("Could not write PelkFocus settings: ") + outcome->error,
                                QStringLiteral("store"));
                showToast(text(StudioNoticeText::projectRulesNotSynced(true),
                               StudioNoticeText::projectRulesNotSynced(true, StudioNoticeText::Language::turkish)),
                          true);
                return;
            }
            tellPelkFocusOfNewRules();
            showToast(text(StudioNoticeText::projectRulesSynced(count),
                           StudioNoticeText::projectRulesSynced(count, StudioNoticeText::Language::turkish)),
                      false);
        });
}

void TaskStudioViewModel::tellPelkFocusOfNewRules()
{
    m_focusBridge->refreshPelkFocusStatus();
    if (m_focusBridge->isPelkFocusInstalled())
        m_focusBridge->sendProjectRulesSync();
}

void TaskStudioViewModel::keepUnsyncedProjectRules(std::chrono::steady_clock::time_point deadline)
{
    if (m_rulesSyncsNotConfirmed.isEmpty())
        return;
    // Each sync merges into what the one before it left: all of them, in
    // order, are one merge of their projects in turn.
    QList<TaskProject> projects;
    for (const auto &sent : std::as_const(m_rulesSyncsNotConfirmed))
        projects.append(sent.second);
    QString copy;
    try {
        copy = keepAtQuit(KeptCopies::projectRules, KeptProjectRules::encode(projects),
                          deadline + std::chrono::milliseconds(500))
                   .path;
    } catch (const Json::EncodeError &) {
        // Said below: no copy could be kept.
    }
    QString line = QStringLiteral("The project rules were not synced into ") + m_environment.focusStorage->baseDirectory()
                   + QStringLiteral("/settings.json before the app quit (the disk did not answer in time)");
    line += copy.isEmpty() ? QStringLiteral("; no copy of them could be kept: sync them again")
                           : QStringLiteral("; they are kept in ") + copy
                                 + QStringLiteral(", and the next start syncs them");
    logAndSay(PelkLogLevel::error, QStringLiteral("focus"), line);
}
