// Focus on tasks and blocks, the credit for finished built-in sessions,
// focus analytics from the sibling's folder and the focus bridge's hooks.

#include "TaskStudioViewModel.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "engine/FocusHeatmapEngine.h"
#include "engine/FocusReportExporter.h"
#include "foundation/PelkAppLogger.h"
#include "services/FocusStorageService.h"
#include "services/KeptFocusSessions.h"
#include "services/KeptProjectRules.h"
#include "services/SharedProductivityStore.h"
#include "support/TurkishFailureText.h"
#include "StudioNoticeText.h"
#include "foundation/PelkOrderedWorker.h"
#include "util/SystemErrorText.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

// What one refresh read of the sibling's files, and what the engines made
// of it there.
struct TaskStudioViewModel::FocusAnalyticsRead {
    QList<ActivitySlice> todaySlices;
    QList<CompletedFocusSession> sessions;
    FocusSettings settings;
    FocusSummary summary;
    FocusStreakSummary heatmap = FocusStreakSummary::empty();
    bool historyUnreadable = false;
    int historyError = 0;
    QString historyProblem;
    qsizetype sessionsWaiting = 0;
    KeptProjectRules::Applied keptRules;
};

void TaskStudioViewModel::postFocusJob(std::function<void(FocusStorageService &)> job, std::function<void()> done,
                                       std::function<void()> keep)
{
    ++m_focusJobsInFlight;
    FocusStorageService *storage = m_environment.focusStorage;
    m_focusWorker->post(
        this, [storage, job = std::move(job)] { job(*storage); },
        [this, done = std::move(done)] {
            --m_focusJobsInFlight;
            if (done)
                done();
        },
        std::move(keep));
}

void TaskStudioViewModel::confirmSessionsUpTo(quint64 serial)
{
    m_sessionsNotConfirmed.removeIf([serial](const auto &sent) { return sent.first <= serial; });
}

void TaskStudioViewModel::refreshFocusAnalytics()
{
    // One read at a time: those asked for meanwhile are one more, from what
    // the files hold once this one is back.
    if (m_focusRefreshInFlight) {
        m_focusRefreshAgain = true;
        return;
    }
    m_focusRefreshInFlight = true;
    const QDateTime at = now();
    const Calendar cal = calendar();
    auto read = std::make_shared<FocusAnalyticsRead>();
    const quint64 serial = ++m_focusJobSerial;
    const bool lookForKept = !std::exchange(m_keptWorkLookedFor, true);
    postFocusJob(
        [read, at, cal, lookForKept](FocusStorageService &storage) {
            // Rules syncs an earlier quit kept go in before the settings
            // are read.
            if (lookForKept)
                read->keptRules = KeptProjectRules::applyEarlier(storage, at);
            read->todaySlices = storage.loadSlices(FocusStorageService::dayKey(at, cal));
            read->settings = storage.loadSettings();
            // Sessions an earlier quit could not write wait with those
            // finished while the history could not be read; all go in
            // first, when it can be read again.
            const QStringList kept = lookForKept ? KeptFocusSessions::holdEarlier(storage, at) : QStringList();
            storage.writePendingSessions();
            if (storage.pendingSessionCount() == 0)
                KeptFocusSessions::remove(kept);
            read->sessions = storage.loadCompletedSessions();
            read->historyUnreadable = storage.lastHistoryUnreadable();
            read->historyError = storage.lastHistoryError();
            read->historyProblem = storage.lastHistoryProblem();
            read->sessionsWaiting = storage.pendingSessionCount();
            // A quit does not wait for 84 days on a slow disk: the worker
            // ending asks its thread to stop, and what is read is dropped.
            const QList<ActivitySlice> history = storage.loadSlicesForLast(
                heatmapDays, at, cal, [] { return PelkOrderedWorker::stopRequested(); });
            read->summary = FocusReportExporter::summarize(read->todaySlices, read->settings);
            read->heatmap = FocusHeatmapEngine::buildSummary(history, read->sessions, at, cal);
        },
        [this, read, serial] {
            m_focusRefreshInFlight = false;
            if (read->sessionsWaiting == 0)
                confirmSessionsUpTo(serial);
            sayKeptRulesApplied(read->keptRules);
            takeFocusAnalytics(std::move(*read));
            if (std::exchange(m_focusRefreshAgain, false))
                refreshFocusAnalytics();
        });
}

void TaskStudioViewModel::sayKeptRulesApplied(const KeptProjectRules::Applied &applied)
{
    const QString settings = m_environment.focusStorage->baseDirectory() + QStringLiteral("/settings.json");
    if (!applied.merged.isEmpty()) {
        m_logger->info(QStringLiteral("The project rules an earlier quit kept in ") + applied.merged.join(QStringLiteral(", "))
                           + QStringLiteral(" are synced into ") + settings,
                       QStringLiteral("focus"));
        tellPelkFocusOfNewRules();
    }
    if (!applied.left.isEmpty())
        m_logger->warn(QStringLiteral("The project rules an earlier quit kept in ") + applied.left.join(QStringLiteral(", "))
                           + QStringLiteral(" could not be synced into ") + settings + QStringLiteral(": ")
                           + applied.problem + QStringLiteral("; the next start tries again"),
                       QStringLiteral("focus"));
}

