/*
 * Feeds a small companion panel with today's tasks, the next task, a strip for the running focus
 * session and that session's checklist. refresh() computes all of it from the view model and its
 * focus bridge into fresh locals, then publishes the rows, the State and the Clock, the last two
 * each with a signal of its own. The color getters derive from the stored State, so they change
 * only after a refresh, apart from those of the add button, which follow the typed text. Actions
 * go to the view model, the bridge or the panel's UI state and leave the rows alone.
 */
#include "TaskMiniCompanionPresenter.h"

#include "rows/TaskDisplayText.h"

#include "StudioPresenter.h"
#include "viewlogic/TaskFocusSessionControl.h"

#include "viewlogic/TaskFocusLink.h"
#include "viewlogic/TaskFocusReadout.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "design/PelkGlassTokens.h"

#include "engine/TaskSchedulingEngine.h"
#include "util/CoreFormat.h"

#include <QColor>

#include <algorithm>

TaskMiniCompanionPresenter::TaskMiniCompanionPresenter(QObject *parent)
    : StudioPresenter(parent), m_session(new TaskFocusSessionActions(this)), m_ui(new MiniCompanionUIState(this)),
      m_rows(PresenterRowsModel::forRoles<RowRole>(this)),
      m_checklist(PresenterRowsModel::forRoles<SubtaskRole>(this))
{
    // Whether a task can be added depends on the typed text, which refresh() does not read, so the
    // change is passed on directly.
    connect(m_ui, &MiniCompanionUIState::quickAddTextChanged, this, &TaskMiniCompanionPresenter::canAddChanged);
}

void TaskMiniCompanionPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // Another view model may have the same revision and day as the last one. Without this reset
    // the old key would match and the panel would list tasks of the former workspace.
    m_fallbackKey.reset();
    // These call refresh() directly instead of scheduling it, so several signals in a row mean
    // several runs. Work added to refresh() should stay cheap or be cached as the fallback queue
    // is.
    for (auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::derivedValuesChanged,
                        &TaskStudioViewModel::dayChanged, &TaskStudioViewModel::languageChanged})
        connect(&vm, signal, this, &TaskMiniCompanionPresenter::refresh);
    TaskFocusBridgeCoordinator *bridge = vm.focusBridge();
    // What refresh() reads from the bridge can change without a signal from the view model. A
    // further bridge property used there needs its signal in this list, or the panel would show an
    // old value until something else refreshes it.
    for (auto signal : {&TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged,
                        &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged,
                        &TaskFocusBridgeCoordinator::isFocusDockedInsideChanged,
                        &TaskFocusBridgeCoordinator::incomingFocusHoverTargetChanged,
                        &TaskFocusBridgeCoordinator::standaloneTaskIDChanged,
                        &TaskFocusBridgeCoordinator::standaloneTaskTitleChanged,
                        &TaskFocusBridgeCoordinator::standaloneRemainingSecondsChanged,
                        &TaskFocusBridgeCoordinator::isStandaloneTimerRunningChanged})
        connect(bridge, signal, this, &TaskMiniCompanionPresenter::refresh);
}

// The argument is not needed, because refresh() fetches the view model itself and also copes with
// having none.
void TaskMiniCompanionPresenter::rebuild(TaskStudioViewModel &)
{
    refresh();
}

QColor TaskMiniCompanionPresenter::accent()
{
    return StudioPresenter::studioAccent();
}

QColor TaskMiniCompanionPresenter::focusAccent()
{
    return StudioPresenter::studioFocusAccent();
}

// A focus session hovering over the panel draws its own outline.
QColor TaskMiniCompanionPresenter::frameBorder() const
{
    return m_state.hoverMini ? PelkGlassTokens::clear() : StudioPresenter::tinted(accent(), 0.62);
}

// The shield and ambient colors are worked out from m_state on each call. refresh() sets both
// flags only for a live session, so for a docked session or the built-in timer they keep their
// defaults.
QColor TaskMiniCompanionPresenter::stripShieldColor() const
{
    return m_state.stripShieldActive ? PelkGlassTokens::warning() : focusAccent();
}

QColor TaskMiniCompanionPresenter::stripShieldFill() const
{
    return StudioPresenter::tinted(m_state.stripShieldActive ? PelkGlassTokens::warning() : PelkGlassTokens::white(), 0.2);
}

QColor TaskMiniCompanionPresenter::stripShieldSymbolColor() const
{
    return m_state.stripShieldActive ? PelkGlassTokens::warning() : PelkGlassTokens::white();
}

QColor TaskMiniCompanionPresenter::stripAmbientFill() const
{
    return StudioPresenter::tinted(m_state.stripAmbientPlaying ? focusAccent() : PelkGlassTokens::white(), 0.16);
}

