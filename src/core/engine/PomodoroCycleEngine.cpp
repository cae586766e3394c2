/*
 * Works out session lengths and what follows a focus cycle from the mode and settings alone,
 * passing minute counts from the settings through atLeastAMinute so that a long break lasts
 * equally long in durationSeconds and nextBreakTransition.
 */
#include "PomodoroCycleEngine.h"

#include <limits>

namespace {

// Minutes in seconds, at least one minute; saturates instead of overflowing.
qint64 atLeastAMinute(qint64 minutes)
{
    qint64 seconds = 0;
    // Overflow can go either way: a huge positive count becomes the maximum, a huge negative one
    // the 60-second floor.
    if (__builtin_mul_overflow(minutes, qint64(60), &seconds))
        return minutes > 0 ? std::numeric_limits<qint64>::max() : 60;
    return seconds < 60 ? 60 : seconds;
}

} // namespace

namespace PomodoroCycleEngine {

qint64 durationSeconds(FocusSessionMode mode, const FocusSettings &settings)
{
    switch (mode) {
    case FocusSessionMode::longBreak:
        return atLeastAMinute(settings.longBreakMinutes);
    case FocusSessionMode::custom:
        return atLeastAMinute(settings.customDurationMinutes);
    default:
        return mode.durationSeconds();
    }
}

PomodoroBreakTransition nextBreakTransition(qint64 completedFocusCycles, const FocusSettings &settings)
{
    const qint64 every = settings.longBreakEveryNCycles > 1 ? settings.longBreakEveryNCycles : 1;
    // With a setting of 4, cycles 4 and 8 give long breaks; 0 is excluded because 0 % 4 is also 0.
    if (completedFocusCycles >= 1 && completedFocusCycles % every == 0)
        return {FocusSessionMode::longBreak, atLeastAMinute(settings.longBreakMinutes), true, settings.autoStartBreak};
    return {FocusSessionMode::shortBreak5, FocusSessionMode(FocusSessionMode::shortBreak5).durationSeconds(), false,
            settings.autoStartBreak};
}

FocusSessionMode nextFocusMode(FocusSessionMode afterBreakReturningTo)
{
    return afterBreakReturningTo.isBreak() ? FocusSessionMode(FocusSessionMode::pomodoro25) : afterBreakReturningTo;
}

} // namespace PomodoroCycleEngine
