#pragma once
// Reduces URLs and host texts to one comparable host and matches hosts
// against blocked domains on whole labels.

#include "models/FocusDomainRule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace FocusDomainMatcher {

// Only these schemes can carry a blocked site.
const QStringList &allowedWebSchemes();

// The bare lower-case host of a URL, host or "host:port" text (no "www."
// prefixes, no trailing dots), or the empty text when there is none.
QString normalizeHost(const QString &text);

// When a URL cannot be parsed: the text between "://" and the first "/",
// "?" or "#", without user information and port.
std::optional<QString> fallbackExtractHost(QStringView text);

// Both already normalised: equal, or `host` is a sub-domain of `blocked`.
bool matchesNormalizedHost(const QString &host, const QString &blocked);

bool hostMatches(const QString &candidateURLOrHost, const QString &blockedDomain);

// The first enabled rule, in list order, whose domain covers the URL's host.
std::optional<FocusDomainRule> matchingRule(const QString &url, const QList<FocusDomainRule> &rules);

} // namespace FocusDomainMatcher