QColor TaskMiniCompanionPresenter::stripAmbientSymbolColor() const
{
    return m_state.stripAmbientPlaying ? focusAccent() : PelkGlassTokens::textMuted();
}

QColor TaskMiniCompanionPresenter::addFill() const
{
    // Follows canAdd(), so a view has to read this and addForeground() again on canAddChanged, not
    // just on stateChanged.
    return StudioPresenter::tinted(PelkGlassTokens::white(), canAdd() ? 0.95 : 0.14);
}

QColor TaskMiniCompanionPresenter::addForeground() const
{
    return canAdd() ? PelkGlassTokens::black() : StudioPresenter::tinted(PelkGlassTokens::white(), 0.55);
}

// The colors are looked up by these key names, so renaming one breaks its readers without a
// compile error.
QVariantMap TaskMiniCompanionPresenter::rowLook(bool focused)
{
    const QColor focus = focusAccent();
    return {
        {QStringLiteral("fill"), focused ? StudioPresenter::tinted(focus, 0.16) : PelkGlassTokens::surface2()},
        {QStringLiteral("edge"), focused ? StudioPresenter::tinted(focus, 0.55) : PelkGlassTokens::borderSubtle()},
        {QStringLiteral("focusFill"), focused ? focus : StudioPresenter::tinted(focus, 0.24)},
        {QStringLiteral("focusSymbolColor"), focused ? PelkGlassTokens::black() : PelkGlassTokens::white()},
    };
}

