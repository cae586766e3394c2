/*
 * Turns a run of calls into JSON text appended to one string, keeping a stack of open containers.
 * Each value first passes through beforeValue, which writes the comma and line break it needs and
 * counts it in its container. A key does that work for its own value, and m_afterKey tells
 * beforeValue to add nothing more. open pushes a container and close pops it, so the depth of the
 * stack is also the indentation level.
 */
#include "JsonStreamWriter.h"

#include "time/IsoDate.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <stdexcept>

namespace Json {

namespace {

// UTF-16 → UTF-8 with JSON escaping in one pass, through a stack buffer so
// the output string grows in a few bulk appends. Unpaired surrogates become
// '?', as QString::toUtf8 writes them. `spill` (when given) may take what
// the output holds after each bulk append.
void appendEscapedUtf16(std::string &out, QStringView text, bool escapeSlashes, const std::function<void()> *spill)
{
    static const char hex[] = "0123456789abcdef";
    char buf[512];
    size_t n = 0;
    buf[n++] = '"';
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        if (n > sizeof buf - 8) {
            out.append(buf, n);
            n = 0;
            if (spill)
                (*spill)();
        }
        char32_t c = *p++;
        if (c < 0x80) {
            const char *rep = nullptr;
            switch (c) {
            case '"': rep = "\\\""; break;
            case '\\': rep = "\\\\"; break;
            case '\n': rep = "\\n"; break;
            case '\r': rep = "\\r"; break;
            case '\t': rep = "\\t"; break;
            case '\b': rep = "\\b"; break;
            case '\f': rep = "\\f"; break;
            case '/':
                if (escapeSlashes)
                    rep = "\\/";
                break;
            default:
                if (c < 0x20) {
                    const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                    std::memcpy(buf + n, esc, 6);
                    n += 6;
                    continue;
                }
            }
            if (rep) {
                buf[n++] = rep[0];
                buf[n++] = rep[1];
            } else {
                buf[n++] = char(c);
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            } else {
                buf[n++] = '?';
                continue;
            }
        }
        if (c < 0x800) {
            buf[n++] = char(0xC0 | (c >> 6));
            buf[n++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            buf[n++] = char(0xE0 | (c >> 12));
            buf[n++] = char(0x80 | ((c >> 6) & 0x3F));
            buf[n++] = char(0x80 | (c & 0x3F));
        } else {
            buf[n++] = char(0xF0 | (c >> 18));
            buf[n++] = char(0x80 | ((c >> 12) & 0x3F));
            buf[n++] = char(0x80 | ((c >> 6) & 0x3F));
            buf[n++] = char(0x80 | (c & 0x3F));
        }
    }
    buf[n++] = '"';
    out.append(buf, n);
}

// A slash is refused whether or not slashes are to be escaped. The cast matters where char is
// signed: a UTF-8 byte such as 0xC3 would be negative and pass for a control character.
bool isPlainKey(std::string_view key)
{
    for (const char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\' || c == '/')
            return false;
    return true;
}

constexpr size_t kMaxIndentLevel = 32;

} // namespace

StreamWriter::StreamWriter(std::string &out, WriteOptions options) : m_out(out), m_options(options)
{
    m_frames.reserve(8);
}

void StreamWriter::setDrain(size_t threshold, std::function<void()> drain)
{
    m_drain = std::move(drain);
    // The lambda keeps this, so the writer must not be copied or moved once a drain is set.
    m_spill = [this, threshold] {
        if (m_out.size() >= threshold)
            m_drain();
    };
}

void StreamWriter::newline(size_t level)
{
    // One newline and 64 spaces, built once; level 3 copies the first 7 characters.
    static const std::string kIndent = '\n' + std::string(kMaxIndentLevel * 2, ' ');
    if (level <= kMaxIndentLevel) {
        m_out.append(kIndent.data(), 1 + level * 2);
    } else {
        m_out.push_back('\n');
        m_out.append(level * 2, ' ');
    }
}

void StreamWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_frames.empty())
        return;
    Frame &f = m_frames.back();
    if (f.isObject)
        throw std::logic_error("JSON value inside an object without a key");
    if (f.count++)
        m_out.push_back(',');
    if (m_options.pretty)
        newline(m_frames.size());
}

