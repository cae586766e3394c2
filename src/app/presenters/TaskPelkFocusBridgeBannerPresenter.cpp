/*
 * Turns the focus bridge's state into one card, Docked, Live, Builtin or Ready, and routes the
 * card's buttons back to the bridge, the sibling's session or the view model. Each connected
 * signal lands in refresh(), which builds the whole card and its clock anew and then hands both
 * over together with their notify signals. Most actions and the state-dependent colours decide by
 * the stored m_state, so a press is judged against the card last built, not against what the
 * bridge would report at that moment. Button handlers never edit m_state themselves; a change
 * shows once the bridge or view model signals it.
 */
#include "TaskPelkFocusBridgeBannerPresenter.h"

#include "rows/TaskDisplayText.h"

#include "StudioPresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"

#include "viewlogic/TaskFocusSessionControl.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "util/CoreFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

TaskPelkFocusBridgeBannerPresenter::TaskPelkFocusBridgeBannerPresenter(QObject *parent) : StudioPresenter(parent), m_session(new TaskFocusSessionActions(this)) {}

// Two loops are needed because a braced list of member pointers must have a single type, and the
// view model and the bridge are different classes.
void TaskPelkFocusBridgeBannerPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // Language feeds the texts, the workspace gives the default pomodoro length, and the focus
    // summary gives the Ready card's score.
    for (auto signal : {&TaskStudioViewModel::languageChanged, &TaskStudioViewModel::workspaceChanged,
                        &TaskStudioViewModel::focusSummaryChanged})
        connect(&vm, signal, this, &TaskPelkFocusBridgeBannerPresenter::refresh);
    TaskFocusBridgeCoordinator *bridge = vm.focusBridge();
    // These cover the bridge values that refresh() reads. A new value read there needs its signal
    // added here, or the card stays stale until some other signal fires.
    for (auto signal : {&TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged,
                        &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged,
                        &TaskFocusBridgeCoordinator::isFocusDockedInsideChanged,
                        &TaskFocusBridgeCoordinator::standaloneTaskIDChanged,
                        &TaskFocusBridgeCoordinator::standaloneTaskTitleChanged,
                        &TaskFocusBridgeCoordinator::standaloneRemainingSecondsChanged,
                        &TaskFocusBridgeCoordinator::standaloneTotalSecondsChanged,
                        &TaskFocusBridgeCoordinator::isStandaloneTimerRunningChanged,
                        &TaskFocusBridgeCoordinator::isStandaloneAmbientPlayingChanged})
        connect(bridge, signal, this, &TaskPelkFocusBridgeBannerPresenter::refresh);
}

// The argument goes unused: refresh() fetches the view model itself, so the same parameterless
// method can also serve as the slot for every signal.
void TaskPelkFocusBridgeBannerPresenter::rebuild(TaskStudioViewModel &)
{
    refresh();
}