void TaskMiniCompanionPresenter::refresh()
{
    // Everything is built in locals and stored at the end. Without a view model they stay at their
    // defaults, which empties the lists and clears the state instead of leaving the last workspace
    // on show.
    State s;
    Clock c;
    QList<PresenterRowsModel::Row> rows;
    QList<PresenterRowsModel::Row> checklist;
    if (viewModel()) {
        const TaskStudioViewModel &vm = *viewModel();
        const TaskFocusBridgeCoordinator &bridge = *vm.focusBridge();
        const auto &live = bridge.pelkFocusLiveStatus();
        const QDateTime now = vm.now();
        const Calendar calendar = vm.calendar();
        s.compact = vm.workspace().settings.miniPanelCompact;
        // The whole text: "Mini" or "mini " is not this panel.
        s.hoverMini = bridge.incomingFocusHoverTarget() && *bridge.incomingFocusHoverTarget() == QLatin1String("mini");
        s.docked = bridge.isFocusDockedInside();
        s.installed = bridge.isPelkFocusInstalled();

        // The view model's list, kept per workspace, filters and day: the
        // tick refreshes this presenter every second.
        const QList<PelkTaskItem> &today = vm.todayTasksOfFiltered();
        // Counts today's filtered tasks, not the rows below: with none today it says "0 tasks"
        // even while the fallback queue fills the list.
        s.countText = QString::number(today.size()) + QLatin1Char(' ') + text(QStringLiteral("tasks"), QStringLiteral("görev"));
        const auto &next = vm.nextBestTask();
        s.nextTitle = next ? TaskDisplayText::shown(next->title) : emptyListText(QStringLiteral("All clear for today!"), QStringLiteral("Bugün tertemiz!"));
        s.pillPlaySymbol = live && live->isRunning ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
        // Text that changes with every second goes into the Clock. In the State it would make the
        // whole state differ on each tick.
        c.countdown = TaskFocusReadout::siblingCountdownBadge(bridge).value_or(QString());

        // Today's tasks under the studio's filters; without any, the
        // unfiltered queue, so the panel never looks empty by accident.
        QList<PelkTaskItem> list = today;
        if (list.isEmpty()) {
            // The revision stands for the tasks and the local date for the day, so ticks within
            // one day reuse the ranked rows. The order then stays as first ranked, although the
            // time passed to the engine moves on. An empty key differs from any pair, so the first
            // run always ranks.
            const std::pair<int, QDate> key{vm.workspaceRevision(), calendar.localDate(now)};
            if (m_fallbackKey != key) {
                m_fallbackRows = TaskSchedulingEngine::rankedActionableQueue(vm.workspace().tasks, false, now, calendar)
                                     .mid(0, queueFallbackRows);
                m_fallbackKey = key;
            }
            list = m_fallbackRows;
        }
        // Made once before the loop and asked for each row, so all rows are judged by the same
        // focus state.
        const TaskFocusLink link = TaskFocusLink::of(bridge);
        const QString minutes = text(QStringLiteral("m"), QStringLiteral("dk"));
        for (const PelkTaskItem &task : list.mid(0, maxRows)) {
            QString checklistText;
            // Three of five done reads "☑3/5"; a task without subtasks gets an empty text instead
            // of "☑0/0".
            if (!task.subtasks.isEmpty()) {
                const auto tally = TaskFocusReadout::checklistTally(task);
                checklistText = QStringLiteral("☑%1/%2").arg(tally.done).arg(tally.total);
            }
            // The order must match RowRole. The identifier is written as text here and parsed back
            // in toggleRow().
            rows.append({CoreFormat::uuidText(task.id), TaskDisplayText::shown(task.title), task.status.isCompleted(),
                         QVariant::fromValue(QColor::fromRgb(QRgb(task.priority.colorHex()))), task.priority.shortCode(),
                         QStringLiteral("~%1 %2").arg(task.remainingEstimatedMinutes()).arg(minutes), checklistText,
                         link.isFocusing(task.id)});
        }

        // The live focus strip.
        const PelkTaskItem *active = TaskFocusReadout::siblingActiveTask(bridge, vm.workspace());
        // The order of the branches decides which strip wins: docked first, then a live status,
        // then the built-in timer. A paused live session keeps its strip as long as it has an
        // active task. If no branch applies, the strip keeps its default.
        if (s.docked) {
            s.strip = Strip::Docked;
        } else if (live && (live->isRunning || live->activeTaskID)) {
            s.strip = Strip::Live;
            s.stripShieldActive = live->isShieldActive;
            s.stripAmbientPlaying = live->isAmbientPlaying;
            s.stripSymbol = live->isShieldActive ? QStringLiteral("lock.shield.fill") : QStringLiteral("flame.fill");
            s.stripPlaySymbol = live->isRunning ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
            c.strip = TaskFocusBridgeCoordinator::formatClock(live->remainingSeconds);
            // A session without a task title shows its intention instead.
            s.stripTitle = live->activeTaskTitle.value_or(live->currentIntention);
            // The active task can be null here. Only this branch sets activeTaskID and the
            // checklist, so the two always belong together when toggleSubtask() uses them.
            if (active && !active->subtasks.isEmpty()) {
                s.activeTaskID = active->id;
                const auto tally = TaskFocusReadout::checklistTally(*active);
                s.checklistHeader = text(QStringLiteral("Checklist (%1/%2)"), QStringLiteral("Alt Görevler (%1/%2)"))
                                        .arg(tally.done)
                                        .arg(tally.total);
                checklist = TaskFocusReadout::checklistRows(*active, maxChecklistRows);
            }
        } else if (bridge.isStandaloneTimerRunning()) {
            // This branch is reached only while the timer runs, so the button's symbol is always
            // pause.
            s.strip = Strip::Builtin;
            s.stripSymbol = QStringLiteral("timer");
            s.stripPlaySymbol = QStringLiteral("pause.fill");
            c.strip = TaskFocusBridgeCoordinator::formatClock(bridge.standaloneRemainingSeconds());
            s.stripTitle = bridge.standaloneTaskTitle();
        }

        // Part of the State, so a change of language makes the new state differ from the stored
        // one even when no task has changed.
        s.texts = {
            {QStringLiteral("badge"), text(QStringLiteral("MINI"), QStringLiteral("MİNİ"))},
            {QStringLiteral("empty"), emptyListText(QStringLiteral("No open tasks — add one above!"),
                                           QStringLiteral("Açık görev yok — yukarıdan hızlıca ekleyin!"))},
            {QStringLiteral("placeholder"),
             text(QStringLiteral("Add task (#proj !1 ~25m)..."), QStringLiteral("Görev ekle (#proje !1 ~25dk)..."))},
            {QStringLiteral("dropHint"), text(QStringLiteral("Drop PelkFocus here to dock inside"),
                                              QStringLiteral("PelkFocus'u buraya bırak → İçine birleştir"))},
            {QStringLiteral("pillPlayTooltip"), text(QStringLiteral("Play / Pause docked PelkFocus"),
                                                     QStringLiteral("Yerleşik PelkFocus Başlat / Duraklat"))},
            {QStringLiteral("pillPopOutTooltip"),
             text(QStringLiteral("Pop PelkFocus back out"), QStringLiteral("PelkFocus'u tekrar ayır"))},
            {QStringLiteral("pillHUDTooltip"),
             text(QStringLiteral("Show PelkFocus Mini HUD"), QStringLiteral("PelkFocus Mini HUD'unu Göster"))},
            {QStringLiteral("snapTooltip"), text(QStringLiteral("Magnetically snap directly below PelkFocus Mini HUD"),
                                                 QStringLiteral("PelkFocus Mini HUD altına manyetik hizala"))},
            {QStringLiteral("focusTooltip"),
             text(QStringLiteral("Show PelkFocus Mini HUD"), QStringLiteral("PelkFocus Mini HUD'unu Aç"))},
            {QStringLiteral("collapseTooltip"),
             text(QStringLiteral("Collapse to compact pill"), QStringLiteral("Kompakt çubuğa küçült"))},
            {QStringLiteral("studioTooltip"), text(QStringLiteral("Expand full PelkTask Studio"),
                                                   QStringLiteral("Tam PelkTask Stüdyo penceresini aç"))},
            {QStringLiteral("rowFocusTooltip"), text(QStringLiteral("Focus this task in PelkFocus Mini HUD"),
                                                     QStringLiteral("Bu görevi PelkFocus Mini HUD ile başlat"))},
            {QStringLiteral("shieldTooltip"),
             text(QStringLiteral("Toggle PelkFocus Shield"), QStringLiteral("PelkFocus Kalkanını Aç/Kapat"))},
            {QStringLiteral("ambientTooltip"), text(QStringLiteral("Toggle PelkFocus Deep Sea Soundscape"),
                                                    QStringLiteral("PelkFocus Derin Deniz Ambiyansını Aç/Kapat"))},
            // Names for assistive technology of the buttons that show a symbol only.
            {QStringLiteral("expandLabel"), text(QStringLiteral("Show the whole companion"), QStringLiteral("Tüm paneli göster"))},
            {QStringLiteral("closeLabel"), text(QStringLiteral("Close the mini window"), QStringLiteral("Mini pencereyi kapat"))},
            {QStringLiteral("playPauseLabel"), text(QStringLiteral("Start or pause the focus session"),
                                                    QStringLiteral("Odak oturumunu başlat ya da duraklat"))},
            {QStringLiteral("pauseLabel"), text(QStringLiteral("Pause the focus timer"), QStringLiteral("Odak sayacını duraklat"))},
            {QStringLiteral("addLabel"), text(QStringLiteral("Add the task"), QStringLiteral("Görevi ekle"))},
        };
    }
    // The rows are set before the state, so a view that reacts to stateChanged finds lists that
    // match it.
    m_rows->setRows(std::move(rows));
    m_checklist->setRows(std::move(checklist));
    // Until this call the color getters and toggleSubtask() still work with the previous m_state.
    keepStateAndClock(this, m_state, std::move(s), &TaskMiniCompanionPresenter::stateChanged, m_clock, std::move(c),
                      &TaskMiniCompanionPresenter::clockChanged);
}

