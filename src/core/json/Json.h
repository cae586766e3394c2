#pragma once
// The project's one JSON layer. Reading goes through simdjson's DOM with typed
// accessors that implement the two decoding modes used across the system:
//  - lenient: a missing or null key takes the caller's default; a present
//    value of the wrong type (or an unknown enum text, a bad date or UUID)
//    fails the record;
//  - strict: every key is required.
// Failures are reported by throwing Json::DecodeError inside decoders; the
// top-level decode functions of each record catch it and turn it into an
// empty optional, so callers never see an exception.
// Writing builds a small Node tree and serialises it pretty (sorted keys, for
// stores) or compact (for buses).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <simdjson.h>

namespace Json {

class Value;

class DecodeError : public std::runtime_error {
public:
    enum class Kind { DataCorrupted, TypeMismatch, KeyNotFound, ValueNotFound };
    DecodeError(Kind kind, const std::string &message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString description() const { return QString::fromUtf8(what()); }

    // Where the failure lies, filled in while the error unwinds through the
    // decoders: `tasks[12].status` and the offending value as JSON text
    // (`"waiting"`, shortened when long). Empty when nobody located it.
    const std::string &path() const { return m_path; }
    const std::string &valueText() const { return m_value; }
    void prependKey(std::string_view key);
    void prependIndex(size_t index);
    // Records the value unless a deeper decoder already did.
    void noteValue(const Value &value);
    // "tasks[12].status: \"waiting\"", or the message when nothing was located.
    std::string located() const;

private:
    Kind m_kind;
    std::string m_path;
    std::string m_value;
};

class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object;
class Array;
class Node;

// A read-only view of one parsed value. Valid as long as its Document lives.
class Value {
public:
    Value() = default;
    explicit Value(simdjson::dom::element e) : m_e(e) {}

    bool isNull() const { return m_e.is_null(); }
    bool isObject() const { return m_e.is_object(); }
    bool isArray() const { return m_e.is_array(); }
    bool isString() const { return m_e.is_string(); }
    bool isBool() const { return m_e.is_bool(); }
    bool isNumber() const; // a number kept as its text for being too small to tell from zero counts
    // True for a number that is exactly a 64-bit signed integer (3.0 counts, 3.5 does not).
    bool isInteger() const;

    std::string_view stringView() const;   // throws TypeMismatch
    QString toString() const;               // throws TypeMismatch
    qint64 toInteger() const;               // throws TypeMismatch (strict: no bools, no fractions)
    double toDouble() const;                // throws TypeMismatch (any number)
    bool toBool() const;                    // throws TypeMismatch
    QDateTime toDate() const;               // ISO 8601; throws DataCorrupted on a bad text
    QUuid toUuid() const;                   // throws DataCorrupted on a bad text
    Object toObject() const;                // throws TypeMismatch
    Array toArray() const;                  // throws TypeMismatch

    // Decodes an enumeration type that offers `static std::optional<T> fromRaw(QStringView)`.
    template <typename T>
    T toEnum(const char *typeName = "enumeration") const
    {
        const QString text = toString();
        if (auto v = T::fromRaw(text))
            return *v;
        throw DecodeError(DecodeError::Kind::DataCorrupted,
                          std::string("Cannot initialize ") + typeName + " from invalid String value " + text.toStdString());
    }

    simdjson::dom::element raw() const { return m_e; }
    // The value as a tree of its own, independent of the parsed document.
    Node toNode() const;
    // Compact JSON text of the value, cut to about `limit` bytes.
    std::string shortText(size_t limit = 60) const;

private:
    simdjson::dom::element m_e;
};

class Array {
public:
    explicit Array(simdjson::dom::array a) : m_a(a) {}
    size_t size() const { return m_a.size(); }
    class iterator {
    public:
        explicit iterator(simdjson::dom::array::iterator it) : m_it(it) {}
        Value operator*() const { return Value(*m_it); }
        iterator &operator++() { ++m_it; return *this; }
        bool operator!=(const iterator &o) const { return m_it != o.m_it; }
    private:
        simdjson::dom::array::iterator m_it;
    };
    iterator begin() const { return iterator(m_a.begin()); }
    iterator end() const { return iterator(m_a.end()); }

private:
    simdjson::dom::array m_a;
};

class Object {
public:
    explicit Object(simdjson::dom::object o) : m_o(o) {}

    // Present and not null.
    std::optional<Value> get(std::string_view key) const;
    bool contains(std::string_view key) const { return get(key).has_value(); }
    // Present, possibly null.
    bool hasKey(std::string_view key) const;
    size_t size() const { return m_o.size(); }

