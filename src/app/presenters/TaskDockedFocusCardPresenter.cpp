/*
 * Mirrors the focus session reported by the bridge into a card state and a clock, and sends the
 * card's actions back out. Live status, workspace and language changes all lead to refresh, which
 * builds fresh values from scratch and then hands them over together with the old ones. The colour
 * getters store nothing: they derive from that state or from the view's own flags for tearing off
 * and for the open checklist. Session commands do not alter the state here, so the card follows
 * only when a new status or workspace arrives.
 */
#include "TaskDockedFocusCardPresenter.h"

#include "rows/TaskDisplayText.h"

#include "StudioPresenter.h"
#include "viewlogic/TaskFocusSessionControl.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "util/CoreFormat.h"

#include <algorithm>

TaskDockedFocusCardPresenter::TaskDockedFocusCardPresenter(QObject *parent)
    : StudioPresenter(parent), m_session(new TaskFocusSessionActions(this)), m_ui(new DockedFocusCardUIState(this)),
      m_checklist(PresenterRowsModel::forRoles<ChecklistRole>(this))
{
    // These flags live in the UI state object and not in State, so a change of them needs no
    // refresh, only a new reading of the colours that depend on them.
    connect(m_ui, &DockedFocusCardUIState::isTearingOffChanged, this, &TaskDockedFocusCardPresenter::looksChanged);
    connect(m_ui, &DockedFocusCardUIState::showSubtasksChanged, this, &TaskDockedFocusCardPresenter::looksChanged);
}

QColor TaskDockedFocusCardPresenter::focusAccent()
{
    return StudioPresenter::studioFocusAccent();
}

QColor TaskDockedFocusCardPresenter::ringColor() const
{
    // A break decides the ring's colour whether or not the shield is on.
    return m_state.onBreak ? PelkProductPalette(PelkProductPalette::deepCyan).accentColor() : focusAccent();
}

QColor TaskDockedFocusCardPresenter::ringSymbolColor() const
{
    // The shield colours the symbol only outside a break. With both on, the symbol takes the break
    // colour of the ring, in step with the cup symbol chosen in refresh.
    return !m_state.onBreak && m_state.shieldOn ? PelkGlassTokens::warning() : ringColor();
}

QColor TaskDockedFocusCardPresenter::shieldFill() const
{
    return m_state.shieldOn ? StudioPresenter::tinted(PelkGlassTokens::warning(), 0.24)
                            : StudioPresenter::tinted(PelkGlassTokens::white(), 0.10);
}

QColor TaskDockedFocusCardPresenter::shieldForeground() const
{
    return m_state.shieldOn ? PelkGlassTokens::warning() : PelkGlassTokens::textSecondary();
}

QColor TaskDockedFocusCardPresenter::ambientFill() const
{
    return m_state.ambientOn ? StudioPresenter::tinted(focusAccent(), 0.26)
                             : StudioPresenter::tinted(PelkGlassTokens::white(), 0.10);
}

QColor TaskDockedFocusCardPresenter::ambientSymbolColor() const
{
    return m_state.ambientOn ? PelkGlassTokens::signal() : PelkGlassTokens::textMuted();
}

QColor TaskDockedFocusCardPresenter::checklistFill() const
{
    // The stronger tint marks the checklist button as pressed while the subtasks are open.
    return StudioPresenter::tinted(StudioPresenter::studioAccent(), m_ui->showSubtasks() ? 0.42 : 0.22);
}

// While the timer is dragged out the card trades its accent frame for the
// signal's dashed one, and the grip lights up in the signal colour.
QColor TaskDockedFocusCardPresenter::frameBorder() const
{
    return m_ui->isTearingOff() ? PelkGlassTokens::clear() : StudioPresenter::tinted(focusAccent(), 0.68);
}

QColor TaskDockedFocusCardPresenter::handleFill() const
{
    return m_ui->isTearingOff() ? StudioPresenter::tinted(PelkGlassTokens::signal(), 0.22)
                                : StudioPresenter::tinted(PelkGlassTokens::white(), 0.06);
}

