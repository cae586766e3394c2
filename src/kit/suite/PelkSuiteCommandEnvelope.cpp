/*
 * Converts a suite command to compact JSON and back, and compares two commands field by field.
 * toJson writes applications and kind as text, and fromJson runs the same keys through checked
 * reads inside one decoding callback. That callback either builds a whole envelope or throws a
 * DecodeError, so no half-filled command comes out.
 */
#include "PelkSuiteCommandEnvelope.h"

#include "json/Json.h"

#include <limits>

QByteArray PelkSuiteCommandEnvelope::toJson() const
{
    Json::Node node = Json::Node::object();
    node.set("id", Json::Node(id));
    node.set("timestamp", Json::Node(timestamp));
    node.set("sourceApp", sourceApp.rawValue());
    node.set("targetApp", targetApp.rawValue());
    // The kind travels as its case name, not its number: reordering the kind table leaves the
    // format alone, renaming a case changes it.
    node.set("kind", kind.rawValue());
    if (targetPID)
        node.set("targetPID", int(*targetPID));
    node.setOptional("targetName", targetName);
    node.setOptional("payload", payload);
    return Json::writeBytes(node, Json::compact());
}

std::optional<PelkSuiteCommandEnvelope> PelkSuiteCommandEnvelope::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // Whole seconds only: a fractional time stamp is another form.
        const Json::Value stamp = o.require("timestamp");
        // Tested on the text before toDate() parses it: "10:00:00Z" goes on, "10:00:00.5Z" is
        // refused.
        if (stamp.stringView().find('.') != std::string_view::npos)
            throw Json::DecodeError(Json::DecodeError::Kind::DataCorrupted, "Expected date string to be ISO8601-formatted.");
        std::optional<qint32> pid;
        if (auto v = o.optionalInteger("targetPID")) {
            // Checked before narrowing, since 2147483648 would otherwise wrap to -2147483648 and
            // name another process.
            if (*v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
                throw Json::DecodeError(Json::DecodeError::Kind::DataCorrupted, "Number does not fit in Int32.");
            pid = qint32(*v);
        }
        return PelkSuiteCommandEnvelope(o.requireUuid("id"), stamp.toDate(),
                                        o.requireEnumeration<PelkSuiteApp>("sourceApp", "PelkSuiteApp"),
                                        o.requireEnumeration<PelkSuiteApp>("targetApp", "PelkSuiteApp"),
                                        o.requireEnumeration<PelkSuiteCommandKind>("kind", "PelkSuiteCommandKind"), pid,
                                        o.optionalString("targetName"), o.optionalString("payload"));
    });
}

bool PelkSuiteCommandEnvelope::operator==(const PelkSuiteCommandEnvelope &other) const
{
    // Time stamps compare as instants, so 12:00 UTC equals 13:00 at +01:00. An absent payload
    // differs from an empty one.
    return id == other.id && timestamp == other.timestamp && sourceApp == other.sourceApp
        && targetApp == other.targetApp && kind == other.kind && targetPID == other.targetPID
        && targetName == other.targetName && payload == other.payload;
}
