#pragma once
// A 128-bit digest of contents that arrive piece by piece (XXH3-128). One
// pass serves everything the workspace store asks of the bytes it writes or
// reads: the stored-form label and the check that a file still holds what
// this process last wrote. Equal digests stand for equal bytes: 128 bits
// leave no chance of taking another writer's file for one's own.

#include <QtGlobal>

#include <array>
#include <memory>
#include <span>
#include <string_view>

class ContentDigest {
public:
    using Value = std::array<quint64, 2>;

    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest &) = delete;
    ContentDigest &operator=(const ContentDigest &) = delete;

    void add(std::string_view piece);
    Value value() const;
    // How many bytes went in.
    qint64 size() const { return m_size; }

    static Value of(std::span<const std::string_view> pieces);

    // Bytes hashed by this thread since it started, for benchmarks.
    static qint64 bytesHashedOnThisThread();

private:
    struct State;
    std::unique_ptr<State> m_state;
    qint64 m_size = 0;
};
