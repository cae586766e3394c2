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
    // Records the value's JSON text unless a deeper decoder already did.
    void noteText(std::string text);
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
class Source;

// A read-only view of one parsed value. Valid as long as its Document lives.
class Value {
public:
    Value() = default;
    // `source` (when given) is the text the value was parsed from.
    explicit Value(simdjson::dom::element e, const Source *source = nullptr) : m_e(e), m_source(source) {}

    bool isNull() const { return m_e.is_null(); }
    bool isObject() const { return m_e.is_object(); }
    bool isArray() const { return m_e.is_array(); }
    bool isString() const { return m_e.is_string(); }
    bool isBool() const { return m_e.is_bool(); }
    bool isNumber() const { return m_e.is_number(); }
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

private:
    simdjson::dom::element m_e;
    const Source *m_source = nullptr;
};

class Array {
public:
    explicit Array(simdjson::dom::array a, const Source *source = nullptr) : m_a(a), m_source(source) {}
    size_t size() const { return m_a.size(); }
    class iterator {
    public:
        iterator(simdjson::dom::array::iterator it, const Source *source) : m_it(it), m_source(source) {}
        Value operator*() const { return Value(*m_it, m_source); }
        iterator &operator++() { ++m_it; return *this; }
        bool operator!=(const iterator &o) const { return m_it != o.m_it; }
    private:
        simdjson::dom::array::iterator m_it;
        const Source *m_source;
    };
    iterator begin() const { return iterator(m_a.begin(), m_source); }
    iterator end() const { return iterator(m_a.end(), m_source); }

private:
    simdjson::dom::array m_a;
    const Source *m_source;
};

class Object {
public:
    explicit Object(simdjson::dom::object o, const Source *source = nullptr) : m_o(o), m_source(source) {}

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
        iterator(simdjson::dom::object::iterator it, const Source *source) : m_it(it), m_source(source) {}
        std::pair<std::string_view, Value> operator*() const { return {m_it.key(), Value(m_it.value(), m_source)}; }
        iterator &operator++() { ++m_it; return *this; }
        bool operator!=(const iterator &o) const { return m_it != o.m_it; }
    private:
        simdjson::dom::object::iterator m_it;
        const Source *m_source;
    };
    iterator begin() const { return iterator(m_o.begin(), m_source); }
    iterator end() const { return iterator(m_o.end(), m_source); }

    // The member's value as the very JSON text it was read as, for a key as
    // iterating this object gives it (the key's own bytes, not an equal
    // text). A tree parsed without its Source has no text to give: its
    // value is printed compact instead.
    std::string memberText(std::string_view iteratedKey, const Value &value) const;
    // The same for the element at `index` of the member's array.
    std::string elementText(std::string_view iteratedKey, size_t index, const Value &element) const;

private:
    simdjson::dom::object m_o;
    const Source *m_source;
};

// One parse of a text, kept with the text: any member's value can then be
// taken back as the bytes it was read as, found through the parser's own
// index of where the text's tokens start, so no value is ever printed again.
// Valid while the text lives and until its parser parses again.
class Source {
public:
    Source() = default;
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // Parses `text` as parser.parse does (`padded`: readable padding follows
    // it), and also valid JSON the parser cannot hold: a number beyond
    // 64-bit integers or doubles, nesting deeper than its limit. The parser
    // then reads such a value as an array that holds an empty array, which
    // a decoder takes for a value of the wrong type, and its text is still
    // what memberText gives. `depth` is how deep `text` lies in the document
    // it is part of, so that a part parsed alone reads as it does in the
    // whole.
    simdjson::error_code parse(simdjson::dom::parser &parser, std::string_view text, bool padded, size_t depth = 0);
    Value root() const { return Value(m_root, this); }

    // The text of the value of the member whose key (as the parsed tree
    // holds it) starts at `key`; empty for a key of another parse.
    std::string_view memberText(const char *key) const;
    // The text of the element at `index` of that member's array; empty
    // when the member holds no array of that many elements.
    std::string_view elementText(const char *key, size_t index) const;

private:
    // The token the member's value starts at.
    std::optional<size_t> memberValueToken(const char *key) const;
    // The token just past the value that starts at token `t`; the token
    // count for a container the text does not close.
    size_t tokenAfterValue(size_t t) const;
    // The text of the value that starts at token `t`; empty for a
    // container the text does not close.
    std::string_view valueText(size_t t) const;

    const simdjson::dom::parser *m_parser = nullptr;
    std::string_view m_text;   // what was read
    std::string m_standIns;    // what the parser read instead, when it could not hold the text
    std::string_view m_parsed; // the one or the other: the same length, tokens at the same places
    simdjson::dom::element m_root;
    // Built on first use: where each string of the tree lies in the
    // parser's string buffer, and which token of the text it was.
    mutable std::vector<uint32_t> m_stringAt;
    mutable std::vector<uint32_t> m_stringToken;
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
    bool m_parsed = false;
    QString m_error;
};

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
    // Raw: a value kept as the JSON text it was read as (a member this
    // version does not know), written as that very text.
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
    static Node raw(std::string json)
    {
        Node n;
        n.m_type = Type::Raw;
        n.m_string = std::move(json);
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
// version of a peer). Decoders keep each as the text it was read as and
// encoders write that text back among the known members, in key order, so a
// round trip through an older program changes none of their bytes. Empty costs one null pointer per record.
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
    // Whether a member's text holds a line break (between its tokens: no
    // string holds a raw one).
    bool spansLines() const;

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
