/*
 * Writes a locked application to JSON and reads it back under the same three keys, keeping the
 * identifier's letter case, so that a round trip yields an equal entry.
 */
#include "LockedAppEntry.h"

LockedAppEntry::LockedAppEntry(QString bundleIdentifier, QString displayName, QString appPath)
    : bundleIdentifier(std::move(bundleIdentifier)), displayName(std::move(displayName)), appPath(std::move(appPath))
{
}

Json::Node LockedAppEntry::toJson() const
{
    return Json::Node::object()
        .set("bundleIdentifier", bundleIdentifier)
        .set("displayName", displayName)
        .set("appPath", appPath);
}

LockedAppEntry LockedAppEntry::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    return LockedAppEntry(o.requireString("bundleIdentifier"), o.requireString("displayName"), o.requireString("appPath"));
}
