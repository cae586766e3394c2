/*
 * Assembles a day's dashboard: metric tiles, an overdue banner, a suggested task, the open queue,
 * the completed list and a preview of the line being typed. Rebuild refreshes a shared context
 * first, because the tiles, the suggested task and the rows read from it, and ends with the
 * preview. Two lighter paths spare the full pass: selection and focus changes update only the live
 * part of the rows, and typing redoes only the preview. Actions on a task parse its ID and hand
 * the change to the view model.
 */
#include "TaskTodayCommandPresenter.h"

#include "viewlogic/TaskQuickCaptureHotKey.h"

#include "rows/TaskDisplayText.h"

#include "viewlogic/TaskCaptureChips.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "engine/TaskNaturalLanguageParser.h"
#include "services/FocusStorageService.h"
#include "util/CoreFormat.h"

namespace {

// The values must keep the order of KpiRole, the roles m_kpis is made with. Progress becomes two
// values, a flag and a number, so a tile without a bar can be told from one whose bar stands at 0.
QList<QVariant> kpi(const QString &key, const QString &title, const QString &value, const QString &subtitle,
                    const QColor &tint, std::optional<double> progress)
{
    return {key, title, value, subtitle, tint, progress.has_value(), progress.value_or(0.0)};
}

} // namespace

TaskTodayCommandPresenter::TaskTodayCommandPresenter(QObject *parent)
    : StudioPresenter(parent),
      m_ui(new TodayCommandUIState(this)),
      m_pills(PresenterRowsModel::forRoles<TaskCaptureChips::Role>(this)),
      m_kpis(PresenterRowsModel::forRoles<KpiRole>(this)),
      m_queue(TaskRowCard::newModel(this)),
      m_completed(TaskRowCard::newModel(this))
{
    // The accents need no view model, so they are set once here; refreshContext fills in the rest
    // and leaves them alone.
    m_context.accent = studioAccent();
    m_context.focusAccent = studioFocusAccent();
    // Typing refreshes the preview directly, without the cost of a rebuild of the lists.
    connect(m_ui, &TodayCommandUIState::quickAddInputChanged, this, &TaskTodayCommandPresenter::rebuildPreview);
}

// Defined here, where TaskDependencyIndex is a complete type, as the unique_ptr in m_blockers
// needs when it deletes the index.
TaskTodayCommandPresenter::~TaskTodayCommandPresenter() = default;

QColor TaskTodayCommandPresenter::focusButtonFill()
{
    return StudioPresenter::tinted(studioFocusAccent(), 0.20);
}

QColor TaskTodayCommandPresenter::focusButtonBorder()
{
    return StudioPresenter::tinted(studioFocusAccent(), 0.50);
}

void TaskTodayCommandPresenter::connectInputs(TaskStudioViewModel &vm)
{
    for (const auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::derivedValuesChanged,
                              &TaskStudioViewModel::metricsChanged, &TaskStudioViewModel::heatmapSummaryChanged,
                              &TaskStudioViewModel::languageChanged, &TaskStudioViewModel::dayChanged,
                              &TaskStudioViewModel::desktopSupportChanged})
        connect(&vm, signal, this, &TaskTodayCommandPresenter::scheduleRebuild);
    // Selecting a task alters only how existing rows look, so it takes the lighter path.
    connect(&vm, &TaskStudioViewModel::selectedTaskIDChanged, this, &TaskTodayCommandPresenter::refreshLiveState);
    TaskFocusBridgeCoordinator *bridge = vm.focusBridge();
    // This needs a rebuild and not just a live refresh, because the suggested task's focus label
    // is chosen by whether PelkFocus is installed.
    connect(bridge, &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
            &TaskTodayCommandPresenter::scheduleRebuild);
    connect(bridge, &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged, this,
            &TaskTodayCommandPresenter::refreshLiveState);
    connect(bridge, &TaskFocusBridgeCoordinator::standaloneTaskIDChanged, this,
            &TaskTodayCommandPresenter::refreshLiveState);
}

