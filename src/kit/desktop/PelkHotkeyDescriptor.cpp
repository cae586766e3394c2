/*
 * Writes a shortcut as a two-number JSON object and reads it back, passing both numbers through
 * one range check so that neither is silently truncated.
 */
#include "desktop/PelkHotkeyDescriptor.h"

#include <limits>

namespace {

quint32 requireUInt32(const Json::Object &object, std::string_view key)
{
    const qint64 number = object.requireInteger(key);
    // Checked while still 64 bits wide: after narrowing, 4294967296 would read as 0 and -1 as
    // 4294967295, both plausible values.
    if (number < 0 || number > qint64(std::numeric_limits<quint32>::max()))
        throw Json::DecodeError(Json::DecodeError::Kind::DataCorrupted,
                                "Number " + std::to_string(number) + " does not fit in UInt32 for key " + std::string(key));
    return quint32(number);
}

} // namespace

Json::Node PelkHotkeyDescriptor::toJson() const
{
    return Json::Node::object().set("keyCode", Json::Node(qint64(keyCode))).set("carbonModifiers", Json::Node(qint64(carbonModifiers)));
}

PelkHotkeyDescriptor PelkHotkeyDescriptor::fromJson(const Json::Value &value)
{
    const Json::Object object = value.toObject();
    return PelkHotkeyDescriptor(requireUInt32(object, "keyCode"), requireUInt32(object, "carbonModifiers"));
}
