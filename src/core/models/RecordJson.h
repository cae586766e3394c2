#pragma once
// Decoding helpers shared by the task-side records.

#include "json/Json.h"
#include "models/RecordContext.h"

#include <QList>
#include <QUuid>

namespace RecordJson {

// The identifier under `key`, or a fresh one when the key is missing or null.
inline QUuid idOrNew(const Json::Object &o, std::string_view key, const RecordContext &context)
{
    if (auto v = o.get(key))
        return v->toUuid();
    return context.newId();
}

// Every element decoded with `decode`; a failing element fails the list.
template <typename T, typename F>
QList<T> list(const Json::Object &o, std::string_view key, F &&decode)
{
    QList<T> out;
    if (auto v = o.get(key)) {
        const Json::Array a = v->toArray();
        out.reserve(qsizetype(a.size()));
        for (Json::Value e : a)
            out.append(decode(e));
    }
    return out;
}

inline QList<QUuid> uuidList(const Json::Object &o, std::string_view key)
{
    return list<QUuid>(o, key, [](const Json::Value &e) { return e.toUuid(); });
}

} // namespace RecordJson