    // Lenient accessors: missing or null → fallback; wrong type → DecodeError.
    QString string(std::string_view key, const QString &fallback = {}) const;
    qint64 integer(std::string_view key, qint64 fallback = 0) const;
    double number(std::string_view key, double fallback = 0) const;
    bool boolean(std::string_view key, bool fallback = false) const;
    QDateTime date(std::string_view key, const QDateTime &fallback) const;
    QUuid uuid(std::string_view key, const QUuid &fallback) const;
    std::optional<QString> optionalString(std::string_view key) const;
    std::optional<qint64> optionalInteger(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;
    std::optional<QDateTime> optionalDate(std::string_view key) const;
    std::optional<QUuid> optionalUuid(std::string_view key) const;
    QStringList stringList(std::string_view key) const; // missing → empty
    template <typename T>
    T enumeration(std::string_view key, T fallback, const char *typeName = "enumeration") const
    {
        if (auto v = get(key))
            return v->toEnum<T>(typeName);
        return fallback;
    }
    template <typename T>
    std::optional<T> optionalEnumeration(std::string_view key, const char *typeName = "enumeration") const
    {
        if (auto v = get(key))
            return v->toEnum<T>(typeName);
        return std::nullopt;
    }

    // Strict accessors: the key must be present (null counts as missing).
    Value require(std::string_view key) const;
    QString requireString(std::string_view key) const { return require(key).toString(); }
    qint64 requireInteger(std::string_view key) const { return require(key).toInteger(); }
    double requireNumber(std::string_view key) const { return require(key).toDouble(); }
    bool requireBoolean(std::string_view key) const { return require(key).toBool(); }
    QDateTime requireDate(std::string_view key) const { return require(key).toDate(); }
    QUuid requireUuid(std::string_view key) const { return require(key).toUuid(); }
    template <typename T>
    T requireEnumeration(std::string_view key, const char *typeName = "enumeration") const
    {
        return require(key).toEnum<T>(typeName);
    }

    class iterator {
    public:
        explicit iterator(simdjson::dom::object::iterator it) : m_it(it) {}
        std::pair<std::string_view, Value> operator*() const { return {m_it.key(), Value(m_it.value())}; }
        iterator &operator++() { ++m_it; return *this; }
        bool operator!=(const iterator &o) const { return m_it != o.m_it; }
    private:
        simdjson::dom::object::iterator m_it;
    };
    iterator begin() const { return iterator(m_o.begin()); }
    iterator end() const { return iterator(m_o.end()); }

private:
    simdjson::dom::object m_o;
};

// Owns the parser and the parsed tree. Not copyable; cheap to move.
class Document {
public:
    Document();
    ~Document();
    Document(Document &&) noexcept;
    Document &operator=(Document &&) noexcept;

    // Returns false (and leaves error() set) for text that is not JSON.
    bool parse(const char *data, size_t size);
    bool parse(const QByteArray &bytes) { return parse(bytes.constData(), size_t(bytes.size())); }
    bool parse(std::string_view text) { return parse(text.data(), text.size()); }
    Value root() const;
    QString error() const { return m_error; }