// The branches are ordered by precedence: a docked or active sibling session beats the built-in
// timer, which beats the Ready card. Both structs start from their defaults, so whatever a branch
// leaves unset is reset instead of being carried over from the previous card.
void TaskPelkFocusBridgeBannerPresenter::refresh()
{
    State s;
    Clock c;
    // Without a view model the defaults are still passed on below, which clears a card built
    // earlier.
    if (viewModel()) {
        const TaskFocusBridgeCoordinator &bridge = *viewModel()->focusBridge();
        const auto &live = bridge.pelkFocusLiveStatus();
        // A status alone is not enough. A paused session that still has a task counts, while one
        // that is not running, has no shield and names no task falls through to the built-in timer
        // or Ready, unless the panel is docked.
        const bool liveShows =
            live && (live->isRunning || live->isShieldActive || live->activeTaskID.has_value());
        if (bridge.isFocusDockedInside() || liveShows) {
            const bool docked = bridge.isFocusDockedInside();
            s.card = docked ? Card::Docked : Card::Live;
            // Docked before the sibling's first status: a full, paused pomodoro.
            const qint64 pomodoro = qint64(viewModel()->workspace().settings.defaultPomodoroMinutes) * 60;
            const bool running = live && live->isRunning;
            const bool isBreak = live && live->isBreak;
            const bool shield = live && live->isShieldActive;
            // Without a status both values take the pomodoro length, so a setting of 25 minutes
            // reads as 1500 of 1500 seconds.
            const qint64 remaining = live ? live->remainingSeconds : pomodoro;
            const qint64 total = live ? live->totalSeconds : pomodoro;
            c = TaskFocusReadout::clock(remaining, total);
            s.ringIsBreak = isBreak;
            // A break outranks the shield for the symbol, but the warning flag below follows the
            // shield alone, so a shielded break shows the cup in the warning colour.
            s.ringSymbol = isBreak  ? QStringLiteral("cup.and.saucer.fill")
                           : shield ? QStringLiteral("lock.shield.fill")
                                    : QStringLiteral("timer");
            s.ringSymbolWarning = shield;
            // A paused break keeps the break label; only stateLabelWarning then tells it from a
            // running one.
            s.stateLabel = isBreak   ? text(QStringLiteral("PELKFOCUS BREAK"), QStringLiteral("PELKFOCUS MOLA"))
                           : running ? text(QStringLiteral("PELKFOCUS LIVE"), QStringLiteral("PELKFOCUS CANLI"))
                                     : text(QStringLiteral("PELKFOCUS PAUSED"), QStringLiteral("PELKFOCUS DURAKLATILDI"));
            s.stateLabelWarning = !running;
            if (docked)
                s.dockedBadge = text(QStringLiteral("DOCKED INSIDE"), QStringLiteral("YERLEŞİK"));
            s.showLockCount = shield;
            // shield can be true only when live holds a status, which is what makes the
            // dereference valid.
            if (shield)
                s.lockCountText = TaskFocusReadout::lockCountText(*live);
            // A task title that is present wins even when it is empty; the intention is used only
            // when there is no title at all.
            if (live && live->activeTaskTitle)
                s.title = TaskDisplayText::shown(*live->activeTaskTitle);
            else if (live && !live->currentIntention.isEmpty())
                s.title = live->currentIntention;
            else
                s.title = QStringLiteral("PelkFocus");
            s.playSymbol = running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
            s.shieldSymbol = shield ? QStringLiteral("lock.fill") : QStringLiteral("lock.open");
            s.shieldActive = shield;
            // Exactly one of these two flags is set here, and popOut() and toggleFloatingHUD()
            // test them before acting.
            s.showPopOut = docked;
            s.showFloatingHUD = !docked;
            // Without a task in the session this is not assigned, and complete() then has nothing
            // to act on.
            if (live && live->activeTaskID)
                s.completeTaskID = CoreFormat::parseUuid(*live->activeTaskID);
        } else if (bridge.isStandaloneTimerRunning() || bridge.standaloneTaskID()) {
            // A task ID keeps this card up while the timer is paused; a timer without a task shows
            // only while it runs.
            s.card = Card::Builtin;
            c = TaskFocusReadout::clock(bridge.standaloneRemainingSeconds(), bridge.standaloneTotalSeconds());
            s.ringSymbol = QStringLiteral("timer");
            s.stateLabel = text(QStringLiteral("PELKFOCUS CORE ENGINE"), QStringLiteral("PELKFOCUS ÇEKİRDEK SAYACI"));
            s.title = TaskDisplayText::shown(bridge.standaloneTaskTitle());
            s.playSymbol = bridge.isStandaloneTimerRunning() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
            s.ambientActive = bridge.isStandaloneAmbientPlaying();
            s.ambientSymbol = s.ambientActive ? QStringLiteral("water.waves") : QStringLiteral("speaker.slash");
        } else {
            s.card = Card::Ready;
            // Whether the sibling is installed picks the symbol, title and explanation, and also
            // decides whether syncRules() may act.
            const bool installed = bridge.isPelkFocusInstalled();
            s.readySymbol = installed ? QStringLiteral("link.circle.fill") : QStringLiteral("cpu.fill");
            s.readyTitle = installed ? text(QStringLiteral("PelkFocus × PelkTask Symbiosis Ready"),
                                            QStringLiteral("PelkFocus × PelkTask İş Birliği Hazır"))
                                     : text(QStringLiteral("Powered by PelkFocusCore (Standalone Mode)"),
                                            QStringLiteral("PelkFocusCore ile Çalışıyor (Bağımsız Mod)"));
            s.readyExplanation =
                installed
                    ? text(QStringLiteral("Starting focus on any task automatically engages PelkFocus's Floating HUD, "
                                          "App Lock, Domain Shield & logs Pomodoros back here."),
                           QStringLiteral("Herhangi bir görevde odak başlattığınızda PelkFocus Yüzen HUD, "
                                          "Uygulama/Domain Kalkanı devreye girer ve Pomodoro süreleri otomatik "
                                          "buraya işlenir."))
                    : text(QStringLiteral("Built-in Pomodoro timer, Deep Sea audio & 84-day heatmap work offline. "
                                          "Install PelkFocus to unlock Hard App Lock & Browser Domain Shield."),
                           QStringLiteral("Dahili Pomodoro sayacı, Derin Deniz sesi ve 84 günlük ısı haritası "
                                          "çevrimdışı çalışır. Sert Uygulama Kilidi ve Domain Kalkanı için PelkFocus "
                                          "kurun."));
            const auto &summary = viewModel()->focusSummary();
            // The summary may be absent, and one with zero focused seconds hides the score. A true
            // flag therefore also proves that the summary can be dereferenced below.
            s.showScore = summary && summary->totalSeconds > 0;
            if (s.showScore)
                s.scoreText = QString::number(summary->focusScorePercent()) + QLatin1Char('%');
            s.showSyncRules = installed;
        }
        // Filled for every card kind on each refresh, which is how a language change reaches the
        // tooltips and button labels.
        s.texts = {
            {QStringLiteral("playPauseTooltip"),
             text(QStringLiteral("Pause / Resume PelkFocus"), QStringLiteral("PelkFocus Duraklat / Devam"))},
            {QStringLiteral("shieldTooltip"), text(QStringLiteral("Toggle PelkFocus App & Domain Shield"),
                                                   QStringLiteral("PelkFocus Uygulama & Domain Kalkanını Aç/Kapat"))},
            {QStringLiteral("popOut"), text(QStringLiteral("Pop Out"), QStringLiteral("Ayır"))},
            {QStringLiteral("popOutTooltip"), text(QStringLiteral("Undock PelkFocus back into its floating Mini HUD"),
                                                   QStringLiteral("PelkFocus'u tekrar ayrı yüzen HUD olarak çıkar"))},
            {QStringLiteral("floatingHUDTooltip"), text(QStringLiteral("Toggle Floating Countdown HUD"),
                                                        QStringLiteral("Yüzen Geri Sayım HUD'unu Aç/Kapat"))},
            {QStringLiteral("complete"), text(QStringLiteral("Complete"), QStringLiteral("Tamamla"))},
            {QStringLiteral("ambientTooltip"), text(QStringLiteral("Toggle Procedural Deep Sea Soundscape"),
                                                    QStringLiteral("Derin Deniz Ambiyans Sesini Aç/Kapat"))},
            {QStringLiteral("addFiveTooltip"), text(QStringLiteral("Add five minutes to the session"),
                                                    QStringLiteral("Oturuma beş dakika ekle"))},
            {QStringLiteral("stopTooltip"), text(QStringLiteral("Stop the focus session"), QStringLiteral("Odak oturumunu durdur"))},
            {QStringLiteral("scoreLabel"), text(QStringLiteral("Focus Score"), QStringLiteral("Odak Skoru"))},
            {QStringLiteral("syncRules"), text(QStringLiteral("Sync Rules"), QStringLiteral("Kuralları Eşitle"))},
        };
    }
    // Remaining and total seconds go only into the clock, which has its own signal, so a tick need
    // not announce the card. Both locals are moved from here and must not be read afterwards.
    keepStateAndClock(this, m_state, std::move(s), &TaskPelkFocusBridgeBannerPresenter::cardChanged, m_clock, std::move(c),
                      &TaskPelkFocusBridgeBannerPresenter::clockChanged);
}