void TaskStudioViewModel::takeFocusAnalytics(FocusAnalyticsRead read)
{
    m_focusHistoryProblem.reset();
    m_focusHistoryProblemTR.reset();
    if (read.historyUnreadable) {
        // The system's reason for a file that could not be opened, in each
        // language; what could not be decoded as it is written there.
        const int error = read.historyError;
        m_focusHistoryProblem = error ? SystemErrorText::english(error) : read.historyProblem;
        m_focusHistoryProblemTR = error ? TurkishFailureText::systemError(error) : read.historyProblem;
    }
    m_focusSessionsWaiting = read.sessionsWaiting;
    m_focusSummary = std::move(read.summary);
    m_heatmapSummary = std::move(read.heatmap);
    m_todayFocusSlices = std::move(read.todaySlices);
    m_completedFocusSessions = std::move(read.sessions);
    const bool currencyChanged = read.settings.currencySymbol != m_currencySymbol;
    m_currencySymbol = read.settings.currencySymbol;
    m_focusSettings = std::move(read.settings);
    ++m_analyticsRevision;
    Q_EMIT todayFocusSlicesChanged();
    Q_EMIT completedFocusSessionsChanged();
    Q_EMIT focusSummaryChanged();
    Q_EMIT heatmapSummaryChanged();
    if (currencyChanged)
        Q_EMIT currencySymbolChanged();
    Q_EMIT derivedValuesChanged();
    recomputeMetrics();
}

void TaskStudioViewModel::recordFinishedSession(const CompletedFocusSession &session)
{
    auto waiting = std::make_shared<qsizetype>(0);
    const quint64 serial = ++m_focusJobSerial;
    // Known here until the history is known to hold it: a quit before that
    // keeps it elsewhere, never drops it.
    m_sessionsNotConfirmed.append({serial, session});
    postFocusJob(
        [session, waiting](FocusStorageService &storage) {
            // Held by the storage while the history cannot be read, and
            // written by the first refresh that can read it.
            storage.appendCompletedSession(session);
            *waiting = storage.pendingSessionCount();
        },
        [this, waiting, serial] {
            m_focusSessionsWaiting = *waiting;
            if (*waiting == 0)
                confirmSessionsUpTo(serial);
        });
}

void TaskStudioViewModel::wireFocusBridgeCallbacks()
{
    QPointer<TaskStudioViewModel> self(this);
    m_focusBridge->onFeedback = [self](const QString &text, bool isError) {
        if (self)
            self->showToast(text, isError);
    };
    m_focusBridge->onStandaloneSessionCompleted = [self](const std::optional<QUuid> &taskID, double seconds) {
        if (self)
            self->creditStandaloneSession(taskID, seconds);
    };
    m_focusBridge->onDockStateChanged = [self] {
        if (!self)
            return;
        self->publishTaskTelemetry();
        if (self->onMiniPanelSizeNeedsUpdate)
            self->onMiniPanelSizeNeedsUpdate();
    };
}

void TaskStudioViewModel::connectBridgeSignals()
{
    // The status item's title follows the sibling's countdown and the
    // built-in timer, second by second.
    TaskFocusBridgeCoordinator *bridge = m_focusBridge.get();
    connect(bridge, &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged, this,
            &TaskStudioViewModel::menuBarBadgeTitleChanged);
    connect(bridge, &TaskFocusBridgeCoordinator::isStandaloneTimerRunningChanged, this,
            &TaskStudioViewModel::menuBarBadgeTitleChanged);
    connect(bridge, &TaskFocusBridgeCoordinator::standaloneRemainingSecondsChanged, this,
            &TaskStudioViewModel::menuBarBadgeTitleChanged);
}

void TaskStudioViewModel::creditStandaloneSession(const std::optional<QUuid> &taskID, double seconds)
{
    bool clean = true;
    if (taskID) {
        const QDateTime stamp = now();
        clean = mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
            SharedProductivityStore::creditFocusSession(w, *taskID, seconds, true, stamp);
        });
    }
    refreshFocusAnalytics();
    if (!clean)
        return;
    const qint64 minutes = qint64(std::max(0.0, seconds) / 60.0);
    showToast(text(StudioNoticeText::focusSessionCredited(minutes),
                   StudioNoticeText::focusSessionCredited(minutes, StudioNoticeText::Language::turkish)),
              false);
}

