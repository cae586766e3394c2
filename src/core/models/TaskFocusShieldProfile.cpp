#include "TaskFocusShieldProfile.h"

#include "json/JsonNodeBuilder.h"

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
    const Json::Object o = value.toObject();
    return TaskFocusShieldProfile(o.boolean("autoEngageAppLock", true), o.boolean("autoEngageDomainShield", true),
                                  o.boolean("enableStrictMode", false), o.boolean("autoStartAmbient", false),
                                  o.optionalEnumeration<AmbientSoundProfile>("preferredAmbientProfile", "AmbientSoundProfile"),
                                  o.optionalEnumeration<FocusSessionMode>("preferredSessionMode", "FocusSessionMode"));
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
    if (preferredAmbientProfile)
        sink.member("preferredAmbientProfile", preferredAmbientProfile->rawValue());
    if (preferredSessionMode)
        sink.member("preferredSessionMode", preferredSessionMode->rawValue());
    sink.endObject();
}

size_t qHash(const TaskFocusShieldProfile &p, size_t seed)
{
    return qHashMulti(seed, p.autoEngageAppLock, p.autoEngageDomainShield, p.enableStrictMode, p.autoStartAmbient,
                      p.preferredAmbientProfile ? int(p.preferredAmbientProfile->value) : -1,
                      p.preferredSessionMode ? int(p.preferredSessionMode->value) : -1);
}
