#include "UriHostParser.h"

#include <QList>
#include <QStringDecoder>

namespace {

bool isAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHex(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isUnreserved(char16_t c) { return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~'; }
bool isSubDelim(char16_t c)
{
    switch (c) {
    case u'!': case u'$': case u'&': case u'\'': case u'(': case u')':
    case u'*': case u'+': case u',': case u';': case u'=':
        return true;
    default:
        return false;
    }
}

// Expects a character that isHex accepts; the last line takes whatever is left for an upper-case
// letter.
int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

// Every character is unreserved, a sub-delimiter, a well-formed "%XX" or one
// of `extra`.
bool validRun(QStringView text, QStringView extra)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            // Two characters must follow the percent sign: "%4" has size 2 and fails at i = 0,
            // while "%41" has size 3 and goes on.
            if (i + 2 >= text.size())
                return false;
            if (!isHex(text[i + 1].unicode()) || !isHex(text[i + 2].unicode()))
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && !extra.contains(QChar(c))) {
            return false;
        }
    }
    return true;
}

// Four decimal parts from 0 to 255 without leading zeros: "0" passes, "01" and "256" do not. The
// limit of three digits is checked before toInt, so the number cannot overflow.
bool validIPv4(QStringView text)
{
    const auto parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView p : parts) {
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (QChar c : p)
            if (!isDigit(c.unicode()))
                return false;
        if (p.size() > 1 && p[0] == u'0')
            return false;
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

// Counts 16-bit groups on both sides of an optional "::". Without the gap there must be exactly 8;
// with it at most 7, since the gap stands for at least one group. "1::2" counts 2 and passes.
bool validIPv6(QStringView text)
{
    const qsizetype gap = text.indexOf(u"::");
    // The second search starts one character on, not two, so the overlapping ":::" is refused too.
    if (gap >= 0 && text.indexOf(u"::", gap + 1) >= 0)
        return false;
    auto groups = [](QStringView side, bool mayEndInIPv4, int &count) {
        // An empty side is fine next to a gap, as in "::1"; for a text that is empty altogether
        // the count of 0 fails the test for 8.
        if (side.isEmpty())
            return true;
        const auto parts = side.split(u':');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QStringView p = parts[i];
            if (i == parts.size() - 1 && mayEndInIPv4 && p.contains(u'.')) {
                if (!validIPv4(p))
                    return false;
                count += 2;
                continue;
            }
            // An empty piece comes from a single colon at an edge, as in "1:".
            if (p.isEmpty() || p.size() > 4)
                return false;
            for (QChar c : p)
                if (!isHex(c.unicode()))
                    return false;
            ++count;
        }
        return true;
    };
    int count = 0;
    if (gap < 0)
        return groups(text, true, count) && count == 8;
    return groups(text.first(gap), false, count) && groups(text.sliced(gap + 2), true, count) && count <= 7;
}

bool validIPvFuture(QStringView text)
{
    // "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
    if (text.size() < 4 || (text[0] != u'v' && text[0] != u'V'))
        return false;
    const qsizetype dot = text.indexOf(u'.');
    // Below 2 means no dot at all (-1) or no hex digit between the "v" and the dot; a dot at the
    // end leaves nothing after it.
    if (dot < 2 || dot == text.size() - 1)
        return false;
    for (QChar c : text.sliced(1, dot - 1))
        if (!isHex(c.unicode()))
            return false;
    for (QChar c : text.sliced(dot + 1))
        if (!isUnreserved(c.unicode()) && !isSubDelim(c.unicode()) && c != u':')
            return false;
    return true;
}

// Needs text that validRun has passed: it reads two characters after each "%" without a range
// check, and the cast to char loses nothing because host() has let only ASCII through. "%C3%A9"
// becomes two bytes and then one "é".
std::optional<QString> percentDecoded(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            bytes.append(char(hexValue(text[i + 1].unicode()) * 16 + hexValue(text[i + 2].unicode())));
            i += 2;
        } else {
            bytes.append(char(text[i].unicode()));
        }
    }
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so it has to come before hasError is
    // read.
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

} // namespace

