#pragma once
// Every user setting of the task side. Lives inside the workspace document,
// so every process that opens the shared workspace reads the same values.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/FocusEnums.h"

#include <optional>

struct TaskWorkspaceSettings {
    qint64 dailyCapacityMinutes = 360;      // 60…960
    qint64 defaultPomodoroMinutes = 25;     // 5…120
    qint64 wipLimitInProgress = 3;          // 1…12
    bool autoLaunchPelkFocus = true;
    bool autoSwitchToMiniOnFocus = true;
    bool autoEngageShieldForUrgent = true;
    bool autoSyncProjectsToFocusRules = true;
    bool autoCreateBreakBufferInTimebox = true;
    qint64 workdayStartHour = 9;            // 5…14
    qint64 workdayEndHour = 18;             // (start + 2)…23
    bool hideDockIcon = false;
    bool startInMenuBarOnly = false;
    AmbientSoundProfile standaloneAmbientProfile = AmbientSoundProfile::deepOcean;
    double standaloneAmbientVolume = 0.35;  // 0.05…1.0
    std::optional<double> miniPanelOriginX;
    std::optional<double> miniPanelOriginY;
    bool miniPanelCompact = false;

    // The default settings.
    TaskWorkspaceSettings() = default;
    // Applies the clamps in field order (the end hour after the clamped start).
    TaskWorkspaceSettings(qint64 dailyCapacityMinutes, qint64 defaultPomodoroMinutes, qint64 wipLimitInProgress,
                          bool autoLaunchPelkFocus, bool autoSwitchToMiniOnFocus, bool autoEngageShieldForUrgent,
                          bool autoSyncProjectsToFocusRules, bool autoCreateBreakBufferInTimebox, qint64 workdayStartHour,
                          qint64 workdayEndHour, bool hideDockIcon, bool startInMenuBarOnly,
                          AmbientSoundProfile standaloneAmbientProfile, double standaloneAmbientVolume,
                          std::optional<double> miniPanelOriginX, std::optional<double> miniPanelOriginY,
                          bool miniPanelCompact);

    // Members a newer version wrote that this one does not know; written
    // back unchanged.
    Json::UnknownMembers unknownMembers;

    bool operator==(const TaskWorkspaceSettings &) const = default;

    // Lenient, key by key; present numbers are clamped. Throws Json::DecodeError.
    static TaskWorkspaceSettings fromJson(const Json::Value &value);
    Json::Node toJson() const;
    // Throws Json::EncodeError for a volume or origin that is not finite.
    void writeJson(Json::Sink &sink) const;
};
