/*
 * Provides the default settings, their JSON form and the field-by-field comparison. Reading starts
 * from a complete set of defaults and overwrites what the stored object contains, then limits the
 * two pomodoro values. Writing emits the same keys that reading looks up. A new field therefore
 * has to be added in several places: both constructors, operator==, toJson and fromJson.
 */
#include "FocusSettings.h"

#include "engine/FocusDomainShieldEngine.h"
#include "util/CoreFormat.h"

#include <algorithm>

namespace {

// Keeps the list order, which reading restores.
template <typename T>
Json::Node arrayOf(const QList<T> &items)
{
    Json::Node out = Json::Node::array();
    for (const T &item : items)
        out.push(item.toJson());
    return out;
}

// A present array replaces the default whole; missing or null keeps it.
template <typename T>
void readList(const Json::Object &o, std::string_view key, QList<T> &target)
{
    // Only an absent value leaves the defaults in place. A stored empty array goes on and clears
    // the list, so a user who removed all rules does not get the default one back.
    const std::optional<Json::Value> v = o.get(key);
    if (!v)
        return;
    // Collected aside so that an element that throws leaves the target list untouched instead of
    // half filled.
    QList<T> items;
    const Json::Array array = v->toArray();
    items.reserve(qsizetype(array.size()));
    for (Json::Value element : array)
        items.append(T::fromJson(element));
    target = std::move(items);
}

} // namespace

// Delegates to the full constructor, so the defaults pass through the same clamping as other
// values. The arguments are positional: 180 is the idle threshold in seconds, 0.35 the ambient
// volume, the two nullopt the unplaced countdown window, 35 the custom minutes, and 15 and 4 the
// long break's length and cycle count.
FocusSettings::FocusSettings()
    : FocusSettings(true, 180, 75, QStringLiteral("$"), true, false, false, AppLockEnforcementMode::shieldAndHide, {},
                    defaultBlockedAppNames(), true, FocusDomainShieldEngine::builtInPresets(true), {defaultRule()},
                    AmbientSoundProfile::deepOcean, 0.35, true, false, std::nullopt, std::nullopt, 35,
                    QStringLiteral("Deep Work Session"), true, false, 15, 4)
{
}

// Several neighbouring parameters share a type, so swapped arguments can compile unnoticed.
FocusSettings::FocusSettings(bool autoTrackActivity, double idleThresholdSeconds, double defaultHourlyRate,
                             QString currencySymbol, bool shieldEnabledDuringFocus, bool manualLockActive,
                             bool strictModeLockUntilTimerEnds, AppLockEnforcementMode enforcementMode,
                             QList<LockedAppEntry> lockedApps, QStringList blockedAppNames, bool domainShieldEnabled,
                             QList<FocusDomainRule> blockedDomains, QList<ProjectRule> rules,
                             AmbientSoundProfile ambientProfile, double ambientVolume, bool showFloatingCountdownHUD,
                             bool hudCompactMode, std::optional<double> hudOriginX, std::optional<double> hudOriginY,
                             qint64 customDurationMinutes, QString currentIntention, bool autoStartBreak,
                             bool autoStartNextFocus, qint64 longBreakMinutes, qint64 longBreakEveryNCycles)
    : autoTrackActivity(autoTrackActivity),
      idleThresholdSeconds(idleThresholdSeconds),
      defaultHourlyRate(defaultHourlyRate),
      currencySymbol(std::move(currencySymbol)),
      shieldEnabledDuringFocus(shieldEnabledDuringFocus),
      manualLockActive(manualLockActive),
      strictModeLockUntilTimerEnds(strictModeLockUntilTimerEnds),
      enforcementMode(enforcementMode),
      lockedApps(std::move(lockedApps)),
      blockedAppNames(std::move(blockedAppNames)),
      domainShieldEnabled(domainShieldEnabled),
      blockedDomains(std::move(blockedDomains)),
      rules(std::move(rules)),
      ambientProfile(ambientProfile),
      ambientVolume(ambientVolume),
      showFloatingCountdownHUD(showFloatingCountdownHUD),
      hudCompactMode(hudCompactMode),
      hudOriginX(hudOriginX),
      hudOriginY(hudOriginY),
      customDurationMinutes(customDurationMinutes),
      currentIntention(std::move(currentIntention)),
      autoStartBreak(autoStartBreak),
      autoStartNextFocus(autoStartNextFocus),
      longBreakMinutes(longBreakMinutes),
      longBreakEveryNCycles(longBreakEveryNCycles)
{
    // Works through a member function because the parameters hide the fields of the same name
    // here; clamping longBreakMinutes directly in this body would change the parameter and leave
    // the field as it was.
    clamp();
}

