#pragma once
// Shared pieces of the catalogue records' JSON form and hashing. Catalogue
// records have no defaults: a required list must be present (empty is fine),
// an optional value is absent when missing or null, a wrong type fails.

#include "json/Json.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace PelkAICatalogCoding {

QStringList requireStringList(const Json::Object &object, std::string_view key);
std::optional<QStringList> optionalStringList(const Json::Object &object, std::string_view key);

template <typename T>
std::optional<T> optionalRecord(const Json::Object &object, std::string_view key)
{
    if (const std::optional<Json::Value> value = object.get(key))
        return T::fromJson(*value);
    return std::nullopt;
}

// Order-sensitive combination of field hashes; an absent optional hashes
// differently from any present value.
class Hasher {
public:
    explicit Hasher(size_t seed) : m_seed(seed) {}
    template <typename T>
    Hasher &operator<<(const T &value)
    {
        using ::qHash;
        mix(qHash(value, size_t(0)));
        return *this;
    }
    template <typename T>
    Hasher &operator<<(const std::optional<T> &value)
    {
        mix(value.has_value() ? 1u : 2u);
        if (value)
            *this << *value;
        return *this;
    }
    size_t result() const { return m_seed; }

private:
    void mix(size_t h) { m_seed ^= h + 0x9e3779b97f4a7c15ull + (m_seed << 6) + (m_seed >> 2); }
    size_t m_seed;
};

} // namespace PelkAICatalogCoding
