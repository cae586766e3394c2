/*
 * Builds a record of one stretch of activity, measures its length and carries it to and from JSON.
 * toJson and fromJson share nine keys, so a key renamed in one must be renamed in the other.
 */
#include "ActivitySlice.h"

ActivitySlice::ActivitySlice(const QUuid &id, QString appName, QString bundleIdentifier, QString windowTitle,
                             QString projectName, FocusCategory category, bool isBillable, QDateTime startedAt,
                             QDateTime endedAt)
    : id(id),
      appName(std::move(appName)),
      bundleIdentifier(std::move(bundleIdentifier)),
      windowTitle(std::move(windowTitle)),
      projectName(std::move(projectName)),
      category(category),
      isBillable(isBillable),
      startedAt(std::move(startedAt)),
      endedAt(std::move(endedAt))
{
}

double ActivitySlice::durationSeconds() const
{
    if (!startedAt.isValid() || !endedAt.isValid())
        return 0;
    // Milliseconds become fractional seconds, 1500 giving 1.5; an end before the start counts as
    // 0, not as a negative length.
    const double seconds = double(startedAt.msecsTo(endedAt)) / 1000.0;
    return seconds > 0 ? seconds : 0;
}

Json::Node ActivitySlice::toJson() const
{
    // Both times are required where a slice is read: one without them is
    // refused here rather than written for every reader to refuse.
    if (!startedAt.isValid() || !endedAt.isValid())
        throw Json::EncodeError("an activity slice without a valid start and end time");
    return Json::Node::object()
        .set("id", id)
        .set("appName", appName)
        .set("bundleIdentifier", bundleIdentifier)
        .set("windowTitle", windowTitle)
        .set("projectName", projectName)
        .set("category", category.rawValue())
        .set("isBillable", isBillable)
        .set("startedAt", startedAt)
        .set("endedAt", endedAt);
}

// The arguments must follow the constructor's order: four strings stand side by side, and swapping
// two would still compile. C++ does not fix the order in which they are evaluated, so nothing may
// depend on which field is read first.
ActivitySlice ActivitySlice::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    return ActivitySlice(o.requireUuid("id"), o.requireString("appName"), o.requireString("bundleIdentifier"),
                         o.requireString("windowTitle"), o.requireString("projectName"),
                         o.requireEnumeration<FocusCategory>("category", "FocusCategory"), o.requireBoolean("isBillable"),
                         o.requireDate("startedAt"), o.requireDate("endedAt"));
}