void TaskStudioViewModel::startFocusOnTask(PelkTaskItem task, std::optional<qint64> durationMinutesOverride,
                                           bool triggerAutoMini)
{
    if (task.status == TaskStatus::inbox || task.status == TaskStatus::todo)
        setTaskStatus(task.id, TaskStatus::inProgress);
    std::optional<QString> projectName;
    if (const auto p = project(task.projectID))
        projectName = p->name;
    // The bridge sees the task as it was handed in, old status included.
    m_focusBridge->startFocus(task, projectName, durationMinutesOverride, m_workspace.settings, m_language);
    if (triggerAutoMini && m_workspace.settings.autoSwitchToMiniOnFocus && onSwitchToMiniCompanionRequested)
        onSwitchToMiniCompanionRequested();
}

void TaskStudioViewModel::startFocusOnTask(const QString &taskID, bool triggerAutoMini)
{
    const auto id = idFromText(taskID);
    if (!id)
        return;
    for (const PelkTaskItem &t : m_workspace.tasks)
        if (t.id == *id) {
            startFocusOnTask(t, std::nullopt, triggerAutoMini);
            return;
        }
}

void TaskStudioViewModel::startFocusOnNextBestTask()
{
    const std::optional<PelkTaskItem> task = nextBestTask();
    if (!task) {
        showToast(text(StudioNoticeText::noTaskToFocus(), StudioNoticeText::noTaskToFocus(StudioNoticeText::Language::turkish)), true);
        return;
    }
    startFocusOnTask(*task, std::nullopt, true);
}

void TaskStudioViewModel::startFocusOnTimeBlock(const TimeBlockSlot &block)
{
    if (block.taskID) {
        for (const PelkTaskItem &t : m_workspace.tasks)
            if (t.id == *block.taskID) {
                startFocusOnTask(t, block.durationMinutes, true);
                return;
            }
    }
    // No task (or it was deleted): a session under the block's title that
    // never enters the workspace.
    const QDateTime at = now();
    const PelkTaskItem transient(QUuid::createUuid(), block.title, QString(), TaskStatus::todo, TaskPriority::medium,
                                 std::nullopt, TaskEnergyLevel::medium, block.projectID, {}, {}, {},
                                 block.durationMinutes, 0, 0, std::nullopt, TaskRecurrenceRule(),
                                 TaskFocusShieldProfile(), false, at, at);
    startFocusOnTask(transient, block.durationMinutes, true);
}

void TaskStudioViewModel::writeWaitingFocusSessions(std::chrono::steady_clock::time_point deadline)
{
    // Sessions not yet known to be in the history get a last try, after
    // whatever the focus files' thread still has to do, until the quit's
    // bound; what is still not written then is kept on a local disk and
    // said, never dropped quietly.
    struct LastTry {
        std::atomic<bool> ran = false;
        bool written = false;
        int error = 0;
        QString problem;
    };
    auto lastTry = std::make_shared<LastTry>();
    const bool waiting = !m_sessionsNotConfirmed.isEmpty();
    if (waiting) {
        const quint64 serial = ++m_focusJobSerial;
        postFocusJob(
            [lastTry](FocusStorageService &storage) {
                lastTry->ran = true;
                lastTry->written = storage.writePendingSessions() && storage.pendingSessionCount() == 0;
                if (!lastTry->written) {
                    lastTry->error = storage.lastHistoryError();
                    lastTry->problem = storage.lastHistoryProblem();
                }
            },
            [this, lastTry, serial] {
                if (lastTry->written)
                    confirmSessionsUpTo(serial);
            });
    }
    const PelkOrderedWorker::Stopped stopped = m_focusWorker->stop(deadline);
    // What came back by then is taken: the sessions it wrote are confirmed,
    // and so are the rules syncs.
    takeQueuedResults();
    keepUnsyncedProjectRules(deadline);
    if (m_sessionsNotConfirmed.isEmpty())
        return;
    const bool answered = waiting && !stopped.underWay && lastTry->ran;
    const QString reason = !answered       ? QStringLiteral("the disk did not answer in time")
                           : lastTry->error ? SystemErrorText::english(lastTry->error)
                                            : lastTry->problem;
    const QString kept = keepUnwrittenSessions(deadline);
    QString line = QString::number(m_sessionsNotConfirmed.size())
                   + QStringLiteral(" finished focus session(s) could not be written to ")
                   + m_environment.focusStorage->baseDirectory() + QStringLiteral("/completed-sessions.json: ") + reason;
    line += kept.isEmpty() ? QStringLiteral("; no copy of them could be kept")
                           : QStringLiteral("; they are kept in ") + kept
                                 + QStringLiteral(", and the next start adds them to the history");
    logAndSay(PelkLogLevel::error, QStringLiteral("focus"), line);
}

QString TaskStudioViewModel::keepUnwrittenSessions(std::chrono::steady_clock::time_point deadline)
{
    QList<CompletedFocusSession> sessions;
    for (const auto &sent : std::as_const(m_sessionsNotConfirmed))
        sessions.append(sent.second);
    try {
        return keepAtQuit(KeptCopies::focusSessions, KeptFocusSessions::encode(sessions),
                          deadline + std::chrono::milliseconds(500))
            .path;
    } catch (const Json::EncodeError &) {
        return {};
    }
}