QColor TaskDockedFocusCardPresenter::handleSymbolColor() const
{
    return m_ui->isTearingOff() ? PelkGlassTokens::signal() : focusAccent();
}

QColor TaskDockedFocusCardPresenter::handleTextColor() const
{
    return m_ui->isTearingOff() ? PelkGlassTokens::signal() : StudioPresenter::tinted(PelkGlassTokens::white(), 0.85);
}

void TaskDockedFocusCardPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // These signals call refresh directly instead of scheduling a rebuild, so each status report
    // reaches the clock without waiting for the event loop.
    connect(&vm, &TaskStudioViewModel::workspaceChanged, this, &TaskDockedFocusCardPresenter::refresh);
    connect(&vm, &TaskStudioViewModel::languageChanged, this, &TaskDockedFocusCardPresenter::refresh);
    connect(vm.focusBridge(), &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged, this,
            &TaskDockedFocusCardPresenter::refresh);
}

void TaskDockedFocusCardPresenter::rebuild(TaskStudioViewModel &)
{
    // The view model passed in is not used, because refresh looks it up itself; it also runs as a
    // slot, where no view model is handed to it.
    refresh();
}

void TaskDockedFocusCardPresenter::refresh()
{
    // Everything starts from defaults, so without a view model the card ends up stopped, with no
    // texts, no active task and an empty checklist.
    State s;
    Clock c;
    QList<PresenterRowsModel::Row> checklist;
    if (viewModel()) {
        // There may be no live status yet, so every flag tests for it first and stays false
        // without one.
        const auto &live = viewModel()->focusBridge()->pelkFocusLiveStatus();
        const TaskWorkspaceSnapshot &workspace = viewModel()->workspace();
        s.running = live && live->isRunning;
        s.onBreak = live && live->isBreak;
        s.shieldOn = live && live->isShieldActive;
        s.ambientOn = live && live->isAmbientPlaying;
        // Before the sibling's first status: a full, stopped pomodoro with an empty ring.
        const qint64 pomodoro = qint64(workspace.settings.defaultPomodoroMinutes) * 60;
        // The fallback passes the same number for remaining and total: a 25 minute setting gives
        // 1500 seconds for both. The minutes are widened to 64 bits before they are multiplied by
        // 60.
        c = live ? TaskFocusReadout::clock(live->remainingSeconds, live->totalSeconds)
                 : TaskFocusReadout::clock(pomodoro, pomodoro);
        // The order of the tests sets the priority: a break hides the lock, and the lock hides the
        // timer.
        s.ringSymbol = s.onBreak    ? QStringLiteral("cup.and.saucer.fill")
                       : s.shieldOn ? QStringLiteral("lock.fill")
                                    : QStringLiteral("timer");
        // shieldOn is true only with a live status, so it has to be tested before the status is
        // dereferenced. An active shield with a lock count of zero shows the plain word.
        s.shieldText = s.shieldOn && TaskFocusReadout::lockCount(*live) >= 1
                           ? TaskFocusReadout::lockCountText(*live)
                           : text(QStringLiteral("Shield"), QStringLiteral("Kalkan"));

        const PelkTaskItem *active = TaskFocusReadout::siblingActiveTask(*viewModel()->focusBridge(), workspace);
        // The title falls back step by step: the matching task in the workspace, the title the
        // sibling reports, its current intention, and last the ready text.
        if (active)
            s.title = TaskDisplayText::shown(active->title);
        else if (live && live->activeTaskTitle)
            s.title = TaskDisplayText::shown(*live->activeTaskTitle);
        else if (live && !live->currentIntention.isEmpty())
            s.title = live->currentIntention;
        else
            s.title = text(QStringLiteral("Ready to focus inside PelkTask"), QStringLiteral("PelkTask içinde odağa hazır"));
        if (active) {
            // Set even for a task without subtasks, so the complete button appears while the
            // checklist stays empty.
            s.activeTaskID = active->id;
            if (!active->subtasks.isEmpty()) {
                const auto tally = TaskFocusReadout::checklistTally(*active);
                s.checklistCount = QStringLiteral("☑ %1/%2").arg(tally.done).arg(tally.total);
                checklist = TaskFocusReadout::checklistRows(*active, maxChecklistRows);
            }
        }
        // The view finds each text by its key, so a key renamed here must be renamed there too.
        s.texts = {
            {QStringLiteral("handle"), text(QStringLiteral("PelkFocus · Drag out"), QStringLiteral("PelkFocus · Dışarı sürükle"))},
            {QStringLiteral("handleTearing"),
             text(QStringLiteral("Release to pop out PelkFocus"), QStringLiteral("Bırak → PelkFocus ayrılsın"))},
            {QStringLiteral("popOut"), text(QStringLiteral("Pop Out"), QStringLiteral("Ayır"))},
            {QStringLiteral("popOutTooltip"), text(QStringLiteral("Undock PelkFocus back into its own floating HUD"),
                                                   QStringLiteral("PelkFocus'u ayrı yüzen pencere olarak çıkar"))},
            {QStringLiteral("playTooltip"),
             text(QStringLiteral("Start / Pause PelkFocus"), QStringLiteral("PelkFocus Başlat / Duraklat"))},
            {QStringLiteral("shieldTooltip"), text(QStringLiteral("Toggle PelkFocus App & Domain Shield"),
                                                   QStringLiteral("PelkFocus Uygulama & Domain Kalkanını Aç/Kapat"))},
            {QStringLiteral("ambientTooltip"), text(QStringLiteral("Toggle Deep Sea Ambient Soundscape"),
                                                    QStringLiteral("Derin Deniz Ambiyansını Aç/Kapat"))},
            {QStringLiteral("completeTooltip"), text(QStringLiteral("Complete active task & switch to next"),
                                                     QStringLiteral("Aktif görevi tamamla ve sıradakine geç"))},
        };
    }
    // The rows go in before the state is announced, so a handler of stateChanged already finds the
    // new checklist. An empty list clears the rows of the previous task.
    m_checklist->setRows(std::move(checklist));
    // State and clock are handed over as separate pairs, each with its own signal, so that a mere
    // tick of the clock can leave the bindings on the title, symbols and colours alone.
    keepStateAndClock(this, m_state, std::move(s), &TaskDockedFocusCardPresenter::stateChanged, m_clock, std::move(c),
                      &TaskDockedFocusCardPresenter::clockChanged);
}

