/*
 * Plain value describing one break. Nothing here ties isLongBreak to mode, so the code that fills
 * it in must keep the two in agreement.
 */
#pragma once
// The break that follows a completed focus cycle.

#include "models/FocusEnums.h"

struct PomodoroBreakTransition {
    // A default-built value names a short break of zero seconds, so a real duration has to be
    // supplied separately.
    FocusSessionMode mode = FocusSessionMode::shortBreak5; // shortBreak5 or longBreak
    qint64 durationSeconds = 0;
    bool isLongBreak = false;
    bool shouldAutoStart = false;

    PomodoroBreakTransition() = default;
    PomodoroBreakTransition(FocusSessionMode mode, qint64 durationSeconds, bool isLongBreak, bool shouldAutoStart)
        : mode(mode), durationSeconds(durationSeconds), isLongBreak(isLongBreak), shouldAutoStart(shouldAutoStart)
    {
    }

    bool operator==(const PomodoroBreakTransition &o) const
    {
        return mode == o.mode && durationSeconds == o.durationSeconds && isLongBreak == o.isLongBreak
            && shouldAutoStart == o.shouldAutoStart;
    }
};
