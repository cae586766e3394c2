/*
 * Builds and searches one language's translations. The constructor files each usable template in a
 * single bucket, named after the start of its first literal or, failing that, the end of its last.
 * lookup() tries the exact table, then the prefix buckets, then the suffix buckets. tryBuckets()
 * cuts the same lengths from the English text that bucketName() uses for the names, so the two
 * must change together.
 */
#include "localization/LoadedLanguageCatalog.h"

#include "localization/GraphemeText.h"

#include <algorithm>

namespace {

// The bucket name of a literal: its first (or last) three characters, or the
// whole literal when it has exactly two; nothing when it is shorter.
std::optional<QString> bucketName(const QString &literal, bool fromStart)
{
    if (!GraphemeText::hasAtLeast(literal, 2))
        return std::nullopt;
    const auto take = [&](int n) {
        return fromStart ? GraphemeText::prefixLength(literal, n) : GraphemeText::suffixLength(literal, n);
    };
    const qsizetype three = take(3);
    // take(2) cannot fail here, since the literal has at least two characters.
    const qsizetype length = three >= 0 ? three : take(2);
    return fromStart ? literal.left(length) : literal.right(length);
}

std::optional<QString> tryBuckets(const QHash<QString, QList<CompiledTemplate>> &buckets, const QString &english,
                                  bool fromStart)
{
    // "Deleted " is filed under "Del" and found in the first round; a literal of just "On" is
    // filed under "On" and found in the second.
    for (int n : {3, 2}) {
        const qsizetype length =
            fromStart ? GraphemeText::prefixLength(english, n) : GraphemeText::suffixLength(english, n);
        if (length < 0)
            continue;
        const auto it = buckets.constFind(fromStart ? english.left(length) : english.right(length));
        if (it == buckets.cend())
            continue;
        // The first template that fits wins, so the bucket's order decides between several.
        for (const CompiledTemplate &t : *it)
            if (auto translated = t.apply(english))
                return translated;
    }
    return std::nullopt;
}

} // namespace

LoadedLanguageCatalog::LoadedLanguageCatalog(QHash<QString, QString> strings, const QMap<QString, QString> &templates)
    : m_strings(std::move(strings))
{
    // QMap iterates in key order and the sort below is stable, so templates of equal weight keep
    // the order of their English texts.
    for (auto it = templates.cbegin(); it != templates.cend(); ++it) {
        std::optional<CompiledTemplate> t = CompiledTemplate::compile(it.key(), it.value());
        if (!t)
            continue;
        if (auto name = bucketName(t->sourceLiterals.first(), true))
            m_byPrefix[*name].append(std::move(*t));
        else if (auto tail = bucketName(t->sourceLiterals.last(), false))
            m_bySuffix[*tail].append(std::move(*t));
        // Otherwise it has no indexable text and could never be reached.
    }
    for (auto *buckets : {&m_byPrefix, &m_bySuffix})
        for (QList<CompiledTemplate> &bucket : *buckets)
            std::stable_sort(bucket.begin(), bucket.end(), [](const CompiledTemplate &a, const CompiledTemplate &b) {
                // Heaviest first: a template with more fixed text is tried before a looser one
                // that would also fit.
                return a.literalWeight > b.literalWeight;
            });
}

std::shared_ptr<const LoadedLanguageCatalog> LoadedLanguageCatalog::empty()
{
    static const auto shared = std::make_shared<const LoadedLanguageCatalog>();
    return shared;
}

std::optional<QString> LoadedLanguageCatalog::exactLookup(const QHash<QString, QString> &table, const QString *key,
                                                          const QString &english)
{
    if (key) {
        const auto it = table.constFind(*key);
        // An empty translation counts as missing, so the search falls through to the English text.
        if (it != table.cend() && !it->isEmpty())
            return *it;
    }
    const auto it = table.constFind(english);
    if (it != table.cend() && !it->isEmpty())
        return *it;
    return std::nullopt;
}

std::optional<QString> LoadedLanguageCatalog::lookup(const QString *key, const QString &english) const
{
    if (auto exact = exactLookup(m_strings, key, english))
        return exact;
    // A template has two characters of fixed text or more, and each placeholder needs a value, so
    // shorter texts cannot fit one.
    if (!GraphemeText::hasAtLeast(english, 3))
        return std::nullopt;
    if (!m_byPrefix.isEmpty())
        if (auto translated = tryBuckets(m_byPrefix, english, true))
            return translated;
    if (!m_bySuffix.isEmpty())
        if (auto translated = tryBuckets(m_bySuffix, english, false))
            return translated;
    return std::nullopt;
}
