#pragma once
// The focus application's settings (its settings.json): tracking, billing,
// app lock, domain shield, project rules, ambient sound, countdown window and
// the pomodoro cycle. Reading is lenient key by key: a missing or null key
// keeps its default, a present list replaces the default list whole, and a
// wrong type or a bad list element fails the whole record.

#include "json/Json.h"
#include "models/FocusDomainRule.h"
#include "models/FocusEnums.h"
#include "models/LockedAppEntry.h"
#include "models/ProjectRule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct FocusSettings {
    bool autoTrackActivity;
    double idleThresholdSeconds;
    double defaultHourlyRate;
    QString currencySymbol;
    bool shieldEnabledDuringFocus;
    bool manualLockActive;
    bool strictModeLockUntilTimerEnds;
    AppLockEnforcementMode enforcementMode;
    QList<LockedAppEntry> lockedApps;
    QStringList blockedAppNames;
    bool domainShieldEnabled;
    QList<FocusDomainRule> blockedDomains;
    QList<ProjectRule> rules;
    AmbientSoundProfile ambientProfile;
    double ambientVolume; // stored as given; the synthesizer clamps
    bool showFloatingCountdownHUD;
    bool hudCompactMode;
    std::optional<double> hudOriginX; // absent until the countdown window is placed
    std::optional<double> hudOriginY;
    qint64 customDurationMinutes;
    QString currentIntention;
    bool autoStartBreak;
    bool autoStartNextFocus;
    qint64 longBreakMinutes;      // 1...60 after construction and decoding
    qint64 longBreakEveryNCycles; // 1...12 after construction and decoding

    // The default settings; each call draws a new id for the default rule.
    FocusSettings();
    static FocusSettings defaults() { return FocusSettings(); }

    // Every field, in order; clamps the two pomodoro fields.
    FocusSettings(bool autoTrackActivity, double idleThresholdSeconds, double defaultHourlyRate, QString currencySymbol,
                  bool shieldEnabledDuringFocus, bool manualLockActive, bool strictModeLockUntilTimerEnds,
                  AppLockEnforcementMode enforcementMode, QList<LockedAppEntry> lockedApps, QStringList blockedAppNames,
                  bool domainShieldEnabled, QList<FocusDomainRule> blockedDomains, QList<ProjectRule> rules,
                  AmbientSoundProfile ambientProfile, double ambientVolume, bool showFloatingCountdownHUD,
                  bool hudCompactMode, std::optional<double> hudOriginX, std::optional<double> hudOriginY,
                  qint64 customDurationMinutes, QString currentIntention, bool autoStartBreak, bool autoStartNextFocus,
                  qint64 longBreakMinutes, qint64 longBreakEveryNCycles);

    // The one rule the defaults carry, with a fresh id.
    static ProjectRule defaultRule();
    static QStringList defaultBlockedAppNames();

    bool operator==(const FocusSettings &) const;

    Json::Node toJson() const;
    // Throws Json::DecodeError.
    static FocusSettings fromJson(const Json::Value &value);

private:
    void clamp();
};