// Must run before anything in rebuild reads m_context.
void TaskTodayCommandPresenter::refreshContext(TaskStudioViewModel &vm)
{
    const QList<PelkTaskItem> &tasks = vm.workspace().tasks;
    // The dependency index is built again only when the workspace's revision has moved, so a
    // rebuild for a new language or a new day reuses it.
    if (!m_blockers || m_blockersRevision != vm.workspaceRevision()) {
        m_blockers = std::make_unique<TaskDependencyIndex>(tasks);
        m_blockersRevision = vm.workspaceRevision();
    }
    // Both pointers are borrowed: the list belongs to the view model's workspace and the index to
    // m_blockers. They are set at every call, as either may have been replaced since the last one.
    m_context.allTasks = &tasks;
    m_context.blockers = m_blockers.get();
    m_context.projects.clear();
    // The first project with a given ID is kept if the workspace holds duplicates.
    for (const TaskProject &project : vm.workspace().projects)
        if (!m_context.projects.contains(project.id))
            m_context.projects.insert(project.id, project);
    m_context.selectedTaskID = vm.selectedTaskID();
    m_context.focus = TaskFocusLink::of(*vm.focusBridge());
    m_context.language = vm.language();
}

void TaskTodayCommandPresenter::refreshLiveState()
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    const TaskFocusLink focus = TaskFocusLink::of(*vm->focusBridge());
    // Several signals lead here, and some change nothing the rows show; equal values end the call
    // before any row is touched.
    if (focus == m_context.focus && vm->selectedTaskID() == m_context.selectedTaskID)
        return;
    // The context is updated before the rows, since applyLiveState takes the new state from it. It
    // also becomes the value the next call compares with.
    m_context.focus = focus;
    m_context.selectedTaskID = vm->selectedTaskID();
    TaskRowCard::applyLiveState(*m_queue, m_context);
    TaskRowCard::applyLiveState(*m_completed, m_context);
}

QList<PelkTaskItem> TaskTodayCommandPresenter::completedToday(const QList<PelkTaskItem> &tasks, const QDateTime &now,
                                                              const Calendar &calendar)
{
    const QDateTime start = calendar.startOfDay(now);
    // The end is found by calendar days and not by adding 24 hours, so a day of 23 or 25 hours at
    // a clock change is still covered exactly.
    const QDateTime end = calendar.startOfDay(calendar.addingDays(start, 1));
    QList<PelkTaskItem> out;
    // The status is checked as well as the time, so a reopened task that kept its completion time
    // is left out, as is a completed one without a time. The range is half open: a task finished
    // at 00:00 today counts, one at the next midnight does not. The result keeps the order of the
    // input.
    for (const PelkTaskItem &task : tasks)
        if (task.status.isCompleted() && task.completedAt && *task.completedAt >= start && *task.completedAt < end)
            out.append(task);
    return out;
}

