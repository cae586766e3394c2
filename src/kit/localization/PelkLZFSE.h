#pragma once
// Decoder for LZFSE streams: raw ("bvx-"), LZVN ("bvxn") and LZFSE ("bvx1",
// "bvx2") blocks, any number of them, closed by the end marker ("bvx$").
//
// The input is treated as hostile: every read and write is bounds-checked,
// the output never grows past the caller's limit, and a truncated or corrupt
// stream ends in an error, never in a crash or a read outside the input.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace PelkLZFSE {

enum class Error {
    none,
    truncated,      // the stream ends inside a block or before the end marker
    corrupt,        // a header, table or payload that cannot be valid
    outputTooLarge, // the stream would expand past the caller's limit
};

// Large enough for any language catalogue; small enough that a hostile file
// cannot make a process allocate without bound.
inline constexpr qsizetype defaultOutputLimit = 64 * 1024 * 1024;

struct Result {
    QByteArray data;
    Error error = Error::none;
    bool ok() const { return error == Error::none; }
};

Result decompress(QByteArrayView input, qsizetype outputLimit = defaultOutputLimit);

QString errorText(Error error);

// The fields of a compressed block header once decoded, shared by both header
// versions. Exposed so that tests can build streams of either version.
struct BlockHeader {
    uint32_t rawBytes = 0;
    uint32_t literalCount = 0;
    uint32_t matchCount = 0;
    uint32_t literalPayloadBytes = 0;
    uint32_t lmdPayloadBytes = 0;
    int32_t literalBits = 0;
    std::array<uint16_t, 4> literalStates{};
    int32_t lmdBits = 0;
    uint16_t lState = 0;
    uint16_t mState = 0;
    uint16_t dState = 0;
    std::array<uint16_t, 20> lFreq{};
    std::array<uint16_t, 20> mFreq{};
    std::array<uint16_t, 64> dFreq{};
    std::array<uint16_t, 256> literalFreq{};
    uint32_t headerBytes = 0; // how many input bytes the header itself took
};

// Reads the header of a "bvx1" or "bvx2" block at the start of `block`.
std::optional<BlockHeader> readBlockHeader(QByteArrayView block);

// Size of a "bvx1" header on the wire.
inline constexpr uint32_t version1HeaderBytes = 772;

} // namespace PelkLZFSE
