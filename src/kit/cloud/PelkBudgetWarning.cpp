/*
 * Carries a gateway warning between JSON and a plain value, and derives from its texts an identity
 * and a critical flag.
 */
#include "PelkBudgetWarning.h"

#include <utility>

PelkBudgetWarning::PelkBudgetWarning(QString kind, QString severity, std::optional<QString> app, QString message)
    : kind(std::move(kind)), severity(std::move(severity)), app(std::move(app)), message(std::move(message))
{
}

QString PelkBudgetWarning::id() const
{
    // An absent app and an empty one give the same id: "a", "critical", no app and "m" make
    // "a|critical||m".
    return kind + u'|' + severity + u'|' + app.value_or(QString()) + u'|' + message;
}

bool PelkBudgetWarning::isCritical() const
{
    // Letter case is ignored but spaces are not: "Critical" counts, "critical " does not.
    return severity.toLower() == u"critical";
}

PelkBudgetWarning PelkBudgetWarning::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkBudgetWarning warning;
    warning.kind = o.requireString("kind");
    warning.severity = o.requireString("severity");
    warning.app = o.optionalString("app");
    warning.message = o.requireString("message");
    return warning;
}

Json::Node PelkBudgetWarning::toJson() const
{
    Json::Node node = Json::Node::object(4);
    node.set("kind", kind);
    node.set("severity", severity);
    node.setOptional("app", app);
    node.set("message", message);
    return node;
}
