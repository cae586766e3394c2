#pragma once
// Texts that come from outside (settings, the environment, peers, replies)
// where blank means "not given". One reading for every service, so that a
// value of spaces never wins over a real one anywhere.

#include <QString>

#include <initializer_list>
#include <optional>

namespace PelkTrimmedText {

// The text trimmed, or nothing when that leaves it empty.
inline std::optional<QString> nonBlank(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

inline std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    return text ? nonBlank(*text) : std::nullopt;
}

// The first candidate that is not blank, trimmed (an override, then the
// environment, then the stored setting, say).
inline std::optional<QString> firstNonBlank(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString> &candidate : candidates) {
        if (auto text = nonBlank(candidate))
            return text;
    }
    return std::nullopt;
}

} // namespace PelkTrimmedText
