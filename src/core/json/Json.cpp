/*
 * Reads JSON through simdjson into strictly typed Qt values and writes Node trees back out as JSON
 * text. Document::parse copies the text into a padded buffer held by a per-thread recycled slot,
 * and the slot's Source parses it, retrying with placeholders where a number or a nesting depth is
 * beyond the parser. Value and Object convert what was parsed and throw DecodeError on a wrong
 * type. Source also maps parsed members back to their original text, so a value the parser cannot
 * hold can still be copied out as written. Parsed values point into the slot's buffers, so they
 * last only until their Document parses again or is destroyed.
 */
#include "Json.h"

#include "time/IsoDate.h"
#include "util/CoreFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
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

// The text cut to about `limit` bytes, on a character boundary.
std::string cutText(std::string text, size_t limit)
{
    // The limit counts bytes of UTF-8, not characters, and the ellipsis is added on top of it, so
    // a shortened text can end up slightly longer than the limit.
    if (text.size() > limit) {
        size_t cut = limit;
        // Bytes of the form 10xxxxxx continue a character. With a limit of 60 and a three-byte
        // character at 59 to 61, byte 60 is a continuation, so the cut moves to 59 and the
        // character is dropped whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        text += "…";
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- DecodeError

void DecodeError::prependKey(std::string_view key)
{
    // The path grows from the innermost part outwards. Prepending "id", then index 2, then "tasks"
    // gives "id", "[2].id" and "tasks[2].id"; the dot is left out where the existing path starts
    // with a bracket.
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

void DecodeError::noteText(std::string text)
{
    // The first non-empty text is kept, so a later call from an enclosing level cannot replace the
    // more precise value noted further in.
    if (m_value.empty())
        m_value = cutText(std::move(text), 60);
}

std::string DecodeError::located() const
{
    // With no path there is no place to name, so the plain message is returned and a noted value
    // is left out.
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
        // Unsigned values count only when they fit a qint64, which keeps the cast in toInteger
        // lossless.
        return uint64_t(m_e.get_uint64().value_unsafe()) <= uint64_t(INT64_MAX);
    case simdjson::dom::element_type::DOUBLE: {
        const double d = m_e.get_double().value_unsafe();
        // Whole doubles count as integers: 3.0 and 1e3 do, 3.5 does not. The upper bound is
        // exclusive because 2^63 is itself a double but one more than the largest qint64, so
        // casting it would overflow.
        return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    }
    default:
        return false;
    }
}

std::string_view Value::stringView() const
{
    std::string_view v;
    // The getter returns an error code, which is non-zero when the element is not a string. The
    // view it fills points into the parser's string buffer and does not own its bytes.
    if (m_e.get_string().get(v))
        mismatch("String");
    return v;
}

QString Value::toString() const
{
    return fromView(stringView());
}

qint64 Value::toInteger() const
{
    // This check has to come first: it puts the unsigned and double casts below in range.
    if (!isInteger())
        mismatch("Int");
    switch (m_e.type()) {
    case simdjson::dom::element_type::INT64:
        return m_e.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
        return qint64(m_e.get_uint64().value_unsafe());
    default:
        return qint64(m_e.get_double().value_unsafe());
    }
}

double Value::toDouble() const
{
    // Integers are accepted too, so a number written as 2 reads like 2.0. Beyond 2^53 the
    // conversion may round.
    switch (m_e.type()) {
    case simdjson::dom::element_type::INT64:
        return double(m_e.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(m_e.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return m_e.get_double().value_unsafe();
    default:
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
    // A value that is not a string fails in stringView as a type mismatch; a string that is no
    // date fails below as corrupted data.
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

Object Value::toObject() const
{
    simdjson::dom::object o;
    if (m_e.get_object().get(o))
        mismatch("Dictionary<String, Any>");
    // The source is handed down so that nested objects and arrays can still find their original
    // text.
    return Object(o, m_source);
}

Array Value::toArray() const
{
    simdjson::dom::array a;
    if (m_e.get_array().get(a))
        mismatch("Array<Any>");
    return Array(a, m_source);
}

// ---------------------------------------------------------------- Object

std::optional<Value> Object::get(std::string_view key) const
{
    simdjson::dom::element e;
    // An absent key and an explicit null both give nothing, so the typed readers below treat null
    // as missing. Code that must tell them apart uses hasKey as well.
    if (m_o.at_key(key).get(e) || e.is_null())
        return std::nullopt;
    return Value(e, m_source);
}

bool Object::hasKey(std::string_view key) const
{
    simdjson::dom::element e;
    // Unlike get, this counts a member whose value is null as present.
    return !m_o.at_key(key).get(e);
}

QString Object::string(std::string_view key, const QString &fallback) const
{
    // The fallback stands in only for a missing or null member. A member of another type throws
    // instead, and the other readers with a fallback follow the same rule.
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
    // Empty means missing or null; a wrong type still throws, here and in the other optional
    // readers.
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
    // A missing or null member gives an empty list, but a null or other non-string element inside
    // the array throws.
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
    // get has merged the two cases, so the key is looked up again to report a null value and an
    // absent key as different errors.
    if (hasKey(key))
        throw DecodeError(DecodeError::Kind::ValueNotFound, "Expected value for key \"" + std::string(key) + "\" but found null instead.");
    throw DecodeError(DecodeError::Kind::KeyNotFound, "No value associated with key \"" + std::string(key) + "\".");
}

// ---------------------------------------------------------------- Document

struct Document::Slot {
    // The parser keeps its own buffers between parses, which is what makes recycling a slot
    // worthwhile. The source refers to this parser and to the text in the buffer, so the three
    // must live and die together.
    simdjson::dom::parser parser;
    Source source;
    // Left uninitialised: the text is written over it, only the padding is cleared.
    std::unique_ptr<char[]> buffer;
    // Bytes allocated in the buffer, padding included. It only grows while the slot lives.
    size_t capacity = 0;
    // Links free slots in the pool; null while a Document holds the slot.
    Slot *next = nullptr;
};

namespace {
// A last-in, first-out list of idle slots, linked through their next pointers. The pool owns the
// slots in it and deletes them when its thread ends.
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
// One pool per thread needs no locking. A Document destroyed on another thread than the one it
// parsed on leaves its slot in that other thread's pool.
thread_local SlotPool t_pool;
} // namespace

Document::Document() = default;

Document::~Document()
{
    // A moved-from or never parsed Document has no slot and gives nothing back.
    if (m_slot) {
        // Keep the pool from pinning the memory of one huge document forever.
        if (m_slot->capacity > (64u << 20)) {
            delete m_slot;
        } else {
            // The buffers stay allocated, so the next Document on this thread can parse without
            // allocating again if its text fits.
            m_slot->next = t_pool.free;
            t_pool.free = m_slot;
        }
    }
}

// Emptying the other's slot pointer keeps a slot from being returned to the pool twice. The slot
// itself stays where it is on the heap, so the parser buffers and the padded text keep their
// addresses.
Document::Document(Document &&o) noexcept
    : m_slot(std::exchange(o.m_slot, nullptr))
    , m_parsed(std::exchange(o.m_parsed, false))
    , m_error(std::move(o.m_error))
{
}

Document &Document::operator=(Document &&o) noexcept
{
    if (this != &o) {
        // Swapping hands our old slot to the other Document, whose destructor then recycles or
        // frees it.
        std::swap(m_slot, o.m_slot);
        std::swap(m_parsed, o.m_parsed);
        m_error = std::move(o.m_error);
    }
    return *this;
}

bool Document::parse(const char *data, size_t size)
{
    // A Document that parses again reuses the slot it holds, which overwrites the buffers that
    // earlier values point into.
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
    // The old text is not needed, so a larger buffer replaces the old one without copying its
    // contents.
    if (m_slot->capacity < needed) {
        m_slot->buffer.reset(new char[needed]);
        m_slot->capacity = needed;
    }
    char *buf = m_slot->buffer.get();
    std::memcpy(buf, data, size);
    std::memset(buf + size, 0, simdjson::SIMDJSON_PADDING);
    // The last argument says the text is already padded, which spares a second copy by the parser.
    // On failure the slot is kept for another try, and root gives a default Value.
    const simdjson::error_code error = m_slot->source.parse(m_slot->parser, {buf, size}, true);
    m_parsed = !error;
    if (error) {
        m_error = QString::fromUtf8(simdjson::error_message(error));
        return false;
    }
    m_error.clear();
    return true;
}

Value Document::root() const
{
    return m_parsed ? m_slot->source.root() : Value();
}

// ---------------------------------------------------------------- Source

namespace {

// Nesting from this depth on is read as a stand-in: far below the parser's
// limit, far beyond anything the records hold.
constexpr size_t kStandInDepth = 512;

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The token that closes the object or array opened by token `open`, or
// `count` when there is none.
size_t closingToken(std::string_view text, const uint32_t *tokens, size_t count, size_t open)
{
    // Tokens are positions of brackets, colons, commas and the starts of scalars, so a bracket
    // inside a string is not counted. For [1,[2]] the depth runs 1, 1, 1, 2, 2, 1, 0 and the
    // result is token 6. The kinds of bracket are not compared.
    size_t depth = 0;
    for (size_t t = open; t < count; ++t) {
        const char c = text[tokens[t]];
        depth += c == '{' || c == '[';
        depth -= c == '}' || c == ']';
        if (depth == 0)
            return t;
    }
    return count;
}

// Whether a scalar token is a JSON number; the parser only says that a
// number failed, not whether it was one.
bool isNumberText(std::string_view t)
{
    // Follows the JSON grammar, advancing i through sign, whole part, fraction and exponent; the
    // text is a number only if i reaches its end.
    size_t i = t.starts_with('-') ? 1 : 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        return i > from;
    };
    // A leading zero must stand alone: for "01" only the zero is consumed, i stays at 1 of 2 and
    // the final comparison fails.
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    // The comma operator steps over the dot before digits are required, so "1." is refused.
    if (i < t.size() && t[i] == '.' && (++i, !digits()))
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == t.size();
}

// Whether the parser holds the number as written: most do, and from_chars
// says so at once; what it leaves (beyond 64 bits or doubles, or too small
// to tell from zero, which the parser reads as zero) goes to the parser.
bool parserHolds(std::string_view token, simdjson::dom::parser &alone)
{
    const char *first = token.data(), *last = token.data() + token.size();
    // Without a dot or an exponent the token is an integer, tried as signed first and then as
    // unsigned for values above the signed range.
    if (token.find_first_of(".eE") == std::string_view::npos) {
        long long s;
        unsigned long long u;
        if (std::from_chars(first, last, s).ec == std::errc() || std::from_chars(first, last, u).ec == std::errc())
            return true;
    } else {
        double d;
        if (std::from_chars(first, last, d).ec == std::errc() && std::isfinite(d))
            return true;
    }
    simdjson::dom::element e;
    // The flag lets the parser make its own padded copy, as the token is only a slice of a longer
    // text.
    return !alone.parse(first, token.size(), true).get(e);
}

// The text with each value the parser cannot hold (read off the tokens the
// parser found in it) replaced by an array holding an empty array, padded
// with blanks to the value's length, so that every other token keeps its
// place; nothing when the text holds no such value, or one that is not JSON.
std::optional<std::string> withStandIns(std::string_view text, const uint32_t *tokens, size_t count, size_t depth)
{
    // Stays empty until a value needs replacing, so it also tells at the end whether there was
    // one, and ordinary text is not copied.
    std::string out;
    simdjson::dom::parser alone;
    const auto standIn = [&](size_t begin, size_t end) {
        if (out.empty())
            out.assign(text);
        // Every such value is at least "1e309" long; a shallow container
        // shorter than a stand-in needs none.
        if (end - begin < 4)
            return;
        // For the five bytes "1e400" this writes blanks, then "[[]" at the front and "]" at the
        // end, giving "[[] ]". The length is unchanged, so offsets in the copy and in the original
        // agree.
        std::memset(out.data() + begin, ' ', end - begin);
        std::memcpy(out.data() + begin, "[[]", 3);
        out[end - 1] = ']';
    };
    for (size_t t = 0; t < count; ++t) {
        const size_t at = tokens[t];
        const char c = text[at];
        if (c == '{' || c == '[') {
            // The count starts from the caller's depth. Starting at 0, 512 nested containers are
            // kept and the one opened inside them is replaced whole.
            if (depth < kStandInDepth) {
                ++depth;
                continue;
            }
            const size_t close = closingToken(text, tokens, count, t);
            if (close == count)
                return std::nullopt;
            standIn(at, tokens[close] + 1);
            // Continues after the container. Its opening was not counted, so its closing token
            // must not lower the depth either.
            t = close;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '-' || isDigit(c)) {
            // Tokens mark only where a scalar starts. Its end is found from the next token, or the
            // end of the text, by going back over the blanks between.
            size_t end = t + 1 < count ? tokens[t + 1] : text.size();
            while (end > at && isBlank(text[end - 1]))
                --end;
            const std::string_view token = text.substr(at, end - at);
            // Text that is no number, such as "1x", is a real syntax error; giving up here makes
            // the caller report the parser's own error.
            if (!isNumberText(token))
                return std::nullopt;
            if (!parserHolds(token, alone))
                standIn(at, end);
        }
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

} // namespace

// The spans below are found through the DOM parser's buffers, which are not
// simdjson's public interface: simdjson 3 lays them out as read here (the
// build takes no other, and a test checks the one it takes).
static_assert(simdjson::SIMDJSON_VERSION_MAJOR == 3, "the kept spans read simdjson 3's parser buffers");

simdjson::error_code Source::parse(simdjson::dom::parser &parser, std::string_view text, bool padded, size_t depth)
{
    // The parser must outlive this source, since later text lookups read its token and string
    // buffers. m_text stays the original, while m_parsed is the text the current tokens were found
    // in.
    m_parser = &parser;
    m_text = m_parsed = text;
    m_standIns.clear();
    // Both lists describe the strings of the previous parse; memberValueToken rebuilds them when
    // first needed.
    m_stringAt.clear();
    m_stringToken.clear();
    m_root = simdjson::dom::element();
    simdjson::error_code error =
        parser.parse(reinterpret_cast<const uint8_t *>(text.data()), text.size(), !padded).get(m_root);
    // Only these two errors can come from valid JSON that is too much for the parser. Success and
    // all other errors are final.
    if (error != simdjson::NUMBER_ERROR && error != simdjson::DEPTH_ERROR)
        return error;
    // The parser found every token before it failed on a value: those say
    // where the values it cannot hold lie.
    const auto &tokens = *parser.implementation;
    std::optional<std::string> standIns = withStandIns(text, tokens.structural_indexes.get(), tokens.n_structural_indexes, depth);
    if (!standIns)
        return error;
    m_standIns = std::move(*standIns);
    // The view is taken after the move, because it has to point at the storage the member string
    // ends up with.
    m_parsed = m_standIns;
    // The second parse replaces the tokens and strings of the failed one, so from here they match
    // m_parsed.
    error = parser.parse(m_standIns.data(), m_standIns.size(), true).get(m_root);
    if (error)
        m_root = simdjson::dom::element();
    return error;
}

std::optional<size_t> Source::memberValueToken(const char *key) const
{
    // The key is found by its address in the parser's string buffer, not by its letters, so it
    // must be the pointer obtained by iterating the parsed object. This tells apart equal keys in
    // different objects.
    if (!m_parser)
        return std::nullopt;
    const uint8_t *strings = m_parser->doc.string_buf.get();
    const uint32_t *tokens = m_parser->implementation->structural_indexes.get();
    const size_t count = m_parser->implementation->n_structural_indexes;
    // Built on the first lookup after a parse. For {"ab":1,"c":2} the strings start at offsets 4
    // and 11 and are tokens 1 and 5, so key "c" leads to token 5 and its value to token 7.
    if (m_stringAt.empty()) {
        // The parser writes each string (a length, the bytes, a zero) to its
        // buffer in the order the text holds them: the nth string token.
        size_t at = 0;
        for (size_t t = 0; t < count; ++t) {
            if (m_parsed[tokens[t]] != '"')
                continue;
            uint32_t length;
            // Copied out byte by byte because a length that follows a string of odd size is not
            // aligned for a direct read.
            std::memcpy(&length, strings + at, sizeof length);
            m_stringAt.push_back(uint32_t(at + sizeof length));
            m_stringToken.push_back(uint32_t(t));
            at += sizeof length + length + 1;
        }
    }
    // An offset outside the range, or one that is not the exact start of a string, gives nothing
    // rather than a neighbouring string.
    const auto offset = reinterpret_cast<const uint8_t *>(key) - strings;
    if (offset < 0 || offset > UINT32_MAX)
        return std::nullopt;
    // Offsets were added in rising order, which the binary search depends on.
    const auto found = std::lower_bound(m_stringAt.begin(), m_stringAt.end(), uint32_t(offset));
    if (found == m_stringAt.end() || *found != uint32_t(offset))
        return std::nullopt;
    // The key, its colon, then the value.
    const size_t t = size_t(m_stringToken[size_t(found - m_stringAt.begin())]) + 2;
    if (t >= count)
        return std::nullopt;
    return t;
}

size_t Source::tokenAfterValue(size_t t) const
{
    const uint32_t *tokens = m_parser->implementation->structural_indexes.get();
    const size_t count = m_parser->implementation->n_structural_indexes;
    const char c = m_parsed[tokens[t]];
    // A scalar is a single token, while a container spans all tokens up to its closing one. The
    // result is the comma or closing bracket after the value, or the token count when there is
    // none.
    if (c != '{' && c != '[')
        return t + 1;
    const size_t close = closingToken(m_parsed, tokens, count, t);
    return close == count ? count : close + 1;
}

std::string_view Source::valueText(size_t t) const
{
    const uint32_t *tokens = m_parser->implementation->structural_indexes.get();
    const size_t count = m_parser->implementation->n_structural_indexes;
    const size_t begin = tokens[t];
    // The shape is read from m_parsed but the bytes are taken from m_text. Where "1e400" was
    // replaced by "[[] ]", the brackets give the span of five bytes and the result is the original
    // "1e400".
    const char c = m_parsed[begin];
    size_t end;
    if (c == '{' || c == '[') {
        const size_t close = closingToken(m_parsed, tokens, count, t);
        if (close == count)
            return {};
        end = tokens[close] + 1;
    } else {
        // A scalar ends where the blanks before the next token start.
        end = t + 1 < count ? tokens[t + 1] : m_text.size();
        while (end > begin && isBlank(m_text[end - 1]))
            --end;
    }
    return m_text.substr(begin, end - begin);
}

std::string_view Source::memberText(const char *key) const
{
    const std::optional<size_t> t = memberValueToken(key);
    // An empty view means the text was not found, which Object::memberText takes as the signal to
    // write the value out itself.
    return t ? valueText(*t) : std::string_view();
}

std::string_view Source::elementText(const char *key, size_t index) const
{
    // The key is that of the member holding the array, with the same address rule as in
    // memberValueToken.
    const std::optional<size_t> array = memberValueToken(key);
    if (!array || m_parsed[m_parser->implementation->structural_indexes[*array]] != '[')
        return {};
    const uint32_t *tokens = m_parser->implementation->structural_indexes.get();
    const size_t count = m_parser->implementation->n_structural_indexes;
    // Each element before it, then its comma.
    size_t t = *array + 1;
    // Skips whole elements, nested ones included, so the cost grows with the index. An index past
    // the end meets the closing bracket instead of a comma and gives an empty view.
    for (size_t i = 0; i < index; ++i) {
        t = tokenAfterValue(t);
        if (t >= count || m_parsed[tokens[t]] != ',')
            return {};
        ++t;
    }
    // Catches an empty array, where the first token after the opening bracket is already the
    // closing one.
    if (t >= count || m_parsed[tokens[t]] == ']')
        return {};
    return valueText(t);
}

std::string Object::memberText(std::string_view iteratedKey, const Value &value) const
{
    // Only the key's address is used, so a copy of the key would not be found. Without a source or
    // a match the parsed value is written out in compact form, which loses the original layout and
    // number spelling.
    const std::string_view text = m_source ? m_source->memberText(iteratedKey.data()) : std::string_view();
    return text.empty() ? simdjson::minify(value.raw()) : std::string(text);
}

std::string Object::elementText(std::string_view iteratedKey, size_t index, const Value &element) const
{
    const std::string_view text = m_source ? m_source->elementText(iteratedKey.data(), index) : std::string_view();
    return text.empty() ? simdjson::minify(element.raw()) : std::string(text);
}

// ---------------------------------------------------------------- Node

Node::Node(const QDateTime &date) : m_type(Type::String)
{
    // No text would read back as an instant: null, which lenient readers
    // take as absent, rather than a date no reader of ours accepts.
    if (!IsoDate::appendUtf8(m_string, date))
        m_type = Type::Null;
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
    // A key occurs once: setting it again replaces the value in its old position, otherwise the
    // member goes to the end. The search is linear, so filling a node with very many keys gets
    // slow.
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

// The pointer refers into the member list, so a later set that adds a key may invalidate it. Null
// means the key is absent.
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
    // Leaves the shared pointer null, so having no unknown members costs no allocation.
    if (members.empty())
        return;
    // Sorting must be stable, because unique then keeps the first of each run of equal keys: b=1,
    // a=2, b=3 becomes a=2, b=1.
    std::stable_sort(members.begin(), members.end(), [](const Member &a, const Member &b) { return a.first < b.first; });
    members.erase(std::unique(members.begin(), members.end(), [](const Member &a, const Member &b) { return a.first == b.first; }),
                  members.end());
    m_members = std::make_shared<const std::vector<Member>>(std::move(members));
}

const std::vector<UnknownMembers::Member> &UnknownMembers::members() const
{
    // Gives callers a reference that stays valid when no list was allocated.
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

bool UnknownMembers::spansLines() const
{
    // Raw text is written out as it stands, so its line breaks would show up in the output. Only
    // the members' own raw text is examined, not raw nodes nested inside other nodes.
    for (const Member &m : members())
        if (m.second.type() == Node::Type::Raw && m.second.rawText().find_first_of("\n\r") != std::string::npos)
            return true;
    return false;
}

bool UnknownMembers::operator==(const UnknownMembers &other) const
{
    // Sharing one list settles it without comparing. Otherwise contents are compared, and since
    // both lists are sorted, the order in which the members were read does not matter.
    if (m_members == other.m_members)
        return true;
    return members() == other.members();
}

// ---------------------------------------------------------------- writing

namespace {
// 1 for bytes that need an escape in a JSON string ('/' handled separately).
constexpr auto kEscapeTable = [] {
    // Bytes from 0x80 up stay 0, so UTF-8 text passes through unescaped.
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
    // The value 0xff matches no mark in the table, so slashes are then copied like ordinary bytes.
    const uint8_t slashMark = escapeSlashes ? 2 : 0xff;
    out.push_back('"');
    size_t runStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const uint8_t mark = kEscapeTable[c];
        if (mark == 0 || (mark == 2 && slashMark != 2))
            continue;
        // Plain bytes are copied as runs: everything since the last escape is flushed here, and
        // the next run starts after the current byte.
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
    // Flushes what follows the last escape, or the whole text when nothing needed one.
    out.append(s.data() + runStart, s.size() - runStart);
    out.push_back('"');
}

namespace {

void indent(std::string &out, int level)
{
    out.push_back('\n');
    out.append(size_t(level) * 2, ' ');
}

// Appends the node and calls itself for children with the level raised by one. The level only
// affects indentation.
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
        // The longest 64-bit integers, signed or unsigned, take 20 characters, so the conversion
        // cannot run out of room.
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
        // JSON has no spelling for infinity or NaN. Throwing leaves a partial text in the buffer,
        // which writeVia clears on its next use.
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
        // Copied verbatim, without escaping, sorting or indenting, so the node must already hold
        // valid JSON.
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
        // Up to 32 members are ordered through pointers on the stack; larger objects use a vector
        // instead.
        if (ms.size() > 32) {
            big.resize(ms.size());
            order = big.data();
        }
        for (size_t i = 0; i < ms.size(); ++i)
            order[i] = &ms[i];
        // Keys are ordered by their bytes, so "Z" comes before "a". Without sorting, members keep
        // the order in which they were set.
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
    // Clearing first also drops what an earlier call left behind when it threw.
    scratch.clear();
    writeNode(scratch, node, options, 0);
    // The size is converted to the type the result's own size() uses, as std::string and
    // QByteArray count in different integer types.
    Out out(scratch.data(), decltype(std::declval<Out>().size())(scratch.size()));
    // Past 64 MiB the buffer is released, so one huge document does not hold that memory for the
    // rest of the thread's life.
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
