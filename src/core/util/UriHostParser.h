#pragma once
// A small, strict RFC 3986 reader that only answers one question: what is the
// host component of this absolute URI? QUrl is not used on purpose: it maps
// internationalised hosts to punycode and repairs text it should reject.

#include <QString>
#include <QStringView>

#include <optional>

namespace UriHostParser {

// The host of `uri` (percent-decoded; an IP literal keeps its brackets;
// user information and port left out), the empty text for an authority
// without a host, or nothing when the text is not a valid URI or has no
// authority. Only ASCII URIs are valid: anything else must be read by
// other means.
std::optional<QString> host(QStringView uri);

} // namespace UriHostParser
