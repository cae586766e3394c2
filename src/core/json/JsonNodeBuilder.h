#pragma once
// A Sink that assembles a Json::Node tree.

#include "json/Json.h"
#include "json/JsonSink.h"

#include <string>
#include <vector>

namespace Json {

class NodeBuilder final : public Sink {
public:
    void null() override;
    void boolean(bool value) override;
    void integer(qint64 value) override;
    void unsignedInteger(quint64 value) override;
    void number(double value) override;
    void string(std::string_view utf8) override;
    void string(QStringView text) override;
    void date(const QDateTime &instant) override;
    void uuid(const QUuid &uuid) override;
    void raw(std::string_view json) override;

protected:
    void doBeginObject() override;
    void doEndObject() override;
    void doBeginArray() override;
    void doEndArray() override;
    void doKey(std::string_view key) override;

public:
    // The finished tree (null until a complete value was emitted).
    Node take() { return std::move(m_result); }

private:
    void add(Node value);
    std::vector<Node> m_stack;
    std::vector<std::string> m_keys;
    std::string m_pendingKey;
    Node m_result;
};

// The Node form of anything that can write itself into a Sink.
template <typename T>
Node toNode(const T &record)
{
    NodeBuilder builder;
    record.writeJson(builder);
    return builder.take();
}

} // namespace Json
