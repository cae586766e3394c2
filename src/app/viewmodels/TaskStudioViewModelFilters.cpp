// Filters, lenses and the derived lists the views read.

#include "TaskStudioViewModel.h"

#include "engine/TaskSchedulingEngine.h"
#include "engine/TaskSmartFilterEngine.h"
#include "services/FocusStorageService.h"

#include <algorithm>


// ---- Filter state -----------------------------------------------------------

void TaskStudioViewModel::filtersChanged()
{
    // The revision moves before the signals go out, because a directly connected slot may read a
    // derived list at once. With the old revision that read would match the cached key and return
    // the list for the previous filters.
    ++m_filterRevision;
    Q_EMIT derivedValuesChanged();
    Q_EMIT menuBarBadgeTitleChanged();
}

// Only asks views to read again; no revision moves here. A cached value is rebuilt on that read
// only if a part of its key has changed, so whoever alters the data must also advance the matching
// revision.
void TaskStudioViewModel::invalidateDerived()
{
    Q_EMIT derivedValuesChanged();
    Q_EMIT menuBarBadgeTitleChanged();
}

void TaskStudioViewModel::setSelectedLens(TaskSmartLens lens)
{
    // Setting the value already held stops here, so it sends no signal and costs no refiltering.
    // The other filter setters keep the same rule.
    if (lens == m_selectedLens)
        return;
    m_selectedLens = lens;
    Q_EMIT selectedLensChanged();
    filtersChanged();
}

void TaskStudioViewModel::setSelectedLensText(const QString &text)
{
    // Text that names no lens leaves the current one in place, since a lens is always set. The
    // project and priority text setters differ: a text that yields no value clears their filter.
    if (const auto lens = TaskSmartLens::fromRaw(text))
        setSelectedLens(*lens);
}

void TaskStudioViewModel::setSelectedProjectFilterID(const std::optional<QUuid> &id)
{
    if (id == m_selectedProjectFilterID)
        return;
    m_selectedProjectFilterID = id;
    Q_EMIT selectedProjectFilterIDChanged();
    filtersChanged();
}

QString TaskStudioViewModel::selectedProjectFilterIDText() const
{
    return idText(m_selectedProjectFilterID);
}

void TaskStudioViewModel::setSelectedProjectFilterIDText(const QString &text)
{
    setSelectedProjectFilterID(idFromText(text));
}

void TaskStudioViewModel::setSelectedPriorityFilter(const std::optional<TaskPriority> &priority)
{
    if (priority == m_selectedPriorityFilter)
        return;
    m_selectedPriorityFilter = priority;
    Q_EMIT selectedPriorityFilterChanged();
    filtersChanged();
}

QString TaskStudioViewModel::selectedPriorityFilterText() const
{
    return m_selectedPriorityFilter ? m_selectedPriorityFilter->rawValue() : QString();
}

void TaskStudioViewModel::setSelectedPriorityFilterText(const QString &text)
{
    setSelectedPriorityFilter(TaskPriority::fromRaw(text));
}

void TaskStudioViewModel::setSelectedTagFilter(const std::optional<QString> &tag)
{
    if (tag == m_selectedTagFilter)
        return;
    m_selectedTagFilter = tag;
    Q_EMIT selectedTagFilterChanged();
    filtersChanged();
}

