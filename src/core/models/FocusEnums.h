/*
 * Declares four value types that each wrap an enum and gain their conversions from
 * PELK_ENUM_COMMON. The order of the cases is part of the contract, because their numbers index
 * the tables in the source file.
 */
#pragma once
// The focus side's closed vocabularies. Text form = case name.

#include "models/EnumText.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// Default construction gives the first case, deepWork, not neutral.
struct FocusCategory {
    enum Case : quint8 { deepWork, design, communication, research, distraction, neutral };
    PELK_ENUM_COMMON(FocusCategory)
    QString symbolName() const;
    // Communication counts as unproductive here, along with distraction and neutral.
    bool isProductive() const { return value == deepWork || value == design || value == research; }
};

struct FocusSessionMode {
    enum Case : quint8 { pomodoro25, deepWork50, sprint90, shortBreak5, longBreak, custom };
    PELK_ENUM_COMMON(FocusSessionMode)
    // Fixed lengths; they never read the settings.
    qint64 durationSeconds() const;
    // A custom session always counts as focus, whatever its length.
    bool isBreak() const { return value == shortBreak5 || value == longBreak; }
};

struct AmbientSoundProfile {
    enum Case : quint8 { deepOcean, brownNoise, softRain, focusPulse };
    PELK_ENUM_COMMON(AmbientSoundProfile)
    QString symbolName() const;
};

struct AppLockEnforcementMode {
    enum Case : quint8 { shieldAndHide, shieldOverlayOnly, terminateLockedApps };
    PELK_ENUM_COMMON(AppLockEnforcementMode)
};
