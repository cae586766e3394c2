// The live status and tile the suite reads, and the status item's title.

#include "TaskStudioViewModel.h"

#include "rows/TaskDisplayText.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "suite/PelkSuiteTelemetryBus.h"
#include "support/WorkspaceStoreWorker.h"

#include <algorithm>

namespace {

// Sizes below zero are written as 0; the position as it is.
std::optional<PelkScreenRect> liveFrame(const std::optional<QRectF> &frame)
{
    if (!frame)
        return std::nullopt;
    return PelkScreenRect(frame->x(), frame->y(), std::max(0.0, frame->width()), std::max(0.0, frame->height()));
}

} // namespace

PelkTaskLiveStatus TaskStudioViewModel::buildLiveStatus() const
{
    const std::optional<PelkTaskItem> &next = nextBestTask();
    return PelkTaskLiveStatus(
        now(), m_environment.pid, todayTasksOfFiltered().size(), m_metrics.completedTodayCount, m_metrics.overdueCount,
        inProgressCount(), m_metrics.plannedMinutesToday, m_metrics.dailyCapacityMinutes,
        next ? std::optional<QString>(idText(next->id)) : std::nullopt,
        next ? std::optional<QString>(TaskDisplayText::shown(next->title)) : std::nullopt,
        next ? next->remainingEstimatedMinutes() : defaultNextBestTaskMinutes, liveFrame(m_liveMiniPanelFrame),
        liveFrame(m_liveStudioWindowFrame), m_focusBridge->isFocusDockedInside());
}

PelkLiveActivityTile TaskStudioViewModel::buildLiveTile() const
{
    const std::optional<PelkTaskItem> &next = nextBestTask();
    const qint64 completed = m_metrics.completedTodayCount;
    const qint64 open = todayTasksOfFiltered().size();
    const qint64 overdue = m_metrics.overdueCount;
    const QString secondary = overdue >= 1 ? QStringLiteral("!") + QString::number(overdue)
                                           : QString::number(m_metrics.capacityUtilizationPercent) + QStringLiteral("%");
    return PelkLiveActivityTile(
        PelkSuiteApp::pelkTask, now(), m_environment.pid,
        next ? TaskDisplayText::shown(next->title) : QStringLiteral("Today's Tasks"),
        next ? TaskDisplayText::shown(next->title) : QStringLiteral("Bugünün Görevleri"),
        QString::number(completed) + u'/' + QString::number(completed + open), secondary,
        double(completed) / double(std::max<qint64>(1, completed + open)), QStringLiteral("checklist.checked"),
        overdue >= 1 ? PelkLiveActivityTile::Tone::warning : PelkLiveActivityTile::Tone::active,
        PelkLiveActivityTile::pelkTaskPriority);
}

void TaskStudioViewModel::publishTaskTelemetry()
{
    // Written on the store's thread, in turn with the workspace: the files
    // and the notice are no work for the window's thread.
    m_worker->post(nullptr,
                   [bus = m_environment.telemetryBus, status = buildLiveStatus(), tile = buildLiveTile()] {
                       bus->publishTaskStatus(status, true);
                       bus->publishLiveTile(tile, false);
                   },
                   {});
}

QString TaskStudioViewModel::menuBarBadgeTitle() const
{
    if (const std::optional<QString> countdown = m_focusBridge->activeExternalCountdownText())
        return QStringLiteral("🔥 ") + *countdown;
    if (m_focusBridge->isStandaloneTimerRunning())
        return QStringLiteral("\u23F1 ")
            + TaskFocusBridgeCoordinator::formatClock(m_focusBridge->standaloneRemainingSeconds());
    return QString::number(todayTasksOfFiltered().size());
}

void TaskStudioViewModel::updateLiveMiniPanelFrame(const std::optional<QRectF> &frame)
{
    if (frame == m_liveMiniPanelFrame)
        return;
    m_liveMiniPanelFrame = frame;
    publishTaskTelemetry();
}

void TaskStudioViewModel::updateLiveStudioWindowFrame(const std::optional<QRectF> &frame)
{
    if (frame == m_liveStudioWindowFrame)
        return;
    m_liveStudioWindowFrame = frame;
    publishTaskTelemetry();
}