namespace UriHostParser {

std::optional<QString> host(QStringView uri)
{
    // Spaces, control characters and everything past ASCII are refused up front, so the later
    // steps deal with printable ASCII only.
    for (QChar c : uri)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return std::nullopt;

    // scheme ":"
    const qsizetype colon = uri.indexOf(u':');
    // Covers a missing colon (-1) and an empty scheme (0), and so also keeps uri[0] from being
    // read on empty text.
    if (colon < 1 || !isAlpha(uri[0].unicode()))
        return std::nullopt;
    for (QChar c : uri.first(colon))
        if (!isAlpha(c.unicode()) && !isDigit(c.unicode()) && c != u'+' && c != u'-' && c != u'.')
            return std::nullopt;
    QStringView rest = uri.sliced(colon + 1);

    // The parts after the authority only need to be well formed.
    auto split = [](QStringView text, QStringView stops) {
        qsizetype i = 0;
        while (i < text.size() && !stops.contains(text[i]))
            ++i;
        return i;
    };
    const bool hasAuthority = rest.startsWith(u"//");
    const QStringView afterSlashes = hasAuthority ? rest.sliced(2) : rest;
    // Without an authority the end is 0, so the whole rest goes to the tail and is still checked.
    const qsizetype authorityEnd = hasAuthority ? split(afterSlashes, u"/?#") : 0;
    const QStringView authority = afterSlashes.first(authorityEnd);
    QStringView tail = afterSlashes.sliced(authorityEnd);
    // The fragment is cut before the query because it may hold a "?" itself: in "#b?c" there is no
    // query.
    const qsizetype fragmentAt = tail.indexOf(u'#');
    if (fragmentAt >= 0) {
        if (!validRun(tail.sliced(fragmentAt + 1), u":@/?"))
            return std::nullopt;
        tail = tail.first(fragmentAt);
    }
    const qsizetype queryAt = tail.indexOf(u'?');
    if (queryAt >= 0) {
        if (!validRun(tail.sliced(queryAt + 1), u":@/?"))
            return std::nullopt;
        tail = tail.first(queryAt);
    }
    if (!validRun(tail, u":@/"))
        return std::nullopt;
    if (!hasAuthority)
        return std::nullopt;

    // authority = [ userinfo "@" ] host [ ":" port ]
    QStringView hostPort = authority;
    // Only the first "@" splits; a second one stays in the host part and is refused there.
    const qsizetype at = authority.indexOf(u'@');
    if (at >= 0) {
        if (!validRun(authority.first(at), u":"))
            return std::nullopt;
        hostPort = authority.sliced(at + 1);
    }
    QStringView hostText;
    QStringView port;
    // A bracketed literal is handled apart because its own colons would be taken for the start of
    // a port.
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        const QStringView literal = hostPort.sliced(1, close - 1);
        if (!validIPv6(literal) && !validIPvFuture(literal))
            return std::nullopt;
        hostText = hostPort.first(close + 1);
        const QStringView after = hostPort.sliced(close + 1);
        if (!after.isEmpty()) {
            if (after[0] != u':')
                return std::nullopt;
            port = after.sliced(1);
        }
        // An empty port is allowed, so "[::1]:" gives "[::1]".
        for (QChar c : port)
            if (!isDigit(c.unicode()))
                return std::nullopt;
        return hostText.toString();
    }
    const qsizetype portAt = hostPort.indexOf(u':');
    hostText = portAt >= 0 ? hostPort.first(portAt) : hostPort;
    port = portAt >= 0 ? hostPort.sliced(portAt + 1) : QStringView();
    for (QChar c : port)
        if (!isDigit(c.unicode()))
            return std::nullopt;
    if (!validRun(hostText, u""))
        return std::nullopt;
    return percentDecoded(hostText);
}

} // namespace UriHostParser