void TaskStudioViewModel::setSelectedTagFilterText(const QString &text)
{
    // Empty text means no tag filter, not a filter on an empty tag.
    setSelectedTagFilter(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void TaskStudioViewModel::setSearchQuery(const QString &query)
{
    // The comparison is exact, so adding a trailing space counts as a new query and advances the
    // filter revision, even though filtersShowAll ignores surrounding spaces.
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    filtersChanged();
}

void TaskStudioViewModel::clearAllFilters()
{
    // Every one of the five is announced, changed or not: a view that reset
    // its own controls on the signal must see it.
    m_selectedLens = TaskSmartLens::allActive;
    Q_EMIT selectedLensChanged();
    m_selectedProjectFilterID.reset();
    Q_EMIT selectedProjectFilterIDChanged();
    m_selectedPriorityFilter.reset();
    Q_EMIT selectedPriorityFilterChanged();
    m_selectedTagFilter.reset();
    Q_EMIT selectedTagFilterChanged();
    m_searchQuery.clear();
    Q_EMIT searchQueryChanged();
    // The revision moves once, after all five resets, so one refiltering covers them. Going from
    // revision 7 to 8 here makes every list keyed on filters stale in a single step.
    filtersChanged();
}

// ---- Derived values ---------------------------------------------------------

TaskStudioViewModel::DerivedKey TaskStudioViewModel::derivedKey(bool workspace, bool filters, bool analytics,
                                                                bool selectedDay, bool day) const
{
    // Parts that are not asked for keep their defaults, so changes in them never make two keys
    // differ. If the filter revision goes from 4 to 5, filteredTasks gets a new key while
    // activeProjects, keyed on the workspace alone, keeps its cached list. A getter must ask for
    // every input its value reads, or it will serve an old one.
    DerivedKey key;
    if (workspace)
        key.workspace = m_workspaceRevision;
    if (filters)
        key.filters = m_filterRevision;
    if (analytics)
        key.analytics = m_analyticsRevision;
    if (selectedDay)
        key.selectedDay = m_selectedDayRevision;
    // The day is read from the clock, not from the midnight timer: a value
    // read just after midnight, before the timer fired, is already new.
    if (day)
        key.day = dayKeyNow();
    return key;
}

const QList<PelkTaskItem> &TaskStudioViewModel::filteredTasks() const
{
    // The key is taken before the clock is read for the filter. If midnight falls between the two,
    // the new day's list is stored under the old day and simply rebuilt on the next read; the
    // other order could keep yesterday's list all day.
    const DerivedKey key = derivedKey(true, true, false, false, true);
    if (m_filteredTasks.key != key) {
        // Counts real recomputations, not reads: a read answered from the cache never gets here.
        ++m_computations.filter;
        m_filteredTasks.value = TaskSmartFilterEngine::filter(
            m_workspace.tasks, m_workspace.tasks, m_workspace.projects, m_selectedLens, m_selectedProjectFilterID,
            m_selectedPriorityFilter, m_selectedTagFilter, m_searchQuery, now(), calendar());
        // Stored last, so that an exception during filtering leaves the old key and the next read
        // tries again.
        m_filteredTasks.key = key;
    }
    return m_filteredTasks.value;
}

qint64 TaskStudioViewModel::countForLens(TaskSmartLens lens) const
{
    // Counts cover the whole workspace whatever filters are set, so the filter revision is left
    // out. One pass fills the counts for all lenses, and asking for the next lens is a lookup.
    const DerivedKey key = derivedKey(true, false, false, false, true);
    if (m_lensCounts.key != key) {
        ++m_computations.lensCounts;
        m_lensCounts.value = TaskSmartFilterEngine::countsByLens(m_workspace.tasks, m_workspace.tasks, now(), calendar());
        m_lensCounts.key = key;
    }
    return m_lensCounts.value.value(int(lens.value), 0); // counts follow the order of the cases
}

int TaskStudioViewModel::countForLens(const QString &lens) const
{
    const auto parsed = TaskSmartLens::fromRaw(lens);
    // An unknown lens name gives 0, the same answer as a lens without tasks.
    return parsed ? int(countForLens(*parsed)) : 0;
}

const QList<PelkTaskItem> &TaskStudioViewModel::overdueTasks() const
{
    const DerivedKey key = derivedKey(true, true, false, false, true);
    if (m_overdueTasks.key != key) {
        // Built on the filtered list, so overdue tasks hidden by the current filters are not
        // included. Both caches use the same key parts and go stale together.
        const QList<PelkTaskItem> &filtered = filteredTasks();
        // The cutoff is the start of today rather than the present moment. It stays fixed until
        // midnight, which is why the day in the key is enough to keep this list current.
        const QDateTime startOfToday = calendar().startOfDay(now());
        QList<PelkTaskItem> overdue;
        for (const PelkTaskItem &task : filtered)
            if (task.isOverdueAfter(startOfToday))
                overdue.append(task);
        m_overdueTasks.value = std::move(overdue);
        m_overdueTasks.key = key;
    }
    return m_overdueTasks.value;
}

const std::optional<PelkTaskItem> &TaskStudioViewModel::nextBestTask() const
{
    // The suggestion ignores the filters, so changing them does not rank again. The result refers
    // into the cache and may be replaced by a later read; startFocusOnNextBestTask takes a copy
    // before it acts.
    const DerivedKey key = derivedKey(true, false, false, false, true);
    if (m_nextBestTask.key != key) {
        ++m_computations.rankedQueue;
        const QList<PelkTaskItem> queue =
            TaskSchedulingEngine::rankedActionableQueue(m_workspace.tasks, false, now(), calendar());
        m_nextBestTask.value = queue.isEmpty() ? std::nullopt : std::optional<PelkTaskItem>(queue.first());
        m_nextBestTask.key = key;
    }
    return m_nextBestTask.value;
}

qint64 TaskStudioViewModel::inProgressCount() const
{
    // Status alone decides this count, so neither the day nor the filters belong in the key.
    const DerivedKey key = derivedKey(true, false, false, false, false);
    if (m_inProgressCount.key != key) {
        m_inProgressCount.value = std::count_if(m_workspace.tasks.cbegin(), m_workspace.tasks.cend(),
                                                [](const PelkTaskItem &t) { return t.status == TaskStatus::inProgress; });
        m_inProgressCount.key = key;
    }
    return m_inProgressCount.value;
}

bool TaskStudioViewModel::filtersShowAll(TaskSmartLens lens, const std::optional<QUuid> &project,
                                         const std::optional<TaskPriority> &priority, const std::optional<QString> &tag,
                                         const QString &search)
{
    // A search of nothing but spaces counts as no search.
    return lens == TaskSmartLens::allActive && !project && !priority && !tag && search.trimmed().isEmpty();
}

qint64 TaskStudioViewModel::openTodayCount() const
{
    // The key has no filter part although the filters pick the branch below. That relies on both
    // branches giving the same number for one workspace and day; the first merely reuses the today
    // list cached for the views.
    const DerivedKey key = derivedKey(true, false, false, false, true);
    if (m_openTodayCount.key != key) {
        m_openTodayCount.value =
            filtersShowAll(m_selectedLens, m_selectedProjectFilterID, m_selectedPriorityFilter, m_selectedTagFilter,
                           m_searchQuery)
                ? todayTasksOfFiltered().size()
                : TaskSchedulingEngine::todayTasks(m_workspace.tasks, now(), calendar()).size();
        m_openTodayCount.key = key;
    }
    return m_openTodayCount.value;
}

std::optional<PelkTaskItem> TaskStudioViewModel::selectedTask() const
{
    if (!m_selectedTaskID)
        return std::nullopt;
    // The selected ID can outlive its task. When no task matches, the answer is the same as for no
    // selection.
    for (const PelkTaskItem &task : m_workspace.tasks)
        if (task.id == *m_selectedTaskID)
            return task;
    return std::nullopt;
}

const QList<TaskProject> &TaskStudioViewModel::activeProjects() const
{
    const DerivedKey key = derivedKey(true, false, false, false, false);
    if (m_activeProjects.key != key) {
        QList<TaskProject> active;
        for (const TaskProject &p : m_workspace.projects)
            if (!p.isArchived)
                active.append(p);
        m_activeProjects.value = std::move(active);
        m_activeProjects.key = key;
    }
    return m_activeProjects.value;
}

std::optional<TaskProject> TaskStudioViewModel::project(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    // Searches all projects, archived ones included, so a task in an archived project still finds
    // its project's name.
    for (const TaskProject &p : m_workspace.projects)
        if (p.id == *id)
            return p;
    return std::nullopt;
}

const DailyShutdownSummary &TaskStudioViewModel::dailyShutdownSummary() const
{
    // The analytics revision is needed because the summary also reads m_focusSummary, which
    // takeFocusAnalytics replaces without touching the workspace.
    const DerivedKey key = derivedKey(true, false, true, false, true);
    if (m_dailyShutdown.key != key) {
        ++m_computations.dailyShutdown;
        m_dailyShutdown.value = TaskSmartFilterEngine::buildDailyShutdown(m_workspace, m_focusSummary, now(), calendar());
        m_dailyShutdown.key = key;
    }
    return m_dailyShutdown.value;
}

const QList<CompletedFocusSession> &TaskStudioViewModel::completedFocusSessionsForSelectedDay() const
{
    // Sessions come from the focus history, not the workspace, so only the analytics and selected
    // day revisions count. The current day is left out because the match is against the chosen
    // day.
    const DerivedKey key = derivedKey(false, false, true, true, false);
    if (m_sessionsForSelectedDay.key != key) {
        const Calendar cal = calendar();
        QList<CompletedFocusSession> sessions;
        // Breaks are dropped, and a session belongs to the day it started: one running from 23:50
        // to 00:15 is listed under the first day only.
        for (const CompletedFocusSession &s : m_completedFocusSessions)
            if (!s.wasBreak && FocusStorageService::dayKey(s.startedAt, cal) == m_selectedDayKey)
                sessions.append(s);
        // Sessions with equal start times keep the order they have in the history.
        std::stable_sort(sessions.begin(), sessions.end(),
                         [](const CompletedFocusSession &a, const CompletedFocusSession &b) {
                             return a.startedAt < b.startedAt;
                         });
        m_sessionsForSelectedDay.value = std::move(sessions);
        m_sessionsForSelectedDay.key = key;
    }
    return m_sessionsForSelectedDay.value;
}

const QList<TimeBlockSlot> &TaskStudioViewModel::blocksForSelectedDay() const
{
    const DerivedKey key = derivedKey(true, false, false, true, false);
    if (m_blocksForSelectedDay.key != key) {
        QList<TimeBlockSlot> blocks;
        for (const TimeBlockSlot &b : m_workspace.timeBlocks)
            if (b.dayKey == m_selectedDayKey)
                blocks.append(b);
        // Blocks starting at 600, 540 and 540 come out as 540, 540, 600, with the two equal ones
        // in their workspace order, so they do not swap places between rebuilds.
        std::stable_sort(blocks.begin(), blocks.end(), [](const TimeBlockSlot &a, const TimeBlockSlot &b) {
            return a.startMinuteOfDay < b.startMinuteOfDay;
        });
        m_blocksForSelectedDay.value = std::move(blocks);
        m_blocksForSelectedDay.key = key;
    }
    return m_blocksForSelectedDay.value;
}

const QList<PelkTaskItem> &TaskStudioViewModel::todayTasksOfFiltered() const
{
    // The filter revision belongs here, unlike in openTodayCount, because this list holds only
    // today's tasks that pass the current filters.
    const DerivedKey key = derivedKey(true, true, false, false, true);
    if (m_todayOfFiltered.key != key) {
        const QList<PelkTaskItem> &filtered = filteredTasks();
        ++m_computations.todayList;
        m_todayOfFiltered.value = TaskSchedulingEngine::todayTasks(filtered, now(), calendar());
        m_todayOfFiltered.key = key;
    }
    return m_todayOfFiltered.value;
}
