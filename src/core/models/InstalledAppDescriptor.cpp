/*
 * Carries an application record to and from JSON. Both directions must name the same four keys,
 * since a key renamed on one side only would make written records unreadable here.
 */
#include "InstalledAppDescriptor.h"

InstalledAppDescriptor::InstalledAppDescriptor(QString bundleIdentifier, QString displayName, QString appPath,
                                               bool isCurrentlyRunning)
    : bundleIdentifier(std::move(bundleIdentifier)),
      displayName(std::move(displayName)),
      appPath(std::move(appPath)),
      isCurrentlyRunning(isCurrentlyRunning)
{
}

Json::Node InstalledAppDescriptor::toJson() const
{
    // The identifier goes out in its original case; only id() lowers it, so a record read back
    // equals the one written.
    return Json::Node::object()
        .set("bundleIdentifier", bundleIdentifier)
        .set("displayName", displayName)
        .set("appPath", appPath)
        .set("isCurrentlyRunning", isCurrentlyRunning);
}

InstalledAppDescriptor InstalledAppDescriptor::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    return InstalledAppDescriptor(o.requireString("bundleIdentifier"), o.requireString("displayName"),
                                  o.requireString("appPath"), o.requireBoolean("isCurrentlyRunning"));
}
