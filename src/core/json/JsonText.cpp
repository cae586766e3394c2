#include "JsonText.h"

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Json {

namespace {

using Byte = unsigned char;

// The length of the valid UTF-8 sequence at `p` (a byte of 0x80 or more), or
// 0 with `bad` the length of its longest invalid start (at least 1).
size_t sequenceLength(const Byte *p, size_t left, size_t &bad)
{
    const Byte c = p[0];
    size_t length = 0;
    Byte low = 0x80;
    Byte high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F; // U+D800..U+DFFF are not characters
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    }
    bad = 1;
    if (length == 0)
        return 0;
    // An encoded surrogate (U+D800..U+DFFF) is one bad sequence, not three.
    if (c == 0xED && left >= 3 && p[1] >= 0xA0 && p[1] <= 0xBF && p[2] >= 0x80 && p[2] <= 0xBF) {
        bad = 3;
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= left || p[i] < (i == 1 ? low : 0x80) || p[i] > (i == 1 ? high : 0xBF))
            return 0;
        bad = i + 1;
    }
    return length;
}

// The code unit of the "\uXXXX" escape at `p`, or -1.
int escapedUnit(const Byte *p, size_t left)
{
    if (left < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    const char *digits = reinterpret_cast<const char *>(p + 2);
    unsigned unit = 0;
    const auto [end, error] = std::from_chars(digits, digits + 4, unit, 16);
    return error == std::errc() && end == digits + 4 ? int(unit) : -1;
}

bool isHighSurrogate(int u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(int u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// How many bytes of the escape at `p` (a backslash in a string) form one
// sound escape; 0 for an unpaired surrogate.
size_t soundEscape(const Byte *p, size_t left)
{
    const int unit = escapedUnit(p, left);
    if (unit < 0)
        return left >= 2 ? 2 : left;
    if (isLowSurrogate(unit))
        return 0;
    if (!isHighSurrogate(unit))
        return 6;
    return isLowSurrogate(escapedUnit(p + 6, left - 6)) ? 12 : 0;
}

// Where, from `from`, the next byte lies that matters inside a string (a
// quote, a backslash, a control character) or outside one (a quote).
size_t nextInteresting(const Byte *p, size_t size, size_t from, bool inString)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x1F);
    for (; from + 16 <= size; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + from));
        __m128i hits = _mm_cmpeq_epi8(v, quote);
        if (inString) {
            // Bytes up to 0x1F: the unsigned minimum with 0x1F is the byte itself.
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, backslash));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(v, space), v));
        }
        if (const int mask = _mm_movemask_epi8(hits))
            return from + size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    for (; from < size; ++from) {
        const Byte c = p[from];
        if (c == '"' || (inString && (c == '\\' || c < 0x20)))
            return from;
    }
    return size;
}

void appendReplacement(std::string &out, std::vector<size_t> *at)
{
    if (at)
        at->push_back(out.size());
    out += "\xEF\xBF\xBD"; // U+FFFD
}

} // namespace

bool isSoundText(std::string_view text)
{
    if (!simdjson::validate_utf8(text.data(), text.size()))
        return false;
    const auto *p = reinterpret_cast<const Byte *>(text.data());
    const size_t size = text.size();
    bool inString = false;
    for (size_t i = nextInteresting(p, size, 0, false); i < size; i = nextInteresting(p, size, i, inString)) {
        const Byte c = p[i];
        if (c == '"') {
            inString = !inString;
            ++i;
        } else if (c == '\\') {
            const size_t n = soundEscape(p + i, size - i);
            if (n == 0)
                return false;
            i += n;
        } else {
            return false; // a raw control character in a string
        }
    }
    return true;
}

