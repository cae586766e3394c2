// Focus analytics from the sibling's folder and the focus bridge's hooks.

#include "TaskStudioViewModel.h"

#include "TaskFocusBridgeCoordinator.h"

#include "engine/FocusHeatmapEngine.h"
#include "engine/FocusReportExporter.h"
#include "services/FocusStorageService.h"

#include <QPointer>

void TaskStudioViewModel::refreshFocusAnalytics()
{
    const QDateTime at = now();
    const Calendar cal = calendar();
    FocusStorageService &storage = *m_environment.focusStorage;
    const QString today = FocusStorageService::dayKey(at, cal);
    QList<ActivitySlice> todaySlices = storage.loadSlices(today);
    const FocusSettings settings = storage.loadSettings();
    QList<CompletedFocusSession> sessions = storage.loadCompletedSessions();
    const QList<ActivitySlice> history = storage.loadSlicesForLast(heatmapDays, at, cal);

    m_focusSummary = FocusReportExporter::summarize(todaySlices, settings);
    m_heatmapSummary = FocusHeatmapEngine::buildSummary(history, sessions, at, cal);
    m_todayFocusSlices = std::move(todaySlices);
    m_completedFocusSessions = std::move(sessions);
    ++m_analyticsRevision;
    Q_EMIT todayFocusSlicesChanged();
    Q_EMIT completedFocusSessionsChanged();
    Q_EMIT focusSummaryChanged();
    Q_EMIT heatmapSummaryChanged();
    Q_EMIT derivedValuesChanged();
    recomputeMetrics();
}

void TaskStudioViewModel::wireFocusBridgeCallbacks()
{
    QPointer<TaskStudioViewModel> self(this);
    m_focusBridge->onFeedback = [self](const QString &text, bool isError) {
        if (self)
            self->showToast(text, isError);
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
