/*
 * Builds a rule and converts it to and from a JSON object with seven keys. toJson and fromJson
 * spell those keys separately, so renaming one on a single side makes written rules unreadable.
 */
#include "ProjectRule.h"

ProjectRule::ProjectRule(const QUuid &id, QString projectName, QString bundleIDContains, QString titleContains,
                         FocusCategory category, bool isBillable, double hourlyRate)
    : id(id),
      projectName(std::move(projectName)),
      bundleIDContains(std::move(bundleIDContains)),
      titleContains(std::move(titleContains)),
      category(category),
      isBillable(isBillable),
      hourlyRate(hourlyRate)
{
}

Json::Node ProjectRule::toJson() const
{
    return Json::Node::object()
        .set("id", id)
        .set("projectName", projectName)
        .set("bundleIDContains", bundleIDContains)
        .set("titleContains", titleContains)
        .set("category", category.rawValue())
        .set("isBillable", isBillable)
        .set("hourlyRate", hourlyRate);
}

ProjectRule ProjectRule::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // Arguments follow the constructor's order. The three neighbouring strings share a type, so
    // swapping two would still compile and silently exchange name and patterns.
    return ProjectRule(o.requireUuid("id"), o.requireString("projectName"), o.requireString("bundleIDContains"),
                       o.requireString("titleContains"), o.requireEnumeration<FocusCategory>("category", "FocusCategory"),
                       o.requireBoolean("isBillable"), o.requireNumber("hourlyRate"));
}
