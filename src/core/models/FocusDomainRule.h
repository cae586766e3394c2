#pragma once
// One blocked site of the domain shield, kept in the focus settings'
// "blockedDomains" list. Reading is lenient: a missing id draws a fresh one,
// a missing category reads as custom, a missing "isEnabled" as enabled.

#include "json/Json.h"
#include "models/FocusDomainCategory.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

struct FocusDomainRule {
    QUuid id;
    QString domain; // a normalised host (see normalizedDomain)
    FocusDomainCategory category = FocusDomainCategory::custom;
    bool isEnabled = true;

    FocusDomainRule() = default;
    // Stores `domain` through normalizedDomain.
    FocusDomainRule(const QUuid &id, const QString &domain, FocusDomainCategory category, bool isEnabled);

    // The host of `text`; when it has none, the text trimmed and lower-cased,
    // which can be stored but never matches anything.
    static QString normalizedDomain(const QString &text);

    bool operator==(const FocusDomainRule &o) const
    {
        return id == o.id && domain == o.domain && category == o.category && isEnabled == o.isEnabled;
    }
    friend size_t qHash(const FocusDomainRule &r, size_t seed = 0)
    {
        return qHashMulti(seed, r.id, r.domain, r.category, r.isEnabled);
    }

    Json::Node toJson() const;
    // Throws Json::DecodeError.
    static FocusDomainRule fromJson(const Json::Value &value);
};