// The built-in timer is toggled on the bridge with the current workspace settings, while a live or
// docked session goes through m_session. On the Ready card the call does nothing.
void TaskPelkFocusBridgeBannerPresenter::playPause()
{
    if (!viewModel())
        return;
    if (m_state.card == Card::Builtin)
        viewModel()->focusBridge()->toggleStandaloneTimer(viewModel()->workspace().settings);
    else if (m_state.card == Card::Live || m_state.card == Card::Docked)
        m_session->playPause();
}

void TaskPelkFocusBridgeBannerPresenter::addFiveMinutes()
{
    if (!viewModel())
        return;
    if (m_state.card == Card::Builtin) {
        // Remaining first, so clock and ring never show a total below the remaining time.
        TaskFocusBridgeCoordinator *bridge = viewModel()->focusBridge();
        bridge->setStandaloneRemainingSeconds(bridge->standaloneRemainingSeconds() + 300);
        bridge->setStandaloneTotalSeconds(bridge->standaloneTotalSeconds() + 300);
    } else if (m_state.card == Card::Live || m_state.card == Card::Docked) {
        m_session->addFiveMinutes();
    }
}

// Applies to the sibling's session only; the Builtin and Ready cards ignore the call.
void TaskPelkFocusBridgeBannerPresenter::toggleShield()
{
    if (m_state.card == Card::Live || m_state.card == Card::Docked)
        m_session->toggleShield();
}