// A long break of 0 minutes becomes 1 and one of 90 becomes 60; a cycle count of 0 becomes 1 and
// one of 20 becomes 12. The fields are public, so a later assignment can leave these ranges until
// the settings are constructed or decoded again. The other numbers are not limited here.
void FocusSettings::clamp()
{
    longBreakMinutes = std::clamp<qint64>(longBreakMinutes, 1, 60);
    longBreakEveryNCycles = std::clamp<qint64>(longBreakEveryNCycles, 1, 12);
}

// The id is new on each call, so two separately built defaults carry different ids in this rule.
ProjectRule FocusSettings::defaultRule()
{
    return ProjectRule(CoreFormat::newUuid(), QStringLiteral("QuespoOn"), QString(), QStringLiteral("QuespoOn"),
                       FocusCategory::deepWork, true, 90);
}

// Used only as a starting value; a stored list replaces these names instead of adding to them.
QStringList FocusSettings::defaultBlockedAppNames()
{
    return {QStringLiteral("Discord"), QStringLiteral("Steam"), QStringLiteral("TV"), QStringLiteral("Music"),
            QStringLiteral("Messages")};
}

// Written out by hand, so a field left out here would let two different settings compare as equal.
// Numbers are compared exactly, without tolerance, and lists must match in order as well as
// content. Two absent window positions count as equal.
bool FocusSettings::operator==(const FocusSettings &o) const
{
    return autoTrackActivity == o.autoTrackActivity && idleThresholdSeconds == o.idleThresholdSeconds
        && defaultHourlyRate == o.defaultHourlyRate && currencySymbol == o.currencySymbol
        && shieldEnabledDuringFocus == o.shieldEnabledDuringFocus && manualLockActive == o.manualLockActive
        && strictModeLockUntilTimerEnds == o.strictModeLockUntilTimerEnds && enforcementMode == o.enforcementMode
        && lockedApps == o.lockedApps && blockedAppNames == o.blockedAppNames
        && domainShieldEnabled == o.domainShieldEnabled && blockedDomains == o.blockedDomains && rules == o.rules
        && ambientProfile == o.ambientProfile && ambientVolume == o.ambientVolume
        && showFloatingCountdownHUD == o.showFloatingCountdownHUD && hudCompactMode == o.hudCompactMode
        && hudOriginX == o.hudOriginX && hudOriginY == o.hudOriginY
        && customDurationMinutes == o.customDurationMinutes && currentIntention == o.currentIntention
        && autoStartBreak == o.autoStartBreak && autoStartNextFocus == o.autoStartNextFocus
        && longBreakMinutes == o.longBreakMinutes && longBreakEveryNCycles == o.longBreakEveryNCycles;
}

// The key strings must match those in fromJson letter for letter. A mismatch raises no error: the
// key reads as missing and the field falls back to its default on the next load. Enums are written
// by name, which keeps stored files independent of the numeric order of the cases.
Json::Node FocusSettings::toJson() const
{
    Json::Node out = Json::Node::object();
    out.set("autoTrackActivity", autoTrackActivity)
        .set("idleThresholdSeconds", idleThresholdSeconds)
        .set("defaultHourlyRate", defaultHourlyRate)
        .set("currencySymbol", currencySymbol)
        .set("shieldEnabledDuringFocus", shieldEnabledDuringFocus)
        .set("manualLockActive", manualLockActive)
        .set("strictModeLockUntilTimerEnds", strictModeLockUntilTimerEnds)
        .set("enforcementMode", enforcementMode.rawValue())
        .set("lockedApps", arrayOf(lockedApps))
        .set("blockedAppNames", Json::Node(blockedAppNames))
        .set("domainShieldEnabled", domainShieldEnabled)
        .set("blockedDomains", arrayOf(blockedDomains))
        .set("rules", arrayOf(rules))
        .set("ambientProfile", ambientProfile.rawValue())
        .set("ambientVolume", ambientVolume)
        .set("showFloatingCountdownHUD", showFloatingCountdownHUD)
        .set("hudCompactMode", hudCompactMode)
        .setOptional("hudOriginX", hudOriginX)
        .setOptional("hudOriginY", hudOriginY)
        .set("customDurationMinutes", customDurationMinutes)
        .set("currentIntention", currentIntention)
        .set("autoStartBreak", autoStartBreak)
        .set("autoStartNextFocus", autoStartNextFocus)
        .set("longBreakMinutes", longBreakMinutes)
        .set("longBreakEveryNCycles", longBreakEveryNCycles);
    return out;
}

