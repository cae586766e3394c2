/*
 * Builds the start request and turns it into JSON text and back. writeJson is the one list of keys
 * for output, and encodeToPayloadString runs it on a text writer. In the other direction decode
 * hands the parsed root to fromJson, which goes through the constructor and then sets the minutes
 * itself. A length is therefore bounded when a request is made here but not when one is read.
 */
#include "FocusTaskStartPayload.h"

#include "json/JsonNodeBuilder.h"
#include "json/JsonStreamWriter.h"

#include <algorithm>

// Minutes outside the range move to the nearer limit: 3 becomes 5 and 300 becomes 240.
FocusTaskStartPayload::FocusTaskStartPayload(QUuid taskID_, QString taskTitle_, std::optional<QString> projectName_,
                                             qint64 durationMinutes_, bool engageAppLock_, bool engageDomainShield_,
                                             bool enableStrictMode_, bool autoStartAmbient_,
                                             std::optional<AmbientSoundProfile> ambientProfile_)
    : taskID(taskID_)
    , taskTitle(std::move(taskTitle_))
    , projectName(std::move(projectName_))
    , durationMinutes(std::clamp<qint64>(durationMinutes_, 5, 240))
    , engageAppLock(engageAppLock_)
    , engageDomainShield(engageDomainShield_)
    , enableStrictMode(enableStrictMode_)
    , autoStartAmbient(autoStartAmbient_)
    , ambientProfile(ambientProfile_)
{
}

void FocusTaskStartPayload::writeJson(Json::Sink &sink) const
{
    sink.beginObject();
    sink.member("taskID", taskID);
    sink.member("taskTitle", taskTitle);
    sink.optionalMember("projectName", projectName);
    sink.member("durationMinutes", durationMinutes);
    sink.member("engageAppLock", engageAppLock);
    sink.member("engageDomainShield", engageDomainShield);
    sink.member("enableStrictMode", enableStrictMode);
    sink.member("autoStartAmbient", autoStartAmbient);
    if (ambientProfile)
        sink.member("ambientProfile", ambientProfile->rawValue());
    sink.endObject();
}

Json::Node FocusTaskStartPayload::toJson() const
{
    return Json::toNode(*this);
}

std::optional<QString> FocusTaskStartPayload::encodeToPayloadString() const
{
    std::string out;
    Json::WriteOptions options = Json::compact();
    // With sorting off, keys come out in the order writeJson emits them, so moving a line there
    // changes the text.
    options.sortKeys = false;
    Json::StreamWriter writer(out, options);
    writeJson(writer);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

FocusTaskStartPayload FocusTaskStartPayload::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // The 5 only fills the constructor's slot until the minutes read from the message replace it
    // below. Passing them in here would turn a received 300 into 240.
    FocusTaskStartPayload p(o.requireUuid("taskID"), o.requireString("taskTitle"), o.optionalString("projectName"), 5,
                            o.requireBoolean("engageAppLock"), o.requireBoolean("engageDomainShield"),
                            o.requireBoolean("enableStrictMode"), o.requireBoolean("autoStartAmbient"),
                            o.optionalEnumeration<AmbientSoundProfile>("ambientProfile", "AmbientSoundProfile"));
    // A received length is kept as sent; only the initialiser limits it.
    p.durationMinutes = o.requireInteger("durationMinutes");
    return p;
}

std::optional<FocusTaskStartPayload> FocusTaskStartPayload::decode(const std::optional<QString> &text)
{
    // Absent text counts as a failed decode and never reaches the parser.
    if (!text)
        return std::nullopt;
    return Json::decodeBytes(text->toUtf8(), [](const Json::Value &root) { return fromJson(root); });
}
