/*
 * Merges an object's unknown members into the known keys as they are emitted, and replays a Node
 * tree as Sink calls. Each object with unknown members has an entry holding its depth and a
 * cursor, which key() advances and endObject() drains and removes. The entry only points at the
 * members, so they must outlive the object.
 */
#include "JsonSink.h"

#include "json/Json.h"

#include <algorithm>

namespace Json {

void Sink::beginObject(const UnknownMembers &unknown)
{
    // Must come first: it raises m_depth to the new object's level, which key() and endObject()
    // compare with the entry.
    beginObject();
    if (!unknown.empty())
        m_pending.push_back({m_depth, &unknown, 0});
}

void Sink::flushUnknown(std::string_view next, bool all)
{
    // Index, not reference: writing a member may grow m_pending.
    const size_t slot = m_pending.size() - 1;
    const std::vector<UnknownMembers::Member> &members = m_pending[slot].members->members();
    while (m_pending[slot].next < members.size()) {
        const UnknownMembers::Member &m = members[m_pending[slot].next];
        // With "b" and "d" unknown, key "c" writes "b" and stops; "d" waits for a later key or the
        // end.
        if (!all && !(m.first < next))
            break;
        ++m_pending[slot].next;
        // Calling key() here would match this same entry and flush again.
        doKey(m.first);
        value(m.second);
    }
    if (all)
        m_pending.pop_back();
}

void Sink::value(const Node &node)
{
    switch (node.type()) {
    case Node::Type::Null:
        null();
        return;
    case Node::Type::Bool:
        boolean(node.boolValue());
        return;
    case Node::Type::Integer:
        integer(node.intValue());
        return;
    case Node::Type::Unsigned:
        unsignedInteger(node.unsignedValue());
        return;
    case Node::Type::Double:
        number(node.doubleValue());
        return;
    case Node::Type::String:
        string(std::string_view(node.stringValue()));
        return;
    case Node::Type::Raw:
        raw(node.rawText());
        return;
    case Node::Type::Array:
        beginArray();
        for (const Node &e : node.elements())
            value(e);
        endArray();
        return;
    case Node::Type::Object: {
        std::vector<const std::pair<std::string, Node> *> order;
        order.reserve(node.members().size());
        for (const auto &m : node.members())
            order.push_back(&m);
        // Sorts pointers, leaving the node untouched and its members uncopied.
        std::sort(order.begin(), order.end(), [](auto *a, auto *b) { return a->first < b->first; });
        beginObject();
        for (const auto *m : order) {
            key(m->first);
            value(m->second);
        }
        endObject();
        return;
    }
    }
}

} // namespace Json