void StreamWriter::doKey(std::string_view key)
{
    // A pending m_afterKey means two keys in a row, which is refused as well.
    if (m_frames.empty() || !m_frames.back().isObject || m_afterKey)
        throw std::logic_error("JSON key outside an object");
    Frame &f = m_frames.back();
#ifndef NDEBUG
    // The comparison is strict, so a repeated key throws too. lastKey is only a view: in debug
    // builds the bytes of a key must stay alive until the next key of the same object has been
    // checked.
    if (m_options.sortKeys && f.count && !(f.lastKey < key))
        throw std::logic_error("JSON keys out of order: " + std::string(key));
    f.lastKey = key;
#endif
    const size_t level = m_frames.size();
    const bool comma = f.count++ > 0;
    m_afterKey = true;
    // The common case (pretty, shallow, a plain key) in one append.
    char buf[160];
    // At most 1 + 1 + 64 + 1 + 64 + 4 = 135 bytes go into the buffer. Other keys take the general
    // path below, which must keep to the same layout.
    if (m_options.pretty && level <= kMaxIndentLevel && key.size() <= 64 && isPlainKey(key)) {
        size_t n = 0;
        if (comma)
            buf[n++] = ',';
        buf[n++] = '\n';
        std::memset(buf + n, ' ', level * 2);
        n += level * 2;
        buf[n++] = '"';
        std::memcpy(buf + n, key.data(), key.size());
        n += key.size();
        std::memcpy(buf + n, "\" : ", 4);
        n += 4;
        m_out.append(buf, n);
        return;
    }
    if (comma)
        m_out.push_back(',');
    if (m_options.pretty)
        newline(level);
    appendEscaped(m_out, key, m_options.escapeSlashes);
    m_out += m_options.pretty ? " : " : ":";
}

void StreamWriter::open(char bracket, bool isObject)
{
    // This runs before the push so that the comma and indentation are those of the parent
    // container.
    beforeValue();
    m_out.push_back(bracket);
    m_frames.push_back({isObject, 0, {}});
}

void StreamWriter::close(char bracket)
{
    const Frame f = m_frames.back();
    // Popped before the line break, so the bracket lines up with the parent's level. An empty
    // container gets no break and stays as {} or [].
    m_frames.pop_back();
    if (f.count && m_options.pretty)
        newline(m_frames.size());
    m_out.push_back(bracket);
}

void StreamWriter::doBeginObject() { open('{', true); }
void StreamWriter::doEndObject() { close('}'); }
void StreamWriter::doBeginArray() { open('[', false); }
void StreamWriter::doEndArray() { close(']'); }

size_t StreamWriter::gap()
{
    beforeValue();
    return m_out.size();
}

void StreamWriter::raw(std::string_view json)
{
    beforeValue();
    m_out.append(json);
}

void StreamWriter::null()
{
    beforeValue();
    m_out += "null";
}

void StreamWriter::unsignedInteger(quint64 value)
{
    beforeValue();
    // The largest value has 20 digits, so to_chars cannot run out of room and its error is not
    // looked at.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, r.ptr);
}

void StreamWriter::boolean(bool value)
{
    beforeValue();
    m_out += value ? "true" : "false";
}

void StreamWriter::integer(qint64 value)
{
    beforeValue();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, r.ptr);
}

void StreamWriter::number(double value)
{
    // Checked before beforeValue, so a refused number leaves no stray comma behind.
    if (!std::isfinite(value))
        throw EncodeError("Unable to encode a non-finite number.");
    beforeValue();
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // at most 24 characters: 1.0 becomes 1.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, r.ptr);
}

void StreamWriter::string(std::string_view utf8)
{
    beforeValue();
    appendEscaped(m_out, utf8, m_options.escapeSlashes);
}

void StreamWriter::string(QStringView text)
{
    beforeValue();
    appendEscapedUtf16(m_out, text, m_options.escapeSlashes, m_drain ? &m_spill : nullptr);
}

void StreamWriter::date(const QDateTime &instant)
{
    // As Node does: null for an instant that has no text.
    if (!instant.isValid()) {
        // null() calls beforeValue itself; calling it here as well would count the value twice in
        // an array and throw in an object.
        null();
        return;
    }
    beforeValue();
    m_out.push_back('"');
    IsoDate::appendUtf8(m_out, instant);
    m_out.push_back('"');
}

void StreamWriter::uuid(const QUuid &uuid)
{
    beforeValue();
    // QUuid::toRfc4122 order: time_low, time_mid, time_hi, clock_seq, node.
    static const char hex[] = "0123456789ABCDEF";
    char buf[38];
    buf[0] = '"';
    char *p = buf + 1;
    // Writes the low digits * 4 bits, highest digit first: put(0x1A2B, 4) gives 1A2B.
    auto put = [&p](quint64 v, int digits) {
        for (int i = digits - 1; i >= 0; --i)
            *p++ = hex[(v >> (i * 4)) & 15];
    };
    put(uuid.data1, 8);
    *p++ = '-';
    put(uuid.data2, 4);
    *p++ = '-';
    put(uuid.data3, 4);
    *p++ = '-';
    put((quint64(uuid.data4[0]) << 8) | uuid.data4[1], 4);
    *p++ = '-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = (node << 8) | uuid.data4[i];
    put(node, 12);
    *p++ = '"';
    m_out.append(buf, 38);
}

} // namespace Json
