#pragma once
// One way to write a record's JSON form, many destinations: a record emits
// its members once through a Sink, and the sink either builds a Json::Node
// tree (NodeBuilder, for callers that compose documents) or streams text
// straight into a buffer (StreamWriter, for the hot store path).
//
// Records emit object members in ascending byte order of their keys, the
// order the stores write; StreamWriter relies on it when asked to sort.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <string_view>
#include <vector>

namespace Json {

class Node;
class UnknownMembers;

class Sink {
public:
    virtual ~Sink() = default;

    void beginObject()
    {
        ++m_depth;
        doBeginObject();
    }
    // An object that also carries members this version does not know: they
    // are written among the keys that follow, each where its key sorts.
    void beginObject(const UnknownMembers &unknown);
    void endObject()
    {
        if (!m_pending.empty() && m_pending.back().depth == m_depth)
            flushUnknown({}, true);
        --m_depth;
        doEndObject();
    }
    void beginArray()
    {
        ++m_depth;
        doBeginArray();
    }
    void endArray()
    {
        --m_depth;
        doEndArray();
    }
    // The key of the next value inside an object. Must stay alive until the
    // enclosing object ends (string literals in practice).
    void key(std::string_view key)
    {
        if (!m_pending.empty() && m_pending.back().depth == m_depth)
            flushUnknown(key, false);
        doKey(key);
    }
    // Any JSON value held as a tree; object members in key order.
    void value(const Node &node);

    virtual void null() = 0;
    virtual void boolean(bool value) = 0;
    virtual void integer(qint64 value) = 0;
    virtual void unsignedInteger(quint64 value) = 0;
    // Throws EncodeError for a value that is not finite.
    virtual void number(double value) = 0;
    virtual void string(std::string_view utf8) = 0;
    virtual void string(QStringView text) = 0;
    virtual void date(const QDateTime &instant) = 0;   // "yyyy-MM-ddTHH:mm:ssZ"
    virtual void uuid(const QUuid &uuid) = 0;          // upper-case canonical text
    virtual void raw(std::string_view json) = 0; // a Node::raw's text, as it is

    // Member helpers: key followed by value.
    void member(std::string_view k, bool v) { key(k); boolean(v); }
    void member(std::string_view k, int v) { key(k); integer(v); }
    void member(std::string_view k, qint64 v) { key(k); integer(v); }
    void member(std::string_view k, double v) { key(k); number(v); }
    void member(std::string_view k, const char *utf8) { key(k); string(std::string_view(utf8)); }
    void member(std::string_view k, const QString &v) { key(k); string(QStringView(v)); }
    void member(std::string_view k, QStringView v) { key(k); string(v); }
    void member(std::string_view k, const QDateTime &v) { key(k); date(v); }
    void member(std::string_view k, const QUuid &v) { key(k); uuid(v); }
    void member(std::string_view k, const QStringList &list)
    {
        key(k);
        beginArray();
        for (const QString &s : list)
            string(QStringView(s));
        endArray();
    }
    void member(std::string_view k, const QList<QUuid> &list)
    {
        key(k);
        beginArray();
        for (const QUuid &u : list)
            uuid(u);
        endArray();
    }
    // Absent optionals are left out, never written as null.
    template <typename T>
    void optionalMember(std::string_view k, const std::optional<T> &v)
    {
        if (v)
            member(k, *v);
    }

protected:
    virtual void doBeginObject() = 0;
    virtual void doEndObject() = 0;
    virtual void doBeginArray() = 0;
    virtual void doEndArray() = 0;
    virtual void doKey(std::string_view key) = 0;

private:
    // Writes the pending unknown members that sort before `next` (all of
    // them when `all`).
    void flushUnknown(std::string_view next, bool all);

    struct Pending {
        int depth;
        const UnknownMembers *members;
        size_t next;
    };
    int m_depth = 0;
    std::vector<Pending> m_pending;
};

} // namespace Json