// Keys that are not looked up here are ignored, and since toJson writes only the known fields,
// they disappear once the settings are saved again. An error thrown on the way abandons the local
// object, so the caller never receives partly read settings.
FocusSettings FocusSettings::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // Already contains the default rule and the preset domains, which is why the list reads below
    // replace and do not append.
    FocusSettings s; // every missing key keeps this default
    s.autoTrackActivity = o.boolean("autoTrackActivity", s.autoTrackActivity);
    s.idleThresholdSeconds = o.number("idleThresholdSeconds", s.idleThresholdSeconds);
    s.defaultHourlyRate = o.number("defaultHourlyRate", s.defaultHourlyRate);
    s.currencySymbol = o.string("currencySymbol", s.currencySymbol);
    s.shieldEnabledDuringFocus = o.boolean("shieldEnabledDuringFocus", s.shieldEnabledDuringFocus);
    s.manualLockActive = o.boolean("manualLockActive", s.manualLockActive);
    s.strictModeLockUntilTimerEnds = o.boolean("strictModeLockUntilTimerEnds", s.strictModeLockUntilTimerEnds);
    s.enforcementMode = o.enumeration<AppLockEnforcementMode>("enforcementMode", s.enforcementMode, "AppLockEnforcementMode");
    readList(o, "lockedApps", s.lockedApps);
    // Kept apart from readList because the elements are plain strings and have no fromJson. The
    // check keeps the default names when the key is missing.
    if (o.contains("blockedAppNames"))
        s.blockedAppNames = o.stringList("blockedAppNames");
    s.domainShieldEnabled = o.boolean("domainShieldEnabled", s.domainShieldEnabled);
    readList(o, "blockedDomains", s.blockedDomains);
    readList(o, "rules", s.rules);
    s.ambientProfile = o.enumeration<AmbientSoundProfile>("ambientProfile", s.ambientProfile, "AmbientSoundProfile");
    s.ambientVolume = o.number("ambientVolume", s.ambientVolume);
    s.showFloatingCountdownHUD = o.boolean("showFloatingCountdownHUD", s.showFloatingCountdownHUD);
    s.hudCompactMode = o.boolean("hudCompactMode", s.hudCompactMode);
    // Needs no fallback argument, since the default position is itself absent. The two coordinates
    // are read independently, so one can be present without the other.
    s.hudOriginX = o.optionalNumber("hudOriginX");
    s.hudOriginY = o.optionalNumber("hudOriginY");
    s.customDurationMinutes = o.integer("customDurationMinutes", s.customDurationMinutes);
    s.currentIntention = o.string("currentIntention", s.currentIntention);
    s.autoStartBreak = o.boolean("autoStartBreak", s.autoStartBreak);
    s.autoStartNextFocus = o.boolean("autoStartNextFocus", s.autoStartNextFocus);
    s.longBreakMinutes = o.integer("longBreakMinutes", s.longBreakMinutes);
    s.longBreakEveryNCycles = o.integer("longBreakEveryNCycles", s.longBreakEveryNCycles);
    // The assignments above bypass the constructor's clamping, so it has to run again: a stored
    // longBreakEveryNCycles of 0 would otherwise stay 0, and here becomes 1. It must come after
    // both pomodoro fields are read.
    s.clamp();
    return s;
}