// The flag is set for a live session outside the panel, so a docked one is never sent this
// command.
void TaskPelkFocusBridgeBannerPresenter::toggleFloatingHUD()
{
    // The one banner control that may start the sibling.
    if (m_state.showFloatingHUD)
        TaskFocusSessionControl::send(viewModel(), PelkSuiteCommandKind::focusToggleHUD, true);
}

// Once the bridge reports the session as undocked, the refresh picks the next card by the usual
// precedence, which is Live only if the status still qualifies.
void TaskPelkFocusBridgeBannerPresenter::popOut()
{
    if (viewModel() && m_state.showPopOut)
        viewModel()->focusBridge()->undockPelkFocus();
}

// Completes the task named by the sibling's status as of the last refresh, through the view model
// and not through the session.
void TaskPelkFocusBridgeBannerPresenter::complete()
{
    if (viewModel() && m_state.completeTaskID)
        viewModel()->completeTask(*m_state.completeTaskID);
}

void TaskPelkFocusBridgeBannerPresenter::toggleAmbient()
{
    if (!viewModel() || m_state.card != Card::Builtin)
        return;
    // Profile and volume are read from the workspace at the time of the press, not from the card.
    const TaskWorkspaceSettings &settings = viewModel()->workspace().settings;
    viewModel()->focusBridge()->toggleStandaloneAmbient(settings.standaloneAmbientProfile,
                                                        settings.standaloneAmbientVolume);
}

// The card leaves Builtin only when the bridge reports neither a running timer nor a task ID.
void TaskPelkFocusBridgeBannerPresenter::stop()
{
    if (viewModel() && m_state.card == Card::Builtin)
        viewModel()->focusBridge()->stopStandaloneTimer();
}

// Acts only from a Ready card built while the sibling was installed.
void TaskPelkFocusBridgeBannerPresenter::syncRules()
{
    if (viewModel() && m_state.showSyncRules)
        viewModel()->syncProjectsToPelkFocus();
}

QColor TaskPelkFocusBridgeBannerPresenter::focusAccent()
{
    return StudioPresenter::studioFocusAccent();
}

// Builtin is tested first because its branch in refresh() does not set ringIsBreak; the break
// colour belongs to the sibling's sessions.
QColor TaskPelkFocusBridgeBannerPresenter::ringColor() const
{
    if (m_state.card == Card::Builtin)
        return StudioPresenter::studioAccent();
    return m_state.ringIsBreak ? PelkProductPalette(PelkProductPalette::deepCyan).accentColor() : focusAccent();
}

// The warning here means an active shield, whereas in stateLabelColor() it means a session that is
// not running, so ring and label can differ.
QColor TaskPelkFocusBridgeBannerPresenter::ringSymbolColor() const
{
    if (m_state.card == Card::Builtin)
        return StudioPresenter::studioAccent();
    return m_state.ringSymbolWarning ? PelkGlassTokens::warning() : focusAccent();
}

// The fill keeps the accent even when the label's text turns to the warning colour.
QColor TaskPelkFocusBridgeBannerPresenter::stateLabelFill() const
{
    return StudioPresenter::tinted(m_state.card == Card::Builtin ? StudioPresenter::studioAccent() : focusAccent(), 0.18);
}

QColor TaskPelkFocusBridgeBannerPresenter::stateLabelColor() const
{
    if (m_state.card == Card::Builtin)
        return StudioPresenter::studioAccent();
    return m_state.stateLabelWarning ? PelkGlassTokens::warning() : focusAccent();
}
