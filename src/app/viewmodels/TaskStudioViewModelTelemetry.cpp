// The live status and tile the suite reads, and the status item's title.

#include "TaskStudioViewModel.h"

#include "rows/TaskDisplayText.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSchedulingEngine.h"
#include "engine/TaskSmartFilterEngine.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "foundation/PelkOrderedWorker.h"

#include <QPointer>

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

PelkTaskLiveStatus TaskStudioViewModel::liveStatus(const QDateTime &at, qint32 pid, const PublishedValues &values,
                                                   const std::optional<QRectF> &miniFrame,
                                                   const std::optional<QRectF> &studioFrame, bool docked)
{
    const std::optional<PelkTaskItem> &next = values.nextBestTask;
    const CombinedProductivityMetrics &metrics = values.metrics;
    return PelkTaskLiveStatus(
        at, pid, values.openTodayCount, metrics.completedTodayCount, metrics.overdueCount,
        values.inProgressCount, metrics.plannedMinutesToday, metrics.dailyCapacityMinutes,
        next ? std::optional<QString>(idText(next->id)) : std::nullopt,
        next ? std::optional<QString>(TaskDisplayText::shown(next->title)) : std::nullopt,
        next ? next->remainingEstimatedMinutes() : defaultNextBestTaskMinutes, liveFrame(miniFrame),
        liveFrame(studioFrame), docked);
}

PelkLiveActivityTile TaskStudioViewModel::liveTile(const QDateTime &at, qint32 pid, const PublishedValues &values)
{
    const std::optional<PelkTaskItem> &next = values.nextBestTask;
    const qint64 completed = values.metrics.completedTodayCount;
    const qint64 open = values.openTodayCount;
    const qint64 overdue = values.metrics.overdueCount;
    const QString secondary = overdue >= 1 ? QStringLiteral("!") + QString::number(overdue)
                                           : QString::number(values.metrics.capacityUtilizationPercent) + QStringLiteral("%");
    return PelkLiveActivityTile(
        PelkSuiteApp::pelkTask, at, pid,
        next ? TaskDisplayText::shown(next->title) : QStringLiteral("Today's Tasks"),
        next ? TaskDisplayText::shown(next->title) : QStringLiteral("Bugünün Görevleri"),
        QString::number(completed) + u'/' + QString::number(completed + open), secondary,
        double(completed) / double(std::max<qint64>(1, completed + open)), QStringLiteral("checklist.checked"),
        overdue >= 1 ? PelkLiveActivityTile::Tone::warning : PelkLiveActivityTile::Tone::active,
        PelkLiveActivityTile::pelkTaskPriority);
}

PelkTaskLiveStatus TaskStudioViewModel::buildLiveStatus() const
{
    PublishedValues values;
    values.openTodayCount = openTodayCount();
    values.nextBestTask = nextBestTask();
    values.inProgressCount = inProgressCount();
    values.metrics = m_metrics;
    return liveStatus(now(), m_environment.pid, values, m_liveMiniPanelFrame, m_liveStudioWindowFrame,
                      m_focusBridge->isFocusDockedInside());
}

PelkLiveActivityTile TaskStudioViewModel::buildLiveTile() const
{
    PublishedValues values;
    values.openTodayCount = openTodayCount();
    values.nextBestTask = nextBestTask();
    values.metrics = m_metrics;
    return liveTile(now(), m_environment.pid, values);
}

bool TaskStudioViewModel::holdsWhatTheFileHolds() const
{
    // Before the first read, what is held is nothing or the captures made
    // meanwhile; a file that could not be read leaves what is held short of
    // what it holds until a write of ours has gone through. A file missing
    // at the start is a new, empty workspace: that is the truth.
    return m_loadedOnce && (m_file->heldFromFile() || m_startState == WorkspaceFileState::missing);
}

