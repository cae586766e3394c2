/*
 * Creates domain rules and converts them to and from JSON. Decoding ends in the same constructor
 * as any other creation, so a host read from storage is normalised just like one passed in by
 * code.
 */
#include "FocusDomainRule.h"

#include "engine/FocusDomainMatcher.h"
#include "util/CoreFormat.h"

// Only construction normalises; a later direct assignment to the public domain field stores the
// text as it is.
FocusDomainRule::FocusDomainRule(const QUuid &id, const QString &domain, FocusDomainCategory category, bool isEnabled)
    : id(id), domain(normalizedDomain(domain)), category(category), isEnabled(isEnabled)
{
}

// When the matcher finds no host, "  ABC " is kept as "abc", so the entered text is not lost.
QString FocusDomainRule::normalizedDomain(const QString &text)
{
    const QString host = FocusDomainMatcher::normalizeHost(text);
    return host.isEmpty() ? text.trimmed().toLower() : host;
}

Json::Node FocusDomainRule::toJson() const
{
    return Json::Node::object()
        .set("id", id)
        .set("domain", domain)
        .set("category", category.rawValue())
        .set("isEnabled", isEnabled);
}

FocusDomainRule FocusDomainRule::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // Read every key before drawing a random id, so a bad rule costs nothing.
    const std::optional<QUuid> id = o.optionalUuid("id");
    const QString domain = o.string("domain");
    const auto category = o.enumeration<FocusDomainCategory>("category", FocusDomainCategory::custom, "FocusDomainCategory");
    const bool enabled = o.boolean("isEnabled", true);
    return FocusDomainRule(id ? *id : CoreFormat::newUuid(), domain, category, enabled);
}
