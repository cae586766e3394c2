#pragma once
// The focus timer's cycle rules: session lengths, the break after a focus
// cycle and the mode after a break.

#include "models/FocusEnums.h"
#include "models/FocusSettings.h"
#include "models/PomodoroBreakTransition.h"

namespace PomodoroCycleEngine {

// Fixed lengths, except the long break and custom sessions, which come from
// the settings and are never shorter than a minute.
qint64 durationSeconds(FocusSessionMode mode, const FocusSettings &settings);

// A long break after every longBreakEveryNCycles-th completed cycle (every
// cycle when that is 1 or less), a short one otherwise.
PomodoroBreakTransition nextBreakTransition(qint64 completedFocusCycles, const FocusSettings &settings);

// Breaks return to a 25-minute pomodoro; any other mode stays.
FocusSessionMode nextFocusMode(FocusSessionMode afterBreakReturningTo);

} // namespace PomodoroCycleEngine