    struct Slot;

private:
    // Parsers (and their padded input buffers) are pooled per thread: a fresh
    // parser costs page faults on every parse of a large workspace.
    Slot *m_slot = nullptr;
    simdjson::dom::element m_root;
    QString m_error;
};

// Parses `text` as parser.parse does (`padded`: readable padding follows
// it), and also valid JSON the parser cannot hold: a number beyond 64-bit
// integers or doubles, nesting deeper than its limit. Each such value is
// then read as a string only this process can tell apart, which decoders
// take for a value of the wrong type and Value::toNode for a Node::raw of
// its exact text. `depth` is how deep `text` lies in the document it is
// part of, so that a part parsed alone reads as it does in the whole.
simdjson::error_code parseValid(simdjson::dom::parser &parser, std::string_view text, bool padded,
                                simdjson::dom::element &root, size_t depth = 0);

// Runs `decode(Value)` over the parsed text and returns nothing when the text
// is not JSON or the decoder throws. The single place that turns decode
// errors into "no record".
template <typename F>
auto decodeBytes(const QByteArray &bytes, F &&decode) -> std::optional<decltype(decode(std::declval<Value>()))>
{
    Document doc;
    if (!doc.parse(bytes))
        return std::nullopt;
    try {
        return decode(doc.root());
    } catch (const DecodeError &) {
        return std::nullopt;
    } catch (const simdjson::simdjson_error &) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Writing

class Node {
public:
    // Raw: a value kept as its own JSON text, without space between tokens
    // (a number beyond 64-bit integers or doubles, nesting deeper than the
    // parser goes); written as that text, on one line: laid out, nesting
    // without end would grow the file by its square.
    enum class Type : uint8_t { Null, Bool, Integer, Unsigned, Double, String, Array, Object, Raw };

    Node() = default;
    Node(std::nullptr_t) {}
    Node(bool b) : m_type(Type::Bool), m_int(b) {}
    Node(int i) : m_type(Type::Integer), m_int(i) {}
    Node(long i) : m_type(Type::Integer), m_int(i) {}
    Node(long long i) : m_type(Type::Integer), m_int(i) {}
    Node(unsigned u) : m_type(Type::Integer), m_int(qint64(u)) {}
    // An integer above the signed 64-bit range, as JSON allows.
    static Node unsignedInteger(quint64 u)
    {
        Node n;
        n.m_type = Type::Unsigned;
        n.m_int = qint64(u);
        return n;
    }
    static Node raw(std::string_view json)
    {
        Node n;
        n.m_type = Type::Raw;
        n.m_string = std::string(json);
        return n;
    }
    Node(double d) : m_type(Type::Double), m_double(d) {}
    Node(const QString &s) : m_type(Type::String), m_string(s.toStdString()) {}
    Node(std::string s) : m_type(Type::String), m_string(std::move(s)) {}
    Node(const char *s) : m_type(Type::String), m_string(s) {}
    Node(const QDateTime &date);   // ISO 8601 text, UTC, whole seconds
    Node(const QUuid &uuid);       // upper-case canonical text
    Node(const QStringList &list); // array of strings

    static Node object(size_t reserve = 0)
    {
        Node n;
        n.m_type = Type::Object;
        n.m_members.reserve(reserve);
        return n;
    }
    static Node array(size_t reserve = 0)
    {
        Node n;
        n.m_type = Type::Array;
        n.m_elements.reserve(reserve);
        return n;
    }

    Type type() const { return m_type; }

    // Object members. Keys are written sorted by their UTF-8 bytes in pretty
    // output; compact output keeps insertion order unless asked to sort.
    Node &set(std::string key, Node value);
    template <typename T>
    Node &setOptional(std::string key, const std::optional<T> &value)
    {
        if (value)
            set(std::move(key), Node(*value));
        return *this;
    }
    // Array elements.
    Node &push(Node value);

    const std::vector<std::pair<std::string, Node>> &members() const { return m_members; }
    const std::vector<Node> &elements() const { return m_elements; }
    const Node *find(std::string_view key) const;
    bool boolValue() const { return m_int != 0; }
    qint64 intValue() const { return m_int; }
    quint64 unsignedValue() const { return quint64(m_int); }
    double doubleValue() const { return m_double; }
    const std::string &stringValue() const { return m_string; }
    const std::string &rawText() const { return m_string; }

    bool operator==(const Node &) const = default;

private:
    Type m_type = Type::Null;
    qint64 m_int = 0;
    double m_double = 0;
    std::string m_string;
    std::vector<std::pair<std::string, Node>> m_members;
    std::vector<Node> m_elements;
};

// Members of an object that this version does not know (written by a newer
// version of a peer). Decoders keep them and encoders write them back among
// the known members, in key order, so a round trip through an older program
// loses nothing. Empty costs one null pointer per record.
class UnknownMembers {
public:
    using Member = std::pair<std::string, Node>;
    UnknownMembers() = default;
    // Sorts by key bytes; of repeated keys the first counts.
    explicit UnknownMembers(std::vector<Member> members);

    bool empty() const { return !m_members; }
    const std::vector<Member> &members() const;
    const Node *find(std::string_view key) const;
    bool operator==(const UnknownMembers &other) const;

private:
    std::shared_ptr<const std::vector<Member>> m_members;
};

struct WriteOptions {
    bool pretty = true;
    bool sortKeys = true;
    // Writes "/" as "\/", as the platform encoder did; every reader accepts both.
    bool escapeSlashes = true;
};

inline WriteOptions prettySorted() { return {true, true, true}; }
inline WriteOptions compact() { return {false, true, true}; }

// Throws EncodeError for a non-finite double.
std::string write(const Node &node, const WriteOptions &options = prettySorted());
QByteArray writeBytes(const Node &node, const WriteOptions &options = prettySorted());
// Appends the JSON string literal for UTF-8 text (quotes included).
void appendEscaped(std::string &out, std::string_view utf8, bool escapeSlashes = true);

} // namespace Json
