/*
 * Reads lists of strings out of catalogue JSON; both entry points share one reader and differ in
 * how the key is looked up.
 */
#include "PelkAICatalogCoding.h"

namespace PelkAICatalogCoding {

namespace {

QStringList readList(const Json::Value &value)
{
    const Json::Array array = value.toArray();
    QStringList list;
    list.reserve(qsizetype(array.size()));
    for (const Json::Value element : array)
        list.append(element.toString());
    return list;
}

} // namespace

QStringList requireStringList(const Json::Object &object, std::string_view key)
{
    return readList(object.require(key));
}

std::optional<QStringList> optionalStringList(const Json::Object &object, std::string_view key)
{
    // An empty array gives a present, empty list, which stays distinct from an absent one.
    if (const std::optional<Json::Value> value = object.get(key))
        return readList(*value);
    return std::nullopt;
}

} // namespace PelkAICatalogCoding
