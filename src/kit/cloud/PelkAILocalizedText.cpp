/*
 * Chooses one language variant of a bilingual text or list, and moves both kinds between JSON and
 * memory. The two types share one selection template, so a string and a string list fall back by
 * the same rule. Decoding and encoding use the same two keys, so a record written here has the
 * shape the reader requires.
 */
#include "PelkAILocalizedText.h"
#include "PelkAILocalizedList.h"

#include "PelkAICatalogCoding.h"

namespace {

// Turkish first for Turkish, English first for every other language; the
// other variant only when the preferred one is empty.
template <typename T>
const T &pick(PelkLanguage language, const T &tr, const T &en)
{
    // Only emptiness triggers the fallback: a Turkish text made of spaces still goes to a Turkish
    // reader, and when both variants are empty the result is empty.
    const T &preferred = language == PelkLanguage::tr ? tr : en;
    const T &other = language == PelkLanguage::tr ? en : tr;
    return preferred.isEmpty() ? other : preferred;
}

} // namespace

QString PelkAILocalizedText::resolved(PelkLanguage language) const
{
    return pick(language, tr, en);
}

PelkAILocalizedText PelkAILocalizedText::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    return {o.requireString("tr"), o.requireString("en")};
}

Json::Node PelkAILocalizedText::toJson() const
{
    Json::Node node = Json::Node::object(2);
    node.set("tr", tr);
    node.set("en", en);
    return node;
}

size_t qHash(const PelkAILocalizedText &text, size_t seed)
{
    return (PelkAICatalogCoding::Hasher(seed) << text.tr << text.en).result();
}

QStringList PelkAILocalizedList::resolved(PelkLanguage language) const
{
    return pick(language, tr, en);
}

PelkAILocalizedList PelkAILocalizedList::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    return {PelkAICatalogCoding::requireStringList(o, "tr"), PelkAICatalogCoding::requireStringList(o, "en")};
}

Json::Node PelkAILocalizedList::toJson() const
{
    Json::Node node = Json::Node::object(2);
    node.set("tr", tr);
    node.set("en", en);
    return node;
}

size_t qHash(const PelkAILocalizedList &list, size_t seed)
{
    return (PelkAICatalogCoding::Hasher(seed) << list.tr << list.en).result();
}