void TaskStudioViewModel::publishTaskTelemetry()
{
    // Built and written on a thread of its own: filtering, ranking and the
    // metrics over a large workspace, the files and the notice are no work
    // for the window's thread, and a workspace folder that takes seconds a
    // call (its reads and saves on the store's thread) never holds what the
    // suite is told. Every input is taken here, so what is published is what
    // the window would compute.
    auto values = std::make_shared<PublishedValues>();
    values->filtered = derivedKey(true, true, false, false, true);
    values->nextBest = derivedKey(true, false, false, false, true);
    values->inProgress = derivedKey(true, false, false, false, false);
    values->analytics = m_analyticsRevision;
    // Readers keep what was last published rather than hear of a workspace
    // that is not the file's: the tray would count no tasks for as long as
    // the first read takes.
    const bool write = holdsWhatTheFileHolds();
    // A publish that a later one overtakes before it begins is left out:
    // only the newest inputs are worth the work and the files.
    const quint64 generation = ++*m_livePublishGeneration;
    ++m_publishesInFlight;
    m_liveWorker->post(
        this,
        [bus = m_environment.telemetryBus, values, workspace = m_workspace, slices = m_todayFocusSlices,
         lens = m_selectedLens, project = m_selectedProjectFilterID, priority = m_selectedPriorityFilter,
         tag = m_selectedTagFilter, search = m_searchQuery, at = now(), cal = calendar(), pid = m_environment.pid,
         miniFrame = m_liveMiniPanelFrame, studioFrame = m_liveStudioWindowFrame,
         docked = m_focusBridge->isFocusDockedInside(), write, generation,
         newest = m_livePublishGeneration] {
            PublishedValues &v = *values;
            if (generation != newest->load()) {
                v.overtaken = true;
                return;
            }
            v.filteredTasks = TaskSmartFilterEngine::filter(workspace.tasks, workspace.tasks, workspace.projects, lens,
                                                            project, priority, tag, search, at, cal);
            v.todayOfFiltered = TaskSchedulingEngine::todayTasks(v.filteredTasks, at, cal);
            // What the suite is told is the workspace's, never the search's;
            // with no filter, the today list already is the workspace's.
            v.todayLists = 1;
            if (filtersShowAll(lens, project, priority, tag, search)) {
                v.openTodayCount = v.todayOfFiltered.size();
            } else {
                v.openTodayCount = TaskSchedulingEngine::todayTasks(workspace.tasks, at, cal).size();
                ++v.todayLists;
            }
            const QList<PelkTaskItem> queue = TaskSchedulingEngine::rankedActionableQueue(workspace.tasks, false, at, cal);
            if (!queue.isEmpty())
                v.nextBestTask = queue.first();
            v.inProgressCount = std::count_if(workspace.tasks.cbegin(), workspace.tasks.cend(),
                                              [](const PelkTaskItem &t) { return t.status == TaskStatus::inProgress; });
            v.metrics = TaskAnalyticsEngine::computeMetrics(workspace, slices, at, cal);
            if (!write)
                return;
            bus->publishTaskStatus(liveStatus(at, pid, v, miniFrame, studioFrame, docked), true);
            bus->publishLiveTile(liveTile(at, pid, v), false);
        },
        [self = QPointer<TaskStudioViewModel>(this), values] {
            if (self)
                self->takePublishedValues(std::move(*values));
        });
}

void TaskStudioViewModel::takePublishedValues(PublishedValues values)
{
    --m_publishesInFlight;
    if (values.overtaken)
        return;
    m_computations.publishedTodayLists += values.todayLists;
    // Taken only while they are still the values of what is held (same
    // workspace, filters, focus analytics and day) and only where a cache
    // does not hold them already.
    const auto take = [](auto &cache, const DerivedKey &now, const DerivedKey &computed, auto &&value) {
        if (computed == now && cache.key != now) {
            cache.value = std::forward<decltype(value)>(value);
            cache.key = now;
        }
    };
    const DerivedKey filtered = derivedKey(true, true, false, false, true);
    take(m_filteredTasks, filtered, values.filtered, std::move(values.filteredTasks));
    take(m_todayOfFiltered, filtered, values.filtered, std::move(values.todayOfFiltered));
    take(m_nextBestTask, derivedKey(true, false, false, false, true), values.nextBest, std::move(values.nextBestTask));
    take(m_openTodayCount, derivedKey(true, false, false, false, true), values.nextBest, values.openTodayCount);
    take(m_inProgressCount, derivedKey(true, false, false, false, false), values.inProgress, values.inProgressCount);
    if (values.nextBest == derivedKey(true, false, false, false, true) && values.analytics == m_analyticsRevision
        && values.metrics != m_metrics) {
        m_metrics = std::move(values.metrics);
        Q_EMIT metricsChanged();
    }
}

QString TaskStudioViewModel::menuBarBadgeTitle() const
{
    if (const std::optional<QString> countdown = m_focusBridge->activeExternalCountdownText())
        return QStringLiteral("🔥 ") + *countdown;
    if (m_focusBridge->isStandaloneTimerRunning())
        return QStringLiteral("\u23F1 ")
            + TaskFocusBridgeCoordinator::formatClock(m_focusBridge->standaloneRemainingSeconds());
    return QString::number(openTodayCount());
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