std::optional<std::string> mendedText(std::string_view text, std::vector<size_t> *at)
{
    const auto *p = reinterpret_cast<const Byte *>(text.data());
    const size_t size = text.size();
    std::string out;
    out.reserve(size + 64);
    bool inString = false;
    bool mended = false;
    size_t i = 0;
    while (i < size) {
        const Byte c = p[i];
        if (c >= 0x80) {
            size_t bad = 1;
            if (const size_t n = sequenceLength(p + i, size - i, bad)) {
                out.append(text.substr(i, n));
                i += n;
            } else {
                appendReplacement(out, at);
                mended = true;
                i += bad;
            }
            continue;
        }
        if (!inString) {
            inString = c == '"';
            out.push_back(char(c));
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            out.push_back(char(c));
            ++i;
        } else if (c == '\\') {
            const size_t n = soundEscape(p + i, size - i);
            if (n == 0) {
                // Only the unpaired unit goes: a high surrogate's neighbour is
                // looked at again on its own.
                if (at)
                    at->push_back(out.size());
                out += "\\ufffd";
                mended = true;
                i += 6;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        } else if (c < 0x20) {
            appendReplacement(out, at);
            mended = true;
            ++i;
        } else {
            out.push_back(char(c));
            ++i;
        }
    }
    if (!mended)
        return std::nullopt;
    return out;
}

bool isTerminalControl(char32_t c)
{
    return c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
           || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendForTerminal(std::string &out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    const auto *p = reinterpret_cast<const Byte *>(text.data());
    const size_t size = text.size();
    size_t runStart = 0;
    for (size_t i = 0; i < size;) {
        const Byte c = p[i];
        // Every such code point starts with one of these bytes.
        if (c != 0x7F && c != 0xC2 && c != 0xD8 && c != 0xE2) {
            ++i;
            continue;
        }
        char32_t cp = c;
        size_t n = 1;
        if (c == 0xC2 || c == 0xD8) {
            if (i + 1 >= size)
                break;
            cp = char32_t((c & 0x1F) << 6 | (p[i + 1] & 0x3F));
            n = 2;
        } else if (c == 0xE2) {
            if (i + 2 >= size)
                break;
            cp = char32_t((c & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            n = 3;
        }
        if (!isTerminalControl(cp)) {
            i += n;
            continue;
        }
        out.append(text.substr(runStart, i - runStart));
        const char escape[6] = {'\\', 'u', hex[(cp >> 12) & 15], hex[(cp >> 8) & 15], hex[(cp >> 4) & 15], hex[cp & 15]};
        out.append(escape, 6);
        i += n;
        runStart = i;
    }
    out.append(text.substr(runStart));
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.substr(0, mark.size()) == mark ? text.substr(mark.size()) : text;
}

TextPlace placeOf(std::string_view text, size_t offset)
{
    TextPlace place;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        const Byte c = Byte(text[i]);
        if (c == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++place.column;
        }
    }
    return place;
}

namespace {

// A scan of JSON syntax up to its first fault: the offset of the byte at
// fault, or the text's size when it ends too soon. Iterative, so a deep text
// costs no stack.
class SyntaxScan {
public:
    explicit SyntaxScan(std::string_view text) : m_text(text) {}

    // The offset of the first fault; nothing when there is none.
    std::optional<size_t> fault()
    {
        std::vector<char> open; // the closing bracket each open container awaits
        skipSpace();
        for (;;) {
            // A value is expected here: one opening a container asks for
            // its first value next.
            const Value read = value(open);
            if (read == Value::fault)
                return m_pos;
            if (read == Value::opened)
                continue;
            // After a value: close what is done, or go on after a comma.
            for (;;) {
                skipSpace();
                if (open.empty())
                    return m_pos == m_text.size() ? std::nullopt : std::optional<size_t>(m_pos);
                if (at() == open.back()) {
                    ++m_pos;
                    open.pop_back();
                    continue;
                }
                if (at() != ',')
                    return m_pos;
                const size_t comma = m_pos++;
                skipSpace();
                // A comma before a closing bracket is the fault itself.
                if (at() == ']' || at() == '}')
                    return comma;
                if (open.back() == '}' && !member())
                    return m_pos;
                break;
            }
        }
    }

private:
    int at() const { return m_pos < m_text.size() ? Byte(m_text[m_pos]) : -1; }
    void skipSpace()
    {
        while (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r')
            ++m_pos;
    }
    // A key and its colon; the position is left at the value.
    bool member()
    {
        if (at() != '"' || !string())
            return false;
        skipSpace();
        if (at() != ':')
            return false;
        ++m_pos;
        skipSpace();
        return true;
    }
    enum class Value { done, opened, fault };
    // One value, or the opening of a container whose first value is to
    // follow (its first member's key read); at a fault, the position is
    // left at it.
    Value value(std::vector<char> &open)
    {
        const auto done = [](bool ok) { return ok ? Value::done : Value::fault; };
        switch (at()) {
        case '{':
        case '[': {
            const char close = at() == '{' ? '}' : ']';
            ++m_pos;
            skipSpace();
            if (at() == close) {
                ++m_pos;
                return Value::done;
            }
            open.push_back(close);
            if (close == '}' && !member())
                return Value::fault;
            skipSpace();
            return Value::opened;
        }
        case '"':
            return done(string());
        case 't':
            return done(word("true"));
        case 'f':
            return done(word("false"));
        case 'n':
            return done(word("null"));
        default:
            return done(number());
        }
    }
    bool word(std::string_view w)
    {
        for (const char c : w) {
            if (at() != Byte(c))
                return false;
            ++m_pos;
        }
        return true;
    }
    bool digits()
    {
        const size_t start = m_pos;
        while (at() >= '0' && at() <= '9')
            ++m_pos;
        return m_pos > start;
    }
    bool number()
    {
        if (at() == '-')
            ++m_pos;
        if (at() == '0')
            ++m_pos;
        else if (!digits())
            return false;
        if (at() == '.') {
            ++m_pos;
            if (!digits())
                return false;
        }
        if (at() == 'e' || at() == 'E') {
            ++m_pos;
            if (at() == '+' || at() == '-')
                ++m_pos;
            if (!digits())
                return false;
        }
        return true;
    }
    bool string()
    {
        ++m_pos; // the opening quote
        for (;;) {
            const int c = at();
            if (c < 0)
                return false;
            ++m_pos;
            if (c == '"')
                return true;
            if (c != '\\')
                continue;
            // A bad escape is placed at its backslash.
            const size_t escape = m_pos - 1;
            const int e = at();
            if (e == 'u') {
                ++m_pos;
                for (int i = 0; i < 4; ++i, ++m_pos)
                    if (!std::isxdigit(at())) {
                        m_pos = escape;
                        return false;
                    }
            } else if (e >= 0 && std::string_view("\"\\/bfnrt").find(char(e)) != std::string_view::npos) {
                ++m_pos;
            } else {
                m_pos = escape;
                return false;
            }
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

} // namespace

std::optional<TextPlace> firstSyntaxError(std::string_view text)
{
    const std::optional<size_t> fault = SyntaxScan(text).fault();
    if (!fault)
        return std::nullopt;
    return placeOf(text, *fault);
}

} // namespace Json
