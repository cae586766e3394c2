/*
 * Splits an English template into the fixed texts around its numbered placeholders, matches a
 * finished English text against those pieces and puts the captured values into the translation.
 * compile() does the splitting, and apply() relies on its result: at least two literals, so
 * first() and last() exist. apply() collects one value per placeholder and hands them to fill(),
 * which needs no compiled template itself.
 */
#include "localization/CompiledTemplate.h"

#include "localization/GraphemeText.h"

namespace {

QString placeholder(int n)
{
    return u'{' + QString::number(n) + u'}';
}

} // namespace

std::optional<CompiledTemplate> CompiledTemplate::compile(const QString &source, const QString &target)
{
    CompiledTemplate t;
    qsizetype from = 0;
    int n = 0;
    for (;;) {
        const QString marker = placeholder(n);
        // The search goes on behind the last marker, so a second {0} stays literal text. "Deleted
        // {0} of {1} files" gives "Deleted ", " of " and " files", with n ending at 2.
        const qsizetype at = source.indexOf(marker, from);
        if (at < 0)
            break;
        t.sourceLiterals.append(source.mid(from, at - from));
        from = at + marker.size();
        ++n;
    }
    if (n == 0)
        return std::nullopt;
    t.sourceLiterals.append(source.mid(from));
    t.placeholderCount = n;
    t.targetTemplate = target;
    for (const QString &literal : std::as_const(t.sourceLiterals))
        t.literalWeight += GraphemeText::count(literal);
    if (t.literalWeight < 2)
        return std::nullopt;
    return t;
}

std::optional<QString> CompiledTemplate::apply(const QString &english) const
{
    if (!GraphemeText::hasAtLeast(english, literalWeight))
        return std::nullopt;
    const QString &first = sourceLiterals.first();
    const QString &last = sourceLiterals.last();
    if (!first.isEmpty() && !english.startsWith(first))
        return std::nullopt;
    if (!last.isEmpty() && !english.endsWith(last))
        return std::nullopt;
    const qsizetype regionStart = first.size();
    const qsizetype regionEnd = english.size() - last.size();
    // The start and end tests may match overlapping units, and sliced() must not get a negative
    // length.
    if (regionEnd < regionStart)
        return std::nullopt;
    const QStringView region = QStringView(english).sliced(regionStart, regionEnd - regionStart);

    QStringList values;
    values.reserve(placeholderCount);
    qsizetype pos = 0;
    // Each value ends at the first occurrence of the literal after it; no backtracking.
    for (int i = 1; i < placeholderCount; ++i) {
        const QString &middle = sourceLiterals.at(i);
        // Adjacent placeholders, as in "{0}{1}", leave no text to split at.
        if (middle.isEmpty())
            return std::nullopt;
        const qsizetype at = region.indexOf(middle, pos);
        // at == pos would make the value empty. In "Deleted 3 of 12 files" the region is "3 of
        // 12": at is 1, pos becomes 5 and "12" is left for the last value.
        if (at < 0 || at == pos)
            return std::nullopt;
        values.append(region.sliced(pos, at - pos).toString());
        pos = at + middle.size();
    }
    if (pos >= region.size())
        return std::nullopt;
    values.append(region.sliced(pos).toString());
    return fill(targetTemplate, values);
}

QString CompiledTemplate::fill(const QString &target, const QStringList &values)
{
    QString out;
    out.reserve(target.size() + 16);
    qsizetype i = 0;
    while (i < target.size()) {
        const QChar c = target.at(i);
        if (c == u'{') {
            qsizetype j = i + 1;
            while (j < target.size() && target.at(j).isDigit() && target.at(j).unicode() < 0x80)
                ++j;
            if (j > i + 1 && j < target.size() && target.at(j) == u'}') {
                const QStringView digits = QStringView(target).sliced(i + 1, j - i - 1);
                bool ok = false;
                // A number too large for int clears ok, and the braces are then copied as plain
                // text, as is {5} when there are two values.
                const int n = digits.toInt(&ok);
                // Only the canonical spelling is a placeholder: {1}, not {01}.
                if (ok && n < values.size() && digits == QString::number(n)) {
                    out += values.at(n);
                    i = j + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}
