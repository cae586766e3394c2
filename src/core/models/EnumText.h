/*
 * Gives the closed vocabularies their text conversion through a table search, a UTF-8 helper and
 * two macros. PELK_ENUM_COMMON declares the members inside a struct, and PELK_ENUM_RAW_IMPL
 * defines three of them from a name table in the source file; the two label methods must be
 * written for each type. The enum value doubles as the table index, so cases must start at 0, have
 * no gaps and follow the table's order.
 */
#pragma once
// Shared plumbing of the closed vocabularies: exact, case-sensitive lookup of
// a case name and conversion of the fixed UTF-8 label tables.

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>

namespace EnumText {

// N is deduced from the array itself, so the search bound follows the table when a name is added.
// The result is the position, which fromRaw casts straight to a Case; text that matches no name
// gives nullopt.
template <size_t N>
std::optional<int> indexOf(QStringView text, const char *const (&names)[N])
{
    // QLatin1String reads each byte as one character, so case names must stay ASCII to match.
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return int(i);
    return std::nullopt;
}

// Labels hold letters such as "ş" that take several bytes in UTF-8; read as Latin-1, each byte
// would become a character of its own.
inline QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace EnumText

// Declares the members every vocabulary shares. `Case` must be declared first.
#define PELK_ENUM_COMMON(Type)                                                   \
    constexpr Type(Case c = Case(0)) : value(c) {}                               \
    Case value;                                                                  \
    constexpr operator Case() const { return value; }                            \
    QString rawValue() const;                                                    \
    QString id() const { return rawValue(); }                                    \
    static std::optional<Type> fromRaw(QStringView text);                        \
    static QList<Type> allCases();                                               \
    QString labelEN() const;                                                     \
    QString labelTR() const;                                                     \
    friend size_t qHash(Type t, size_t seed = 0) { return ::qHash(int(t.value), seed); }

// Defines rawValue, fromRaw and allCases over a table of case names.
#define PELK_ENUM_RAW_IMPL(Type, names)                                          \
    QString Type::rawValue() const { return QLatin1String(names[int(value)]); } \
    std::optional<Type> Type::fromRaw(QStringView text)                          \
    {                                                                            \
        if (auto i = EnumText::indexOf(text, names))                             \
            return Type(Case(*i));                                               \
        return std::nullopt;                                                     \
    }                                                                            \
    QList<Type> Type::allCases()                                                 \
    {                                                                            \
        QList<Type> out;                                                         \
        for (int i = 0; i < int(std::size(names)); ++i)                          \
            out.append(Type(Case(i)));                                           \
        return out;                                                              \
    }