void TaskTodayCommandPresenter::rebuild(TaskStudioViewModel &vm)
{
    refreshContext(vm);
    const QString unit = text(QStringLiteral("m"), QStringLiteral("dk"));
    const bool tr = vm.language() == PelkLanguage::tr;
    const auto num = [](qint64 n) { return QString::number(n); };

    m_placeholder = text(QStringLiteral("Natural capture: \"Ship API cache #QuespoOn @backend !1 ~50m tomorrow 14:00 weekly\""),
                         QStringLiteral("Doğal dil ile ekle: \"API önbellek yaz #QuespoOn @backend !1 ~50dk yarın 14:00 her hafta\""));
    m_addLabel = text(QStringLiteral("Add to Today"), QStringLiteral("Bugüne Ekle"));

    // KPI row.
    const CombinedProductivityMetrics &metrics = vm.metrics();
    const qint64 planned = metrics.plannedMinutesToday;
    const qint64 capacity = metrics.dailyCapacityMinutes;
    const qint64 percent = metrics.capacityUtilizationPercent;
    // This unit is glued straight to its number, so the Turkish one brings its own space: "50m"
    // but "50 dk". The plain unit above goes into a pattern that already has the space.
    const QString minuteUnit = tr ? QStringLiteral(" dk") : QStringLiteral("m");
    // A day filled exactly to capacity does not count as overbooked.
    const bool overbooked = planned > capacity;
    // In the Turkish patterns "%%1" is a literal percent sign followed by the placeholder, so 80
    // gives "%80", with the sign in front as Turkish writes it.
    QString capacitySubtitle;
    if (overbooked)
        capacitySubtitle = tr ? QStringLiteral("Kapasite aşıldı (%%1)").arg(percent) : QStringLiteral("Overbooked (%1%)").arg(percent);
    else
        capacitySubtitle = tr ? QStringLiteral("%%1 planlandı").arg(percent) : QStringLiteral("%1% planned").arg(percent);
    // 240 planned of 480 gives 0.5, and 600 of 480 stops at 1. Raising the divisor to at least 1
    // avoids a division by zero: with no capacity, 30 planned minutes show a full bar and 0 an
    // empty one.
    const double progress = std::min(1.0, double(planned) / double(std::max<qint64>(capacity, 1)));
    const qint64 streak = vm.heatmapSummary().currentStreakDays;
    const qint64 accuracy = metrics.estimationAccuracyPercent;
    m_kpis->setRows({
        kpi(QStringLiteral("capacity"), text(QStringLiteral("Today's Capacity"), QStringLiteral("Günlük Kapasite")),
            num(planned) + minuteUnit + QStringLiteral(" / ") + num(capacity) + minuteUnit, capacitySubtitle,
            overbooked ? PelkGlassTokens::warning() : m_context.accent, std::max(0.0, progress)),
        kpi(QStringLiteral("completed"), text(QStringLiteral("Completed Today"), QStringLiteral("Bugün Tamamlanan")),
            num(metrics.completedTodayCount),
            tr ? QStringLiteral("Son 7 günde %1").arg(metrics.completedLast7DaysCount)
               : QStringLiteral("%1 in last 7 days").arg(metrics.completedLast7DaysCount),
            PelkGlassTokens::success(), std::nullopt),
        kpi(QStringLiteral("focus"), text(QStringLiteral("Focus Pomodoros"), QStringLiteral("Odak Pomodoro")),
            QStringLiteral("🍅 ") + num(metrics.totalCompletedPomodoros),
            tr ? QStringLiteral("%1g seri · %%2 tahmin").arg(streak).arg(accuracy)
               : QStringLiteral("%1d streak · %2% acc").arg(streak).arg(accuracy),
            m_context.focusAccent, std::nullopt),
    });

    // Overdue banner.
    const qint64 overdue = vm.overdueTasks().size();
    // The message is built even at zero; only this flag decides whether the banner shows.
    m_overdueVisible = overdue > 0;
    m_overdueMessage = tr ? QStringLiteral("%1 gecikmiş görev var — hepsini tek tıkla bugüne çekmek ister misiniz?").arg(overdue)
                          : QStringLiteral("%1 overdue task(s) need attention — pull them cleanly into Today?").arg(overdue);
    m_rescheduleLabel = text(QStringLiteral("Reschedule to Today"), QStringLiteral("Bugüne Aktar"));

    // Hero card.
    m_hero.clear();
    // With no suggestion the map stays empty as cleared above, so nothing of an earlier task
    // lingers in it.
    if (const auto &best = vm.nextBestTask()) {
        const PelkTaskItem &task = *best;
        QString projectText;
        QColor projectColor;
        // A task without a known project leaves the project text empty and its color an invalid
        // QColor.
        if (task.projectID)
            if (const auto found = m_context.projects.constFind(*task.projectID); found != m_context.projects.cend()) {
                projectText = QStringLiteral("#") + TaskDisplayText::shown(found->name);
                projectColor = pelkColor(found->colorHex);
            }
        m_hero = {
            {QStringLiteral("taskId"), CoreFormat::uuidText(task.id)},
            {QStringLiteral("header"), text(QStringLiteral("RECOMMENDED NEXT DEEP WORK"),
                                            QStringLiteral("ÖNERİLEN SIRADAKİ DERİN ODAK"))},
            {QStringLiteral("priorityCode"), task.priority.shortCode()},
            {QStringLiteral("priorityColor"), pelkColor(task.priority.colorHex())},
            {QStringLiteral("priorityFill"), StudioPresenter::tinted(pelkColor(task.priority.colorHex()), 0.16)},
            {QStringLiteral("projectText"), projectText},
            {QStringLiteral("projectColor"), projectColor},
            {QStringLiteral("projectFill"), StudioPresenter::tinted(projectColor, 0.16)},
            {QStringLiteral("title"), TaskDisplayText::shown(task.title)},
            {QStringLiteral("minutesText"), QStringLiteral("~%1 %2").arg(task.remainingEstimatedMinutes()).arg(unit)},
            {QStringLiteral("pomodoroText"),
             QStringLiteral("%1/%2 🍅").arg(task.completedPomodoros).arg(task.estimatedPomodoros())},
            {QStringLiteral("energyText"), text(task.energyLevel.labelEN(), task.energyLevel.labelTR())},
            {QStringLiteral("energySymbol"), task.energyLevel.symbolName()},
            {QStringLiteral("inspectLabel"), text(QStringLiteral("Inspect"), QStringLiteral("Detay"))},
            {QStringLiteral("focusLabel"), vm.focusBridge()->isPelkFocusInstalled()
                                               ? text(QStringLiteral("Focus in PelkFocus"), QStringLiteral("PelkFocus ile Odaklan"))
                                               : text(QStringLiteral("Start Focus"), QStringLiteral("Odağı Başlat"))},
        };
    }

    // Queue and completed list.
    const QList<PelkTaskItem> &queue = vm.todayTasksOfFiltered();
    m_queue->setRows(m_queueRows.rows(queue, m_context));
    // Completed tasks are picked from the whole workspace, not from the queue above.
    const QList<PelkTaskItem> done = completedToday(vm.workspace().tasks, vm.now(), vm.calendar());
    m_completed->setRows(m_completedRows.rows(done, m_context));

    m_queueTitle = text(QStringLiteral("Today's Execution Queue ("), QStringLiteral("Bugünün Uygulama Kuyruğu ("))
                   + num(queue.size()) + QStringLiteral(")");
    m_shutdownLabel = text(QStringLiteral("Daily Shutdown"), QStringLiteral("Gün Sonu Kapanışı"));
    m_autoTimeboxLabel = text(QStringLiteral("Auto-Timebox Day"), QStringLiteral("Günü Otomatik Planla"));
    m_emptyMessage = emptyListText(
        QStringLiteral("Your Today queue is clear! Type a natural-language task above (e.g. \"Ship feature #Work !1 ~50m today\") or launch a workflow template."),
        QStringLiteral("Bugünkü görev kuyruğunuz tertemiz! Yukarıya doğal dille ilk görevinizi yazın (örn. \"Özelliği bitir #Proje !1 ~50dk bugün\") veya bir şablon başlatın."));
    const QString hotKey = TaskQuickCaptureHotKey::inForce(vm.desktopSupport());
    // Without a hotkey in force the label drops the parentheses instead of showing an empty pair.
    m_quickCaptureLabel = hotKey.isEmpty()
        ? text(QStringLiteral("Quick Capture"), QStringLiteral("Hızlı Yakala"))
        : text(QStringLiteral("Quick Capture (%1)"), QStringLiteral("Hızlı Yakala (%1)")).arg(hotKey);
    m_templatesLabel = text(QStringLiteral("Browse Sprint Templates"), QStringLiteral("Sprint Şablonlarına Bak"));
    m_completedTitle = text(QStringLiteral("Completed Today ("), QStringLiteral("Bugün Tamamlananlar (")) + num(done.size())
                       + QStringLiteral(")");
    // The preview reads the language, the clock and the pomodoro length too.
    rebuildPreview();
}

