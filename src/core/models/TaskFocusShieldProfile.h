#pragma once
// The focus automation a session started on a task should apply.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/FocusEnums.h"

#include <optional>

struct TaskFocusShieldProfile {
    bool autoEngageAppLock = true;
    bool autoEngageDomainShield = true;
    bool enableStrictMode = false;
    bool autoStartAmbient = false;
    std::optional<AmbientSoundProfile> preferredAmbientProfile;
    std::optional<FocusSessionMode> preferredSessionMode;

    // The default profile: both shields on, strict mode and ambient start off, no preferences.
    TaskFocusShieldProfile() = default;
    TaskFocusShieldProfile(bool autoEngageAppLock, bool autoEngageDomainShield, bool enableStrictMode, bool autoStartAmbient,
                           std::optional<AmbientSoundProfile> preferredAmbientProfile = std::nullopt,
                           std::optional<FocusSessionMode> preferredSessionMode = std::nullopt);

    bool operator==(const TaskFocusShieldProfile &) const = default;

    // Lenient: missing or null keys take the default profile's values; throws Json::DecodeError.
    static TaskFocusShieldProfile fromJson(const Json::Value &value);
    Json::Node toJson() const;
    void writeJson(Json::Sink &sink) const;
};

size_t qHash(const TaskFocusShieldProfile &profile, size_t seed = 0);
