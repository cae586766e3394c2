// The built-in countdown that runs a focus session when the sibling cannot,
// and the ambient sound beside it.
#include "TaskFocusBridgeCoordinator.h"

#include "desktop/AmbientAudioSynthesizer.h"
#include "models/CompletedFocusSession.h"
#include "services/FocusStorageService.h"
#include "util/CoreFormat.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds kTickInterval{1000};

// For example, 25 gives 1500, 0 gives 60, and 5000 is held to 1440 minutes, which is 86400.
int sessionSeconds(qint64 minutes)
{
    // Whole minutes as seconds, at least one minute; the bound keeps a
    // corrupt setting from overflowing the published int.
    return int(std::clamp<qint64>(minutes, 1, 24 * 60) * 60);
}

} // namespace

QString TaskFocusBridgeCoordinator::formatClock(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    const qint64 hours = s / 3600;
    const qint64 minutes = (s % 3600) / 60;
    const QString tail = CoreFormat::padded(minutes, 2) + u':' + CoreFormat::padded(s % 60, 2);
    // 3725 seconds split into 1 hour and the tail "02:05", shown as "1:02:05"; 59 seconds give
    // just "00:59".
    if (hours == 0)
        return tail;
    return QString::number(hours) + u':' + tail;
}

double TaskFocusBridgeCoordinator::standaloneProgress() const
{
    return sessionProgress(m_standaloneRemainingSeconds, m_standaloneTotalSeconds);
}

double TaskFocusBridgeCoordinator::sessionProgress(qint64 remainingSeconds, qint64 totalSeconds)
{
    // With 1200 of 1500 seconds left this is 0.2. A total of 0 counts as 1, which avoids a
    // division by zero, and more time left than the total would go negative, so the clamp holds it
    // at 0.
    const double progress = 1.0 - double(remainingSeconds) / double(std::max<qint64>(totalSeconds, 1));
    return std::clamp(progress, 0.0, 1.0);
}

void TaskFocusBridgeCoordinator::setStandaloneRemainingSeconds(int seconds)
{
    // Progress is computed from the remaining and total seconds and stored nowhere, so both
    // setters must announce it too, or its bindings would go stale.
    if (assign(m_standaloneRemainingSeconds, seconds, &TaskFocusBridgeCoordinator::standaloneRemainingSecondsChanged))
        Q_EMIT standaloneProgressChanged();
}

void TaskFocusBridgeCoordinator::setStandaloneTotalSeconds(int seconds)
{
    if (assign(m_standaloneTotalSeconds, seconds, &TaskFocusBridgeCoordinator::standaloneTotalSecondsChanged))
        Q_EMIT standaloneProgressChanged();
}

void TaskFocusBridgeCoordinator::setStandaloneTask(const std::optional<QUuid> &taskID, const QString &title)
{
    // The identifier is announced before the title is stored, so a listener on the first signal
    // still reads the old title.
    assign(m_standaloneTaskID, taskID, &TaskFocusBridgeCoordinator::standaloneTaskIDChanged);
    assign(m_standaloneTaskTitle, title, &TaskFocusBridgeCoordinator::standaloneTaskTitleChanged);
}

void TaskFocusBridgeCoordinator::setTimerRunning(bool value)
{
    assign(m_isStandaloneTimerRunning, value, &TaskFocusBridgeCoordinator::isStandaloneTimerRunningChanged);
}

void TaskFocusBridgeCoordinator::setAmbientPlaying(bool value)
{
    assign(m_isStandaloneAmbientPlaying, value, &TaskFocusBridgeCoordinator::isStandaloneAmbientPlayingChanged);
}

// ------------------------------------------------------------ the timer

void TaskFocusBridgeCoordinator::scheduleStandaloneTimer()
{
    // One timer at a time: the old one goes before the new one starts, so
    // ticks never double up.
    dropStandaloneTimer();
    m_standaloneTimer = m_environment.timerFactory();
    m_standaloneTimer->start(kTickInterval, true, [this] { tickStandaloneTimer(); });
}

void TaskFocusBridgeCoordinator::dropStandaloneTimer()
{
    // Reached without a timer too, for instance when a paused session is stopped: the pause has
    // already dropped it.
    if (!m_standaloneTimer)
        return;
    m_standaloneTimer->stop();
    m_standaloneTimer.reset();
}

