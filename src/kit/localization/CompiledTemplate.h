#pragma once
// One catalogue template: an English text with numbered placeholders ("Deleted
// {0} of {1} files") and its translation, compiled for matching.

#include <QString>
#include <QStringList>

#include <optional>

struct CompiledTemplate {
    // placeholderCount + 1 pieces: before {0}, between consecutive
    // placeholders, after the last. Any may be empty.
    QStringList sourceLiterals;
    int placeholderCount = 0;
    QString targetTemplate;
    // Total length of the literals in characters; at least 2.
    int literalWeight = 0;

    // Placeholders are found in increasing order only ({0}, then {1} after
    // it, …). Nothing when there is no {0} or the literals weigh under 2.
    static std::optional<CompiledTemplate> compile(const QString &source, const QString &target);

    // The translation of an English text that fits the template, with the
    // texts that stood for the placeholders filled in.
    std::optional<QString> apply(const QString &english) const;

    // Fills placeholder i of `target` with values[i]. One pass over the
    // target, so a value that itself contains "{1}" is left as it is.
    static QString fill(const QString &target, const QStringList &values);
};
