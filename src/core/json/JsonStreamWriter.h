#pragma once
// A Sink that writes JSON text straight into a buffer, without building a
// tree: the store's encoder for whole workspaces. Output is byte-identical to
// Json::write of the same values with the same options.
//
// With sortKeys set the caller must emit each object's keys in ascending
// byte order (records do). Debug builds throw std::logic_error on a key out of
// order; the record tests compare this writer's output with Json::write's,
// which sorts, so release builds skip the check on the hot path.

#include "json/Json.h"
#include "json/JsonSink.h"

#include <functional>
#include <string>
#include <vector>

namespace Json {

class StreamWriter final : public Sink {
public:
    explicit StreamWriter(std::string &out, WriteOptions options = prettySorted());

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

    // A value the caller writes itself, already encoded as this writer would
    // at this place: the separator and line break before it are written and
    // the returned offset of the output is where its text belongs.
    size_t gap();

    // For a caller that hands the output on in pieces (and never uses gap()):
    // `drain` is also called from within a long string once the output holds
    // `threshold` bytes or more, so that one huge text never makes the
    // output as large as itself. It takes the output and leaves it empty.
    void setDrain(size_t threshold, std::function<void()> drain);

protected:
    void doBeginObject() override;
    void doEndObject() override;
    void doBeginArray() override;
    void doEndArray() override;
    void doKey(std::string_view key) override;

private:
    struct Frame {
        bool isObject;
        int count;
        std::string_view lastKey;
    };
    void beforeValue();
    void open(char bracket, bool isObject);
    void close(char bracket);
    void newline(size_t level);

    std::string &m_out;
    WriteOptions m_options;
    std::function<void()> m_drain;
    std::function<void()> m_spill;
    std::vector<Frame> m_frames;
    bool m_afterKey = false;
};

} // namespace Json
