/*
 * Brings a URL or typed host down to a bare host name and compares such names label by label.
 * normalizeHost() first gives the text a web scheme or rejects it, then asks UriHostParser and
 * falls back to fallbackExtractHost(), and finally tidies the result. The matching functions rely
 * on both sides having gone through it; an empty result stands for "no host" and matches nothing.
 */
#include "FocusDomainMatcher.h"

#include "util/UriHostParser.h"

#include <algorithm>

namespace {

bool hasSpace(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Every code point is a numeric character (any script, fractions included).
bool allNumeric(QStringView text)
{
    for (char32_t cp : text.toUcs4())
        if (!QChar::isNumber(cp))
            return false;
    return true;
}

qsizetype firstOf(QStringView text, QStringView stops)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (stops.contains(text[i]))
            return i;
    return -1;
}

// Returns the whole text when no stop character occurs. The result is a view, valid only while the
// source text lives.
QStringView upTo(QStringView text, QStringView stops)
{
    const qsizetype i = firstOf(text, stops);
    return i < 0 ? text : text.first(i);
}

} // namespace

namespace FocusDomainMatcher {

const QStringList &allowedWebSchemes()
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")};
    return schemes;
}

std::optional<QString> fallbackExtractHost(QStringView text)
{
    const qsizetype sep = text.indexOf(u"://");
    if (sep < 0)
        return std::nullopt;
    QStringView host = upTo(text.sliced(sep + 3), u"/?#");
    const qsizetype at = host.lastIndexOf(u'@');
    if (at >= 0)
        host = host.sliced(at + 1);
    const qsizetype colon = host.indexOf(u':');
    if (colon >= 0)
        host = host.first(colon);
    if (host.isEmpty())
        return std::nullopt;
    return host.toString();
}

QString normalizeHost(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};

    // The order matters: "//" and "://" also satisfy later, looser tests. "//example.com/a" only
    // lacks its scheme.
    if (t.startsWith(u"//")) {
        t.prepend(u"https:");
    } else if (const qsizetype sep = t.indexOf(u"://"); sep >= 0) {
        if (!allowedWebSchemes().contains(t.first(sep).toLower()))
            return {};
    } else if (const qsizetype colon = t.indexOf(u':'); colon >= 0) {
        const QStringView before = QStringView(t).first(colon);
        // A dot or a path character before the colon means the name cannot be just a scheme, so
        // "example.com:8080" skips the port check. "localhost:3000" is checked and passes;
        // "localhost:" is rejected.
        if (firstOf(before, u"/?#.") < 0) {
            // "name:rest" is a port only when rest starts with digits;
            // "mailto:" and friends are not web addresses.
            const QStringView port = upTo(QStringView(t).sliced(colon + 1), u"/?#");
            if (port.isEmpty() || !allNumeric(port))
                return {};
        }
        t.prepend(u"https://");
    } else {
        t.prepend(u"https://");
    }

    std::optional<QString> host = UriHostParser::host(t);
    if (!host || host->isEmpty())
        host = fallbackExtractHost(t);
    if (!host)
        return {};

    QString h = host->trimmed().toLower();
    // White space left inside the host means the text was a phrase, not an address.
    if (h.isEmpty() || hasSpace(h))
        return {};
    while (h.endsWith(u'.'))
        h.chop(1);
    while (h.startsWith(u"www.") && h.size() >= 5)
        h.remove(0, 4);
    return h;
}

bool matchesNormalizedHost(const QString &host, const QString &blocked)
{
    // Needed because every text ends with the empty text.
    if (host.isEmpty() || blocked.isEmpty())
        return false;
    if (host == blocked)
        return true;
    // The character before the suffix must be a dot. For "m.example.com" (13) and "example.com"
    // (11) that is index 1, a dot; "notexample.com" has "t" there and does not match.
    return host.size() > blocked.size() && host.endsWith(blocked) && host[host.size() - blocked.size() - 1] == u'.';
}

bool hostMatches(const QString &candidateURLOrHost, const QString &blockedDomain)
{
    return matchesNormalizedHost(normalizeHost(candidateURLOrHost), normalizeHost(blockedDomain));
}

std::optional<FocusDomainRule> matchingRule(const QString &url, const QList<FocusDomainRule> &rules)
{
    // The URL is normalised once, ahead of the loop; the rule domains are normalised as they are
    // reached.
    const QString host = normalizeHost(url);
    if (host.isEmpty())
        return std::nullopt;
    for (const FocusDomainRule &rule : rules) {
        if (!rule.isEnabled)
            continue;
        const QString blocked = normalizeHost(rule.domain);
        if (!blocked.isEmpty() && matchesNormalizedHost(host, blocked))
            return rule;
    }
    return std::nullopt;
}

} // namespace FocusDomainMatcher