void TaskMiniCompanionPresenter::submitQuickAdd()
{
    // Text made only of spaces counts as empty and adds nothing.
    const QString trimmed = m_ui->quickAddText().trimmed();
    if (!viewModel() || trimmed.isEmpty())
        return;
    // The field is cleared only when the task was accepted; otherwise the typed text stays for
    // another try.
    if (viewModel()->quickAddTask(trimmed, TaskStatus::todo, true))
        m_ui->setQuickAddText(QString());
}

void TaskMiniCompanionPresenter::toggleRow(const QString &taskID)
{
    // Text that is not an identifier is ignored, as is any call without a view model.
    if (const auto id = CoreFormat::parseUuid(taskID); viewModel() && id)
        viewModel()->toggleTaskCompletion(*id);
}

void TaskMiniCompanionPresenter::focusRow(const QString &taskID)
{
    // The identifier goes on as text; unlike toggleRow(), nothing is parsed here.
    if (viewModel())
        viewModel()->startFocusOnTask(taskID, false);
}

void TaskMiniCompanionPresenter::openFocusHUD()
{
    if (viewModel())
        viewModel()->focusBridge()->openPelkFocusMiniHUD();
}

void TaskMiniCompanionPresenter::pauseBuiltIn()
{
    // The bridge is asked to toggle, not to pause. The built-in strip appears only while the timer
    // runs, so pressing its button stops it.
    if (viewModel())
        viewModel()->focusBridge()->toggleStandaloneTimer(viewModel()->workspace().settings);
}

void TaskMiniCompanionPresenter::toggleChecklist()
{
    // Flips only the panel's own display state. refresh() fills the checklist whether or not it is
    // unfolded, so opening it needs no new data.
    m_ui->setShowActiveSubtasks(!m_ui->showActiveSubtasks());
}

void TaskMiniCompanionPresenter::toggleSubtask(const QString &subtaskID)
{
    // The caller names just the subtask; the task is the one whose checklist the last refresh()
    // put on show, so a click acts on what was visible.
    TaskFocusSessionControl::toggleSubtask(viewModel(), m_state.activeTaskID, subtaskID);
}
