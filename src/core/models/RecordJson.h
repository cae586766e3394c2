#pragma once
// Decoding helpers shared by the task-side records. Decoders look their keys
// up in a Fields table filled by one pass over the object: simdjson finds a
// key by walking the object from its start, which for a 21-key task costs
// more than the rest of the decoding together.

#include "json/Json.h"
#include "models/RecordContext.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>
#include <string_view>

namespace RecordJson {

namespace detail {
// Canonical 36-character UUID text (any letter case) without a QString on the way.
std::optional<QUuid> parseUuid(std::string_view text);
// Case names are short ASCII: look them up through a stack copy, not a QString.
template <typename T>
std::optional<T> enumFromRaw(std::string_view text)
{
    char16_t buf[32];
    if (text.size() > std::size(buf))
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return std::nullopt;
        buf[i] = char16_t(text[i]);
    }
    return T::fromRaw(QStringView(buf, qsizetype(text.size())));
}
} // namespace detail

inline QUuid toUuid(const Json::Value &v)
{
    if (auto u = detail::parseUuid(v.stringView()))
        return *u;
    return v.toUuid();   // throws the layer's error
}

template <typename T>
T toEnum(const Json::Value &v, const char *typeName)
{
    if (auto e = detail::enumFromRaw<T>(v.stringView()))
        return *e;
    return v.toEnum<T>(typeName);   // throws the layer's error
}

// The case name of an enumeration value without building a new QString each
// time (encoding writes four of them per task).
template <typename T>
QStringView rawText(T value)
{
    static const QList<QString> names = [] {
        QList<QString> out;
        for (T c : T::allCases())
            out.append(c.rawValue());
        return out;
    }();
    return names[qsizetype(value.value)];
}

// The members of one object, looked up by index into a fixed key list. As
// with Json::Object, a key that is missing or null is absent, the first of
// duplicate keys counts, and accessors throw Json::DecodeError on a present
// value of the wrong type; the error names the key and the value. Members
// the list does not name are kept for unknown() (a newer peer's data), each
// as the text it was read as.
template <size_t N>
class Fields {
public:
    Fields(const Json::Value &value, const std::array<std::string_view, N> &keys)
        : m_keys(keys)
        , m_object(value.toObject())
    {
        const Json::Object &o = m_object;
        std::array<bool, N> seen{};
        std::vector<Json::UnknownMembers::Member> unknown;
        for (auto [key, v] : o) {
            bool known = false;
            for (size_t i = 0; i < N; ++i) {
                // First byte before memcmp: most keys differ there.
                if (keys[i].size() == key.size() && !key.empty() && keys[i][0] == key[0] && keys[i] == key) {
                    known = true;
                    if (!seen[i]) {
                        seen[i] = true;
                        m_keyAt[i] = key.data();
                        if (!v.isNull())
                            m_values[i] = v;
                    }
                    break;
                }
            }
            if (!known)
                unknown.emplace_back(std::string(key), Json::Node::raw(o.memberText(key, v)));
        }
        if (!unknown.empty())
            m_unknown = Json::UnknownMembers(std::move(unknown));
    }

    const std::optional<Json::Value> &get(size_t i) const { return m_values[i]; }
    const Json::UnknownMembers &unknown() const { return m_unknown; }

    // Runs `decode` on the member's value; a failure names the key.
    template <typename F>
    decltype(auto) decode(size_t i, F &&decode) const
    {
        try {
            return decode(*m_values[i]);
        } catch (Json::DecodeError &e) {
            // As the file holds it: a value the parser could not hold reads
            // as another.
            e.noteText(m_object.memberText({m_keyAt[i], m_keys[i].size()}, *m_values[i]));
            e.prependKey(m_keys[i]);
            throw;
        }
    }

    QString string(size_t i, const QString &fallback = {}) const
    {
        return m_values[i] ? decode(i, [](const Json::Value &v) { return v.toString(); }) : fallback;
    }
    qint64 integer(size_t i, qint64 fallback) const
    {
        return m_values[i] ? decode(i, [](const Json::Value &v) { return v.toInteger(); }) : fallback;
    }
    double number(size_t i, double fallback) const
    {
        return m_values[i] ? decode(i, [](const Json::Value &v) { return v.toDouble(); }) : fallback;
    }
    bool boolean(size_t i, bool fallback) const
    {
        return m_values[i] ? decode(i, [](const Json::Value &v) { return v.toBool(); }) : fallback;
    }
    QDateTime date(size_t i, const QDateTime &fallback) const
    {
        return m_values[i] ? decode(i, [](const Json::Value &v) { return v.toDate(); }) : fallback;
    }
    std::optional<QDateTime> optionalDate(size_t i) const
    {
        return m_values[i] ? std::optional<QDateTime>(date(i, {})) : std::nullopt;
    }
    std::optional<double> optionalNumber(size_t i) const
    {
        return m_values[i] ? std::optional<double>(number(i, 0)) : std::nullopt;
    }
    std::optional<QUuid> optionalUuid(size_t i) const
    {
        return m_values[i] ? std::optional<QUuid>(decode(i, [](const Json::Value &v) { return toUuid(v); }))
                           : std::nullopt;
    }
    // The identifier, or a fresh one when the key is missing or null.
    QUuid idOrNew(size_t i, const RecordContext &context) const
    {
        return m_values[i] ? decode(i, [](const Json::Value &v) { return toUuid(v); }) : context.newId();
    }
    template <typename T>
    T enumeration(size_t i, T fallback, const char *typeName) const
    {
        return m_values[i] ? decode(i, [typeName](const Json::Value &v) { return toEnum<T>(v, typeName); }) : fallback;
    }
    template <typename T>
    std::optional<T> optionalEnumeration(size_t i, const char *typeName) const
    {
        if (!m_values[i])
            return std::nullopt;
        return decode(i, [typeName](const Json::Value &v) { return std::optional<T>(toEnum<T>(v, typeName)); });
    }
    // Every element decoded with `decode`; a failing element fails the list
    // and is named by its index.
    template <typename T, typename F>
    QList<T> list(size_t i, F &&decodeElement) const
    {
        QList<T> out;
        if (m_values[i]) {
            decode(i, [&](const Json::Value &v) {
                const Json::Array a = v.toArray();
                out.reserve(qsizetype(a.size()));
                size_t index = 0;
                for (Json::Value e : a) {
                    try {
                        out.append(decodeElement(e));
                    } catch (Json::DecodeError &err) {
                        // As the file holds it, as for a member.
                        err.noteText(m_object.elementText({m_keyAt[i], m_keys[i].size()}, index, e));
                        err.prependIndex(index);
                        throw;
                    }
                    ++index;
                }
                return 0;
            });
        }
        return out;
    }
    QStringList stringList(size_t i) const
    {
        return list<QString>(i, [](const Json::Value &e) { return e.toString(); });
    }
    QList<QUuid> uuidList(size_t i) const
    {
        return list<QUuid>(i, [](const Json::Value &e) { return toUuid(e); });
    }

private:
    const std::array<std::string_view, N> &m_keys;
    const Json::Object m_object;
    std::array<const char *, N> m_keyAt{}; // each known key as the parsed tree holds it
    std::array<std::optional<Json::Value>, N> m_values;
    Json::UnknownMembers m_unknown;
};

} // namespace RecordJson
