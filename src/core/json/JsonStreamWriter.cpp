#include "JsonStreamWriter.h"

#include "time/IsoDate.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Json {

namespace {

// UTF-16 → UTF-8 with JSON escaping in one pass. Unpaired surrogates become
// U+FFFD, as QString::toUtf8 writes them.
void appendEscapedUtf16(std::string &out, QStringView text, bool escapeSlashes)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '/':
                if (escapeSlashes)
                    out += "\\/";
                else
                    out.push_back('/');
                break;
            default:
                if (c < 0x20) {
                    const char buf[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                    out.append(buf, 6);
                } else {
                    out.push_back(char(c));
                }
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else
                c = 0xFFFD;
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    out.push_back('"');
}

} // namespace

StreamWriter::StreamWriter(std::string &out, WriteOptions options) : m_out(out), m_options(options)
{
    m_frames.reserve(8);
}

void StreamWriter::newline(size_t level)
{
    m_out.push_back('\n');
    m_out.append(level * 2, ' ');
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

void StreamWriter::key(std::string_view key)
{
    if (m_frames.empty() || !m_frames.back().isObject || m_afterKey)
        throw std::logic_error("JSON key outside an object");
    Frame &f = m_frames.back();
    if (m_options.sortKeys && f.count && !(f.lastKey < key))
        throw std::logic_error("JSON keys out of order: " + std::string(key));
    f.lastKey = key;
    if (f.count++)
        m_out.push_back(',');
    if (m_options.pretty)
        newline(m_frames.size());
    appendEscaped(m_out, key, m_options.escapeSlashes);
    m_out += m_options.pretty ? " : " : ":";
    m_afterKey = true;
}

void StreamWriter::open(char bracket, bool isObject)
{
    beforeValue();
    m_out.push_back(bracket);
    m_frames.push_back({isObject, 0, {}});
}

void StreamWriter::close(char bracket)
{
    const Frame f = m_frames.back();
    m_frames.pop_back();
    if (f.count && m_options.pretty)
        newline(m_frames.size());
    m_out.push_back(bracket);
}

void StreamWriter::beginObject() { open('{', true); }
void StreamWriter::endObject() { close('}'); }
void StreamWriter::beginArray() { open('[', false); }
void StreamWriter::endArray() { close(']'); }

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
    if (!std::isfinite(value))
        throw EncodeError("Unable to encode a non-finite number.");
    beforeValue();
    char buf[32];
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
    appendEscapedUtf16(m_out, text, m_options.escapeSlashes);
}

void StreamWriter::date(const QDateTime &instant)
{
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