void TaskDockedFocusCardPresenter::completeSession()
{
    TaskFocusSessionControl::send(viewModel(), PelkSuiteCommandKind::focusCompleteSession);
}

void TaskDockedFocusCardPresenter::popOut()
{
    // Only asks the host to undock at its default place. A drop of the grip takes the other
    // signal, which carries a position.
    Q_EMIT undockDefaultRequested();
}

void TaskDockedFocusCardPresenter::toggleChecklist()
{
    m_ui->setShowSubtasks(!m_ui->showSubtasks());
}

void TaskDockedFocusCardPresenter::toggleSubtask(const QString &subtaskID)
{
    // Uses the task id of the last refresh, which is the task whose checklist is on show. The id
    // is empty when no active task was found.
    TaskFocusSessionControl::toggleSubtask(viewModel(), m_state.activeTaskID, subtaskID);
}

void TaskDockedFocusCardPresenter::tearOffStateChanged(bool isOutside)
{
    // Storing the flag is enough: its change signal is connected to looksChanged, which makes the
    // frame and grip colours be read again.
    m_ui->setTearingOff(isOutside);
}

void TaskDockedFocusCardPresenter::tearOffDropped(QPointF screenPoint)
{
    // The flag is cleared before the host is told, so the card has its ordinary frame and grip
    // back by the time the host acts on the drop.
    m_ui->setTearingOff(false);
    Q_EMIT tearOffDropRequested(screenPoint);
}
