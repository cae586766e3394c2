/*
 * Reads, writes and hashes the focus automation settings of a task. Reading goes through a
 * RecordJson::Fields table addressed by position, while writing names each key directly, so a new
 * setting has to be added to the key list, the constructor call, writeJson and qHash.
 */
#include "TaskFocusShieldProfile.h"

#include "json/JsonNodeBuilder.h"
#include "models/RecordJson.h"

#include <QHashFunctions>

TaskFocusShieldProfile::TaskFocusShieldProfile(bool appLock, bool domainShield, bool strict, bool ambient,
                                               std::optional<AmbientSoundProfile> ambientProfile,
                                               std::optional<FocusSessionMode> sessionMode)
    : autoEngageAppLock(appLock)
    , autoEngageDomainShield(domainShield)
    , enableStrictMode(strict)
    , autoStartAmbient(ambient)
    , preferredAmbientProfile(ambientProfile)
    , preferredSessionMode(sessionMode)
{
}

TaskFocusShieldProfile TaskFocusShieldProfile::fromJson(const Json::Value &value)
{
    // The position of a key here is the index used in the calls below: 2 is enableStrictMode, 3 is
    // autoStartAmbient. Fields keeps a reference to this array, so the array must outlive it.
    static constexpr std::array<std::string_view, 6> kKeys{"autoEngageAppLock", "autoEngageDomainShield",
                                                           "enableStrictMode",  "autoStartAmbient",
                                                           "preferredAmbientProfile", "preferredSessionMode"};
    const RecordJson::Fields<6> f(value, kKeys);
    // The fallbacks true, true, false, false repeat the member initialisers in the header; keep
    // both in step, or an empty object would no longer decode to the default profile.
    return TaskFocusShieldProfile(f.boolean(0, true), f.boolean(1, true), f.boolean(2, false), f.boolean(3, false),
                                  f.optionalEnumeration<AmbientSoundProfile>(4, "AmbientSoundProfile"),
                                  f.optionalEnumeration<FocusSessionMode>(5, "FocusSessionMode"));
}

Json::Node TaskFocusShieldProfile::toJson() const
{
    return Json::toNode(*this);
}

void TaskFocusShieldProfile::writeJson(Json::Sink &sink) const
{
    sink.beginObject();
    sink.member("autoEngageAppLock", autoEngageAppLock);
    sink.member("autoEngageDomainShield", autoEngageDomainShield);
    sink.member("autoStartAmbient", autoStartAmbient);
    sink.member("enableStrictMode", enableStrictMode);
    // An unset preference is left out instead of written as null; fromJson reads the missing key
    // back as nullopt.
    if (preferredAmbientProfile)
        sink.member("preferredAmbientProfile", RecordJson::rawText(*preferredAmbientProfile));
    if (preferredSessionMode)
        sink.member("preferredSessionMode", RecordJson::rawText(*preferredSessionMode));
    sink.endObject();
}

size_t qHash(const TaskFocusShieldProfile &p, size_t seed)
{
    // -1 stands for an unset preference, so that it does not hash like the case whose value is 0.
    return qHashMulti(seed, p.autoEngageAppLock, p.autoEngageDomainShield, p.enableStrictMode, p.autoStartAmbient,
                      p.preferredAmbientProfile ? int(p.preferredAmbientProfile->value) : -1,
                      p.preferredSessionMode ? int(p.preferredSessionMode->value) : -1);
}