void TaskTodayCommandPresenter::rebuildPreview()
{
    // The input signal can bring us here while there is no view model, so it is checked as part of
    // the visibility below.
    TaskStudioViewModel *vm = viewModel();
    const QString input = m_ui->quickAddInput();
    // Blank or space-only input hides the preview. The flag also implies a view model, which is
    // what allows the block below to use it unchecked.
    const bool visible = vm && !input.trimmed().isEmpty();
    QList<PresenterRowsModel::Row> pills;
    if (visible) {
        const Calendar calendar = vm->calendar();
        // The parser trims the line itself; it sees the field as typed.
        const ParsedTaskDraft draft = TaskNaturalLanguageParser::parse(
            input, vm->now(), calendar, vm->workspace().settings.defaultPomodoroMinutes);
        pills = TaskCaptureChips::rows(draft, calendar, vm->language(), 0.16);
    }
    // The pills and the flag are in place before the signal goes out, so a handler that reads them
    // sees the new state. For blank input this empties the row.
    m_pills->setRows(std::move(pills));
    m_previewVisible = visible;
    Q_EMIT previewChanged();
}

// True means the task was added. On a refusal the typed line stays in the field, so the user can
// correct it.
bool TaskTodayCommandPresenter::submit()
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return false;
    const QString trimmed = m_ui->quickAddInput().trimmed();
    if (trimmed.isEmpty())
        return false;
    // Adding the task may run code that discards this presenter and, with it, its child m_ui; the
    // guarded copy can still be tested after the call.
    QPointer<TodayCommandUIState> ui = m_ui;
    if (!vm->quickAddTask(trimmed, TaskStatus::todo, true))
        return false;
    // Clearing the field fires quickAddInputChanged, which removes the preview through
    // rebuildPreview.
    if (ui)
        ui->setQuickAddInput(QString());
    return true;
}