// Replaces whatever session is in progress, paused or running, without recording it; only
// completeStandaloneSession makes a record.
void TaskFocusBridgeCoordinator::startStandaloneTimer(const std::optional<QUuid> &taskID, const QString &title,
                                                      qint64 minutes, const TaskWorkspaceSettings &settings)
{
    setStandaloneTask(taskID, title);
    const int seconds = sessionSeconds(minutes);
    setStandaloneTotalSeconds(seconds);
    setStandaloneRemainingSeconds(seconds);
    m_standaloneStartedAt = now();
    setTimerRunning(true);
    // Only sets the sound up; starting it is left to toggleStandaloneAmbient.
    m_ambient->configure(settings.standaloneAmbientProfile, settings.standaloneAmbientVolume);
    scheduleStandaloneTimer();
}

// Ends the session without a record. The task, the remaining and the total seconds stay as they
// are: completion still needs the task afterwards, and a later toggle counts on from the seconds
// left.
void TaskFocusBridgeCoordinator::stopStandaloneTimer()
{
    setTimerRunning(false);
    dropStandaloneTimer();
    m_standaloneStartedAt.reset();
}

void TaskFocusBridgeCoordinator::toggleStandaloneTimer(const TaskWorkspaceSettings &settings)
{
    if (m_isStandaloneTimerRunning) {
        // A pause keeps the start: the record spans the whole session.
        setTimerRunning(false);
        dropStandaloneTimer();
        return;
    }
    // Nothing left means the last session ran out, so a fresh one of the default length begins,
    // still under the task last set. With seconds left, the countdown goes on from there.
    if (m_standaloneRemainingSeconds <= 0) {
        const int seconds = sessionSeconds(settings.defaultPomodoroMinutes);
        setStandaloneTotalSeconds(seconds);
        setStandaloneRemainingSeconds(seconds);
    }
    // Empty after a stop or a completion, or before the first session; a resume after a pause
    // finds the original start and keeps it.
    if (!m_standaloneStartedAt)
        m_standaloneStartedAt = now();
    setTimerRunning(true);
    scheduleStandaloneTimer();
}

void TaskFocusBridgeCoordinator::tickStandaloneTimer()
{
    // A tick that finds the session paused or stopped must neither count down nor complete it.
    if (!m_isStandaloneTimerRunning)
        return;
    // Counts ticks, not wall-clock time: the N-th tick ends an N-second
    // session even when the machine slept in between.
    if (m_standaloneRemainingSeconds >= 2) {
        setStandaloneRemainingSeconds(m_standaloneRemainingSeconds - 1);
        return;
    }
    // A 60-second session is down to 1 after 59 ticks, and the 60th comes here.
    completeStandaloneSession();
}

void TaskFocusBridgeCoordinator::completeStandaloneSession()
{
    setStandaloneRemainingSeconds(0);
    // The configured length, pauses included.
    const double duration = double(std::max(m_standaloneTotalSeconds, 60));
    const QDateTime end = now();
    // Read before stopStandaloneTimer clears it. Without a stored start it is reckoned back from
    // the end: 1500 seconds become 1500000 milliseconds earlier.
    const QDateTime start = m_standaloneStartedAt.value_or(end.addMSecs(qint64(-duration * 1000)));
    // Stopped before the record, the chime and the callback, so listeners find the timer idle and
    // a session begun from the callback is not dropped here.
    stopStandaloneTimer();
    const CompletedFocusSession session(CoreFormat::newUuid(), start, end, duration, m_standaloneTaskTitle, false,
                                        m_standaloneTaskID, std::nullopt);
    if (m_environment.recordSession)
        m_environment.recordSession(session);
    else
        m_environment.focusStorage->appendCompletedSession(session);
    if (m_environment.chime)
        m_environment.chime->play();
    // Comes last, once the session has been handed over for recording. The identifier may be
    // empty, for a session run without a task.
    if (onStandaloneSessionCompleted)
        onStandaloneSessionCompleted(m_standaloneTaskID, duration);
}

// ------------------------------------------------------------ ambient sound

void TaskFocusBridgeCoordinator::toggleStandaloneAmbient(AmbientSoundProfile profile, double volume)
{
    if (m_isStandaloneAmbientPlaying) {
        m_ambient->stop();
        setAmbientPlaying(false);
        return;
    }
    // Configured before the start, so the sound begins with the chosen profile and volume.
    m_ambient->configure(profile, volume);
    m_ambient->start();
    // False when the sound output could not start.
    setAmbientPlaying(m_ambient->isPlaying());
}

void TaskFocusBridgeCoordinator::configureStandaloneAmbient(AmbientSoundProfile profile, double volume)
{
    // The published playing flag needs no update, as this neither starts nor stops the sound.
    m_ambient->configure(profile, volume);
}
