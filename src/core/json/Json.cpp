#include "Json.h"

#include "time/IsoDate.h"
#include "util/CoreFormat.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

namespace Json {

namespace {

[[noreturn]] void mismatch(const char *expected)
{
    throw DecodeError(DecodeError::Kind::TypeMismatch, std::string("Expected to decode ") + expected + " but found another type.");
}

QString fromView(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// What starts a string that stands for a value kept as its text (see
// parseValid): a noncharacter and a number drawn once per process, so no
// string a file holds can be taken for one.
const std::string &rawMarker()
{
    static const std::string marker = [] {
        std::string m = "\xEF\xB7\x90";
        char buf[17];
        const auto r = std::to_chars(buf, buf + 16, QRandomGenerator::system()->generate64() | (quint64(1) << 63), 16);
        m.append(buf, r.ptr);
        m += ':';
        return m;
    }();
    return marker;
}

// The kept text of a marked string, or nothing for any other string.
std::optional<std::string_view> rawOf(std::string_view string)
{
    if (string.empty() || static_cast<unsigned char>(string[0]) != 0xEF || !string.starts_with(rawMarker()))
        return std::nullopt;
    return string.substr(rawMarker().size());
}

// A number kept as its text because it is too small to tell from zero, read
// as the zero of its sign, as the parser reads it; nothing for any other
// element (a number too large stays a mismatch where one is asked for).
std::optional<double> tinyNumber(const simdjson::dom::element &e)
{
    std::string_view string;
    if (e.get_string().get(string))
        return std::nullopt;
    const std::optional<std::string_view> raw = rawOf(string);
    if (!raw || raw->empty())
        return std::nullopt;
    std::string_view digits = *raw;
    const bool negative = digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    // The place of the first significant digit, plus the exponent.
    const size_t mark = digits.find_first_of("eE");
    const std::string_view mantissa = digits.substr(0, mark);
    long long exponent = 0;
    if (mark != std::string_view::npos) {
        std::string_view e10 = digits.substr(mark + 1);
        const bool down = !e10.empty() && e10.front() == '-';
        if (!e10.empty() && (e10.front() == '-' || e10.front() == '+'))
            e10.remove_prefix(1);
        for (const char c : e10)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1000000);
        if (down)
            exponent = -exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t firstNonZero = mantissa.find_first_not_of("0.");
    if (firstNonZero == std::string_view::npos)
        return negative ? -0.0 : 0.0;
    const long long place = firstNonZero < point ? (long long)(point - firstNonZero) : -(long long)(firstNonZero - point - 1);
    if (place + exponent > 0)
        return std::nullopt;
    return negative ? -0.0 : 0.0;
}

} // namespace

// ---------------------------------------------------------------- DecodeError

void DecodeError::prependKey(std::string_view key)
{
    std::string p(key);
    if (!m_path.empty() && m_path.front() != '[')
        p.push_back('.');
    m_path = p + m_path;
}

void DecodeError::prependIndex(size_t index)
{
    std::string p = '[' + std::to_string(index) + ']';
    if (!m_path.empty() && m_path.front() != '[')
        p.push_back('.');
    m_path = p + m_path;
}

void DecodeError::noteValue(const Value &value)
{
    if (m_value.empty())
        m_value = value.shortText();
}

std::string DecodeError::located() const
{
    if (m_path.empty())
        return what();
    return m_value.empty() ? m_path : m_path + ": " + m_value;
}

// ---------------------------------------------------------------- Value

bool Value::isInteger() const
{
    switch (m_e.type()) {
    case simdjson::dom::element_type::INT64:
        return true;
    case simdjson::dom::element_type::UINT64:
        return uint64_t(m_e.get_uint64().value_unsafe()) <= uint64_t(INT64_MAX);
    case simdjson::dom::element_type::DOUBLE: {
        const double d = m_e.get_double().value_unsafe();
        return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    }
    default:
        // Too small to tell from zero: zero, as the parser would read it.
        return tinyNumber(m_e).has_value();
    }
}

bool Value::isNumber() const
{
    return m_e.is_number() || tinyNumber(m_e);
}

std::string_view Value::stringView() const
{
    std::string_view v;
    if (m_e.get_string().get(v) || rawOf(v))
        mismatch("String");
    return v;
}

QString Value::toString() const
{
    return fromView(stringView());
}

qint64 Value::toInteger() const
{
    if (!isInteger())
        mismatch("Int");
    switch (m_e.type()) {
    case simdjson::dom::element_type::INT64:
        return m_e.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
        return qint64(m_e.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return qint64(m_e.get_double().value_unsafe());
    default:
        return 0; // too small to tell from zero
    }
}

double Value::toDouble() const
{
    switch (m_e.type()) {
    case simdjson::dom::element_type::INT64:
        return double(m_e.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(m_e.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return m_e.get_double().value_unsafe();
    default:
        if (const std::optional<double> tiny = tinyNumber(m_e))
            return *tiny;
        mismatch("Double");
    }
}

bool Value::toBool() const
{
    bool b;
    if (m_e.get_bool().get(b))
        mismatch("Bool");
    return b;
}

QDateTime Value::toDate() const
{
    const std::string_view text = stringView();
    if (auto d = IsoDate::parse(text))
        return *d;
    throw DecodeError(DecodeError::Kind::DataCorrupted, "Expected date string to be ISO8601-formatted.");
}

QUuid Value::toUuid() const
{
    const QString text = toString();
    if (auto u = CoreFormat::parseUuid(text))
        return *u;
    throw DecodeError(DecodeError::Kind::DataCorrupted, "Attempted to decode UUID from invalid UUID string.");
}

Node Value::toNode() const
{
    switch (m_e.type()) {
    case simdjson::dom::element_type::OBJECT: {
        simdjson::dom::object o = m_e.get_object().value_unsafe();
        Node n = Node::object(o.size());
        // Node::set replaces a repeated key; the first must count, as in reading.
        for (auto field : o)
            if (!n.find(field.key))
                n.set(std::string(field.key), Value(field.value).toNode());
        return n;
    }
    case simdjson::dom::element_type::ARRAY: {
        simdjson::dom::array a = m_e.get_array().value_unsafe();
        Node n = Node::array(a.size());
        for (simdjson::dom::element e : a)
            n.push(Value(e).toNode());
        return n;
    }
    case simdjson::dom::element_type::INT64:
        return Node(static_cast<long long>(m_e.get_int64().value_unsafe()));
    case simdjson::dom::element_type::UINT64:
        return Node::unsignedInteger(m_e.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return Node(m_e.get_double().value_unsafe());
    case simdjson::dom::element_type::STRING: {
        const std::string_view text = m_e.get_string().value_unsafe();
        if (const std::optional<std::string_view> raw = rawOf(text))
            return Node::raw(*raw);
        return Node(std::string(text));
    }
    case simdjson::dom::element_type::BOOL:
        return Node(m_e.get_bool().value_unsafe());
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return Node();
}

std::string Value::shortText(size_t limit) const
{
    std::string_view string;
    const std::optional<std::string_view> raw = m_e.get_string().get(string) ? std::nullopt : rawOf(string);
    std::string text = raw ? std::string(*raw) : simdjson::minify(m_e);
    if (text.size() > limit) {
        // Cut on a character boundary.
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        text += "…";
    }
    return text;
}

Object Value::toObject() const
{
    simdjson::dom::object o;
    if (m_e.get_object().get(o))
        mismatch("Dictionary<String, Any>");
    return Object(o);
}

Array Value::toArray() const
{
    simdjson::dom::array a;
    if (m_e.get_array().get(a))
        mismatch("Array<Any>");
    return Array(a);
}

// ---------------------------------------------------------------- Object

std::optional<Value> Object::get(std::string_view key) const
{
    simdjson::dom::element e;
    if (m_o.at_key(key).get(e) || e.is_null())
        return std::nullopt;
    return Value(e);
}

bool Object::hasKey(std::string_view key) const
{
    simdjson::dom::element e;
    return !m_o.at_key(key).get(e);
}

QString Object::string(std::string_view key, const QString &fallback) const
{
    if (auto v = get(key))
        return v->toString();
    return fallback;
}

qint64 Object::integer(std::string_view key, qint64 fallback) const
{
    if (auto v = get(key))
        return v->toInteger();
    return fallback;
}

double Object::number(std::string_view key, double fallback) const
{
    if (auto v = get(key))
        return v->toDouble();
    return fallback;
}

bool Object::boolean(std::string_view key, bool fallback) const
{
    if (auto v = get(key))
        return v->toBool();
    return fallback;
}

QDateTime Object::date(std::string_view key, const QDateTime &fallback) const
{
    if (auto v = get(key))
        return v->toDate();
    return fallback;
}

QUuid Object::uuid(std::string_view key, const QUuid &fallback) const
{
    if (auto v = get(key))
        return v->toUuid();
    return fallback;
}

std::optional<QString> Object::optionalString(std::string_view key) const
{
    if (auto v = get(key))
        return v->toString();
    return std::nullopt;
}

std::optional<qint64> Object::optionalInteger(std::string_view key) const
{
    if (auto v = get(key))
        return v->toInteger();
    return std::nullopt;
}

std::optional<double> Object::optionalNumber(std::string_view key) const
{
    if (auto v = get(key))
        return v->toDouble();
    return std::nullopt;
}

std::optional<bool> Object::optionalBoolean(std::string_view key) const
{
    if (auto v = get(key))
        return v->toBool();
    return std::nullopt;
}

std::optional<QDateTime> Object::optionalDate(std::string_view key) const
{
    if (auto v = get(key))
        return v->toDate();
    return std::nullopt;
}

std::optional<QUuid> Object::optionalUuid(std::string_view key) const
{
    if (auto v = get(key))
        return v->toUuid();
    return std::nullopt;
}

QStringList Object::stringList(std::string_view key) const
{
    QStringList out;
    if (auto v = get(key)) {
        const Array a = v->toArray();
        out.reserve(qsizetype(a.size()));
        for (Value e : a)
            out.append(e.toString());
    }
    return out;
}

Value Object::require(std::string_view key) const
{
    if (auto v = get(key))
        return *v;
    if (hasKey(key))
        throw DecodeError(DecodeError::Kind::ValueNotFound, "Expected value for key \"" + std::string(key) + "\" but found null instead.");
    throw DecodeError(DecodeError::Kind::KeyNotFound, "No value associated with key \"" + std::string(key) + "\".");
}

// ---------------------------------------------------------------- Document

struct Document::Slot {
    simdjson::dom::parser parser;
    // Left uninitialised: the text is written over it, only the padding is cleared.
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    Slot *next = nullptr;
};

namespace {
struct SlotPool {
    Document::Slot *free = nullptr;
    ~SlotPool()
    {
        while (free) {
            Document::Slot *n = free->next;
            delete free;
            free = n;
        }
    }
};
thread_local SlotPool t_pool;
} // namespace

Document::Document() = default;

Document::~Document()
{
    if (m_slot) {
        // Keep the pool from pinning the memory of one huge document forever.
        if (m_slot->capacity > (64u << 20)) {
            delete m_slot;
        } else {
            m_slot->next = t_pool.free;
            t_pool.free = m_slot;
        }
    }
}

Document::Document(Document &&o) noexcept
    : m_slot(std::exchange(o.m_slot, nullptr))
    , m_root(o.m_root)
    , m_error(std::move(o.m_error))
{
}

Document &Document::operator=(Document &&o) noexcept
{
    if (this != &o) {
        std::swap(m_slot, o.m_slot);
        m_root = o.m_root;
        m_error = std::move(o.m_error);
    }
    return *this;
}

bool Document::parse(const char *data, size_t size)
{
    if (!m_slot) {
        if (t_pool.free) {
            m_slot = t_pool.free;
            t_pool.free = m_slot->next;
            m_slot->next = nullptr;
        } else {
            m_slot = new Slot;
        }
    }
    // simdjson reads a little past the end: parse from a padded copy. Only
    // the padding is cleared; the text is copied over the rest.
    const size_t needed = size + simdjson::SIMDJSON_PADDING;
    if (m_slot->capacity < needed) {
        m_slot->buffer.reset(new char[needed]);
        m_slot->capacity = needed;
    }
    char *buf = m_slot->buffer.get();
    std::memcpy(buf, data, size);
    std::memset(buf + size, 0, simdjson::SIMDJSON_PADDING);
    const simdjson::error_code error = parseValid(m_slot->parser, {buf, size}, true, m_root);
    if (error) {
        m_error = QString::fromUtf8(simdjson::error_message(error));
        m_root = simdjson::dom::element();
        return false;
    }
    m_error.clear();
    return true;
}

Value Document::root() const
{
    return Value(m_root);
}

// ---------------------------------------------------------------- values the parser cannot hold

namespace {

// Nesting from this depth on is kept as text: far below the parser's limit,
// far beyond anything the records hold.
constexpr size_t kKeptAsTextDepth = 512;

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Past the string that opens at `i`, or npos for one that is not JSON (a
// raw control character, a bad escape, no end). UTF-8 is left to the parser.
size_t skipString(std::string_view text, size_t i)
{
    for (++i; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"')
            return i + 1;
        if (c < 0x20)
            return std::string_view::npos;
        if (c != '\\')
            continue;
        if (++i >= text.size())
            return std::string_view::npos;
        const char e = text[i];
        if (e == 'u') {
            for (int k = 0; k < 4; ++k)
                if (++i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])))
                    return std::string_view::npos;
        } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// Past the number that starts at `i`, or npos for one that is not JSON;
// `fits` says whether the parser holds it as written: an integer within 64
// bits, a fraction or exponent within doubles (not one so small that it
// reads as zero).
size_t skipNumber(std::string_view text, size_t i, bool &fits)
{
    const size_t start = i;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i >= text.size() || !isDigit(text[i]))
        return std::string_view::npos;
    if (text[i] == '0')
        ++i;
    else
        while (i < text.size() && isDigit(text[i]))
            ++i;
    bool integral = true;
    if (i < text.size() && text[i] == '.') {
        integral = false;
        if (++i >= text.size() || !isDigit(text[i]))
            return std::string_view::npos;
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        integral = false;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i >= text.size() || !isDigit(text[i]))
            return std::string_view::npos;
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    const std::string_view token = text.substr(start, i - start);
    if (integral) {
        long long s;
        unsigned long long u;
        fits = std::from_chars(token.data(), token.data() + token.size(), s).ec == std::errc()
               || std::from_chars(token.data(), token.data() + token.size(), u).ec == std::errc();
        return i;
    }
    double d;
    // Out of range either way, too large or too small to tell from zero:
    // the parser would read the second as zero and it would be written back
    // so; kept as its text, it goes back as it came.
    fits = std::from_chars(token.data(), token.data() + token.size(), d).ec == std::errc() && std::isfinite(d);
    return i;
}

// The text without blanks between tokens.
std::string compacted(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            const size_t end = std::min(skipString(text, i), text.size());
            out.append(text.substr(i, end - i));
            i = end;
        } else {
            if (!isBlank(text[i]))
                out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

void appendMarked(std::string &out, std::string_view compact)
{
    std::string marked = rawMarker();
    marked.append(compact);
    appendEscaped(out, marked, false);
}

// Valid JSON text with each value the parser cannot hold replaced by a
// marked string of its compact text; nothing when the text is not JSON or
// holds no such value.
std::optional<std::string> markedText(std::string_view text, size_t depth)
{
    enum class Next { value, valueOrEnd, keyOrEnd, key, colon, commaOrEnd };
    std::string out;
    std::vector<char> open;
    size_t copied = 0;
    size_t keptFrom = std::string_view::npos; // the container kept as text
    size_t keptLevel = 0;
    bool marked = false;
    bool done = false;
    Next next = Next::value;
    const auto replace = [&](size_t from, size_t to, std::string_view compact) {
        out.append(text.substr(copied, from - copied));
        appendMarked(out, compact);
        copied = to;
        marked = true;
    };
    const auto afterValue = [&] {
        next = Next::commaOrEnd;
        done = open.empty();
    };
    for (size_t i = 0;;) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i >= text.size())
            break;
        if (done)
            return std::nullopt; // more after the root value
        const char c = text[i];
        const auto close = [&] {
            open.pop_back();
            ++i;
            if (keptFrom != std::string_view::npos && open.size() == keptLevel) {
                replace(keptFrom, i, compacted(text.substr(keptFrom, i - keptFrom)));
                keptFrom = std::string_view::npos;
            }
            afterValue();
        };
        switch (next) {
        case Next::valueOrEnd:
            if (c == ']') {
                close();
                continue;
            }
            [[fallthrough]];
        case Next::value:
            if (c == '{' || c == '[') {
                if (keptFrom == std::string_view::npos && depth + open.size() >= kKeptAsTextDepth) {
                    keptFrom = i;
                    keptLevel = open.size();
                }
                open.push_back(c);
                next = c == '{' ? Next::keyOrEnd : Next::valueOrEnd;
                ++i;
            } else if (c == '"') {
                i = skipString(text, i);
                if (i == std::string_view::npos)
                    return std::nullopt;
                afterValue();
            } else if (c == '-' || isDigit(c)) {
                bool fits = true;
                const size_t end = skipNumber(text, i, fits);
                if (end == std::string_view::npos)
                    return std::nullopt;
                if (!fits && keptFrom == std::string_view::npos)
                    replace(i, end, text.substr(i, end - i));
                i = end;
                afterValue();
            } else {
                bool literal = false;
                for (const std::string_view word : {"true", "false", "null"})
                    if (text.substr(i, word.size()) == word) {
                        i += word.size();
                        literal = true;
                        break;
                    }
                if (!literal)
                    return std::nullopt;
                afterValue();
            }
            continue;
        case Next::keyOrEnd:
            if (c == '}') {
                close();
                continue;
            }
            [[fallthrough]];
        case Next::key:
            if (c != '"')
                return std::nullopt;
            i = skipString(text, i);
            if (i == std::string_view::npos)
                return std::nullopt;
            next = Next::colon;
            continue;
        case Next::colon:
            if (c != ':')
                return std::nullopt;
            ++i;
            next = Next::value;
            continue;
        case Next::commaOrEnd:
            if (c == ',') {
                next = open.back() == '{' ? Next::key : Next::value;
                ++i;
            } else if (c == (open.back() == '{' ? '}' : ']')) {
                close();
            } else {
                return std::nullopt;
            }
            continue;
        }
    }
    if (!done || !marked)
        return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

// Whether the text has a number with an exponent of -300 or less somewhere
// (in a string too: that only costs the closer look), where a number may
// read as zero. Ids and dates are full of dashes: only a digit or a point, an
// "e", the dash, digits and then what ends a value count.
bool mayHoldTinyNumber(std::string_view text)
{
    for (size_t at = text.find('-'); at != std::string_view::npos; at = text.find('-', at + 1)) {
        if (at < 2 || (text[at - 1] != 'e' && text[at - 1] != 'E') || !(isDigit(text[at - 2]) || text[at - 2] == '.'))
            continue;
        size_t digits = at + 1;
        while (digits < text.size() && text[digits] == '0')
            ++digits;
        size_t end = digits;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        const bool ends = end == text.size() || std::string_view(" \t\r\n,]}").find(text[end]) != std::string_view::npos;
        if (ends && (end - digits > 3 || (end - digits == 3 && text[digits] >= '3')))
            return true;
    }
    return false;
}

} // namespace

simdjson::error_code parseValid(simdjson::dom::parser &parser, std::string_view text, bool padded,
                                simdjson::dom::element &root, size_t depth)
{
    const simdjson::error_code error =
        parser.parse(reinterpret_cast<const uint8_t *>(text.data()), text.size(), !padded).get(root);
    // A number too small for a double is read as zero without a word: only
    // a text that may hold one is looked through again.
    if (error == simdjson::SUCCESS && !mayHoldTinyNumber(text))
        return error;
    if (error != simdjson::SUCCESS && error != simdjson::NUMBER_ERROR && error != simdjson::DEPTH_ERROR)
        return error;
    const std::optional<std::string> marked = markedText(text, depth);
    if (!marked)
        return error;
    // The parser copies the strings it reads: the marked text may go.
    return parser.parse(marked->data(), marked->size(), true).get(root);
}

// ---------------------------------------------------------------- Node

Node::Node(const QDateTime &date) : m_type(Type::String)
{
    IsoDate::appendUtf8(m_string, date);
}

Node::Node(const QUuid &uuid) : m_type(Type::String), m_string(CoreFormat::uuidText(uuid).toStdString()) {}

Node::Node(const QStringList &list) : m_type(Type::Array)
{
    m_elements.reserve(size_t(list.size()));
    for (const QString &s : list)
        m_elements.emplace_back(s);
}

Node &Node::set(std::string key, Node value)
{
    for (auto &m : m_members) {
        if (m.first == key) {
            m.second = std::move(value);
            return *this;
        }
    }
    m_members.emplace_back(std::move(key), std::move(value));
    return *this;
}

Node &Node::push(Node value)
{
    m_elements.push_back(std::move(value));
    return *this;
}

const Node *Node::find(std::string_view key) const
{
    for (const auto &m : m_members)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

// ---------------------------------------------------------------- UnknownMembers

UnknownMembers::UnknownMembers(std::vector<Member> members)
{
    if (members.empty())
        return;
    std::stable_sort(members.begin(), members.end(), [](const Member &a, const Member &b) { return a.first < b.first; });
    members.erase(std::unique(members.begin(), members.end(), [](const Member &a, const Member &b) { return a.first == b.first; }),
                  members.end());
    m_members = std::make_shared<const std::vector<Member>>(std::move(members));
}

const std::vector<UnknownMembers::Member> &UnknownMembers::members() const
{
    static const std::vector<Member> none;
    return m_members ? *m_members : none;
}

const Node *UnknownMembers::find(std::string_view key) const
{
    for (const Member &m : members())
        if (m.first == key)
            return &m.second;
    return nullptr;
}

bool UnknownMembers::operator==(const UnknownMembers &other) const
{
    if (m_members == other.m_members)
        return true;
    return members() == other.members();
}

// ---------------------------------------------------------------- writing

namespace {
// 1 for bytes that need an escape in a JSON string ('/' handled separately).
constexpr auto kEscapeTable = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[size_t(c)] = 1;
    t['"'] = 1;
    t['\\'] = 1;
    t['/'] = 2;
    return t;
}();
} // namespace

void appendEscaped(std::string &out, std::string_view s, bool escapeSlashes)
{
    static const char hex[] = "0123456789abcdef";
    const uint8_t slashMark = escapeSlashes ? 2 : 0xff;
    out.push_back('"');
    size_t runStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const uint8_t mark = kEscapeTable[c];
        if (mark == 0 || (mark == 2 && slashMark != 2))
            continue;
        out.append(s.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
            const char buf[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(buf, 6);
        }
        }
    }
    out.append(s.data() + runStart, s.size() - runStart);
    out.push_back('"');
}

namespace {

void indent(std::string &out, int level)
{
    out.push_back('\n');
    out.append(size_t(level) * 2, ' ');
}

void writeNode(std::string &out, const Node &n, const WriteOptions &o, int level)
{
    switch (n.type()) {
    case Node::Type::Null:
        out += "null";
        return;
    case Node::Type::Bool:
        out += n.boolValue() ? "true" : "false";
        return;
    case Node::Type::Integer: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, n.intValue());
        out.append(buf, r.ptr);
        return;
    }
    case Node::Type::Unsigned: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, n.unsignedValue());
        out.append(buf, r.ptr);
        return;
    }
    case Node::Type::Double: {
        const double d = n.doubleValue();
        if (!std::isfinite(d))
            throw EncodeError("Unable to encode a non-finite number.");
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        out.append(buf, r.ptr);
        return;
    }
    case Node::Type::String:
        appendEscaped(out, n.stringValue(), o.escapeSlashes);
        return;
    case Node::Type::Raw:
        out += n.rawText();
        return;
    case Node::Type::Array: {
        const auto &els = n.elements();
        if (els.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool first = true;
        for (const Node &e : els) {
            if (!first)
                out.push_back(',');
            first = false;
            if (o.pretty)
                indent(out, level + 1);
            writeNode(out, e, o, level + 1);
        }
        if (o.pretty)
            indent(out, level);
        out.push_back(']');
        return;
    }
    case Node::Type::Object: {
        const auto &ms = n.members();
        if (ms.empty()) {
            out += "{}";
            return;
        }
        // Sort an index, not the members: nodes can be large.
        const std::pair<std::string, Node> *small[32];
        std::vector<const std::pair<std::string, Node> *> big;
        const std::pair<std::string, Node> **order = small;
        if (ms.size() > 32) {
            big.resize(ms.size());
            order = big.data();
        }
        for (size_t i = 0; i < ms.size(); ++i)
            order[i] = &ms[i];
        if (o.sortKeys)
            std::sort(order, order + ms.size(), [](auto *a, auto *b) { return a->first < b->first; });
        out.push_back('{');
        for (size_t i = 0; i < ms.size(); ++i) {
            if (i)
                out.push_back(',');
            if (o.pretty)
                indent(out, level + 1);
            appendEscaped(out, order[i]->first, o.escapeSlashes);
            out += o.pretty ? " : " : ":";
            writeNode(out, order[i]->second, o, level + 1);
        }
        if (o.pretty)
            indent(out, level);
        out.push_back('}');
        return;
    }
    }
}

} // namespace

namespace {
// Output is built in a per-thread scratch buffer that keeps its capacity, then
// copied out once at its exact size: growing a fresh multi-megabyte string
// costs more in reallocation and page faults than the serialisation itself.
template <typename Out>
Out writeVia(const Node &node, const WriteOptions &options)
{
    thread_local std::string scratch;
    scratch.clear();
    writeNode(scratch, node, options, 0);
    Out out(scratch.data(), decltype(std::declval<Out>().size())(scratch.size()));
    if (scratch.capacity() > (64u << 20))
        std::string().swap(scratch);
    return out;
}
} // namespace

std::string write(const Node &node, const WriteOptions &options)
{
    return writeVia<std::string>(node, options);
}

QByteArray writeBytes(const Node &node, const WriteOptions &options)
{
    return writeVia<QByteArray>(node, options);
}

} // namespace Json
