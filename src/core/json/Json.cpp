#include "Json.h"

#include "time/IsoDate.h"
#include "util/CoreFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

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
        return false;
    }
}

std::string_view Value::stringView() const
{
    std::string_view v;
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
    case simdjson::dom::element_type::STRING:
        return Node(std::string(m_e.get_string().value_unsafe()));
    case simdjson::dom::element_type::BOOL:
        return Node(m_e.get_bool().value_unsafe());
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return Node();
}

std::string Value::shortText(size_t limit) const
{
    std::string text = simdjson::minify(m_e);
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
    auto result = m_slot->parser.parse(reinterpret_cast<const uint8_t *>(buf), size, false);
    if (result.error()) {
        m_error = QString::fromUtf8(simdjson::error_message(result.error()));
        m_root = simdjson::dom::element();
        return false;
    }
    m_root = result.value_unsafe();
    m_error.clear();
    return true;
}

Value Document::root() const
{
    return Value(m_root);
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