void TaskTodayCommandPresenter::rescheduleOverdue()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->rolloverOverdueTasksToToday();
}

void TaskTodayCommandPresenter::inspectHero()
{
    // With no suggested task the lookup gives an empty string, which is left to selectTask to
    // parse.
    selectTask(m_hero.value(QStringLiteral("taskId")).toString());
}

void TaskTodayCommandPresenter::focusHero()
{
    focusTask(m_hero.value(QStringLiteral("taskId")).toString());
}

void TaskTodayCommandPresenter::openDailyShutdown()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setPresentingDailyShutdown(true);
}

void TaskTodayCommandPresenter::autoTimeboxDay()
{
    // Leaving the tab discards this presenter, so the view model is held here.
    QPointer<TaskStudioViewModel> vm = viewModel();
    if (!vm)
        return;
    // The tab has to change first, so from here on only the local pointer may be used and no
    // member. It is tested again because the switch can run arbitrary handlers.
    vm->setActiveTab(TaskStudioTab::timebox);
    if (vm)
        vm->autoTimeboxToday();
}

void TaskTodayCommandPresenter::openQuickCapture()
{
    TaskStudioViewModel *vm = viewModel();
    // The handler is optional; with none set, the request is dropped.
    if (vm && vm->onOpenQuickCaptureRequested)
        vm->onOpenQuickCaptureRequested();
}

void TaskTodayCommandPresenter::browseTemplates()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setActiveTab(TaskStudioTab::projects);
}

void TaskTodayCommandPresenter::selectTask(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    // An ID that does not parse leaves the current selection alone instead of clearing it.
    if (const auto id = CoreFormat::parseUuid(taskID); vm && id)
        vm->setSelectedTaskID(*id);
}

void TaskTodayCommandPresenter::toggleCompletion(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    if (const auto id = CoreFormat::parseUuid(taskID); vm && id)
        vm->toggleTaskCompletion(*id);
}

void TaskTodayCommandPresenter::focusTask(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    const auto id = CoreFormat::parseUuid(taskID);
    if (!vm || !id)
        return;
    // The task is looked up in the current workspace, so an ID from a row whose task has since
    // gone starts nothing.
    for (const PelkTaskItem &task : vm->workspace().tasks)
        if (task.id == *id) {
            // The return ends the loop at once, before it can step on through a list that starting
            // the focus may have changed.
            vm->startFocusOnTask(task, std::nullopt, true);
            return;
        }
}

void TaskTodayCommandPresenter::toggleCompletedList()
{
    // The completed rows are built whether or not they are shown, so the toggle flips a flag and
    // needs no rebuild.
    m_ui->setShowCompletedToday(!m_ui->showCompletedToday());
}
