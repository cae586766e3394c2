/*
 * Turns a stream of Sink calls into a Node tree. Open containers wait on a stack, with the key
 * each will take in its parent on a parallel one, and closing a container moves it into the one
 * below. Begin and end calls must balance, since the end steps pop without checking.
 */
#include "JsonNodeBuilder.h"

#include <cmath>

namespace Json {

void NodeBuilder::add(Node value)
{
    // With no container open the value is the root; a second root would replace the first.
    if (m_stack.empty()) {
        m_result = std::move(value);
        return;
    }
    Node &top = m_stack.back();
    if (top.type() == Node::Type::Object)
        top.set(std::move(m_pendingKey), std::move(value));
    else
        top.push(std::move(value));
    m_pendingKey.clear();
}

void NodeBuilder::doBeginObject()
{
    m_stack.push_back(Node::object());
    // Set aside because the children reuse m_pendingKey: in {"a":{"b":1}}, "a" waits here until
    // the inner object closes.
    m_keys.push_back(std::move(m_pendingKey));
    m_pendingKey.clear();
}

void NodeBuilder::doBeginArray()
{
    m_stack.push_back(Node::array());
    m_keys.push_back(std::move(m_pendingKey));
    m_pendingKey.clear();
}

void NodeBuilder::doEndObject()
{
    Node done = std::move(m_stack.back());
    m_stack.pop_back();
    m_pendingKey = std::move(m_keys.back());
    m_keys.pop_back();
    add(std::move(done));
}

void NodeBuilder::doEndArray()
{
    // The finished Node carries its own type, so both kinds close alike.
    doEndObject();
}

void NodeBuilder::doKey(std::string_view key)
{
    m_pendingKey.assign(key);
}

void NodeBuilder::null() { add(Node()); }
void NodeBuilder::raw(std::string_view json) { add(Node::raw(std::string(json))); }
void NodeBuilder::boolean(bool value) { add(Node(value)); }
void NodeBuilder::unsignedInteger(quint64 value) { add(Node::unsignedInteger(value)); }
void NodeBuilder::integer(qint64 value) { add(Node(static_cast<long long>(value))); }

void NodeBuilder::number(double value)
{
    if (!std::isfinite(value))
        throw EncodeError("Unable to encode a non-finite number.");
    add(Node(value));
}

void NodeBuilder::string(std::string_view utf8) { add(Node(std::string(utf8))); }
void NodeBuilder::string(QStringView text) { add(Node(text.toString())); }
void NodeBuilder::date(const QDateTime &instant) { add(Node(instant)); }
void NodeBuilder::uuid(const QUuid &uuid) { add(Node(uuid)); }

} // namespace Json
