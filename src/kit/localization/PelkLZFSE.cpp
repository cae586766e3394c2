/*
 * Unpacks a stream of blocks, each announced by a four-byte magic: stored bytes, LZVN opcodes, or
 * LZFSE with entropy-coded literals and matches. decompress() walks the blocks, makes room through
 * Output::extend() and hands each packed payload to its decoder. For LZFSE, parseBlockHeader()
 * unpacks the header, and LZFSEDecoder builds state tables from it and reads two payloads
 * backwards through BackwardBits. Decoders get the start of the whole output besides their own
 * position, because matches may reach into earlier blocks. The first error ends the run, and an
 * end block is needed for success.
 */
#include "PelkLZFSE.h"

#include <bit>
#include <cstring>
#include <vector>

namespace PelkLZFSE {

namespace {

// Puts the first character in the lowest byte, as load32() does, so magics compare equal on hosts
// of either byte order. The casts through uint8_t keep a signed char from spreading its sign bit.
constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t magicRaw = fourCC('b', 'v', 'x', '-');
constexpr uint32_t magicLZVN = fourCC('b', 'v', 'x', 'n');
constexpr uint32_t magicVersion1 = fourCC('b', 'v', 'x', '1');
constexpr uint32_t magicVersion2 = fourCC('b', 'v', 'x', '2');
constexpr uint32_t magicEnd = fourCC('b', 'v', 'x', '$');

// Per-block limits of the format; a header above them cannot be valid, and
// they bound the work a hostile header can ask for.
constexpr uint32_t maxMatchesPerBlock = 10000;
constexpr uint32_t maxLiteralsPerBlock = 4 * maxMatchesPerBlock;

// All four state counts must be powers of two: layOutStates() computes with their leading zeros,
// and the decoders mask states with the table size minus one.
constexpr int literalStates = 1024;
constexpr int lStates = 64;
constexpr int mStates = 64;
constexpr int dStates = 256;

constexpr uint8_t lExtraBits[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
// Symbols 0 to 15 are their own value; later ones add extra bits to a base. Symbol 18 has base 28
// and 5 bits, so it covers 28 to 59, and symbol 19 goes on from 60 to 315.
constexpr int32_t lBaseValue[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
constexpr uint8_t mExtraBits[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
// Each base follows the end of the range before it: symbol 18 covers 56 to 311, and symbol 19
// starts at 312 and reaches 2359 with its 11 bits.
constexpr int32_t mBaseValue[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 56, 312};

// Distances: four symbols per extra-bit count 0..15, each covering 2^bits values.
struct DistanceTables {
    uint8_t bits[64];
    int32_t base[64];
};
constexpr DistanceTables makeDistanceTables()
{
    DistanceTables t{};
    int32_t next = 0;
    for (int i = 0; i < 64; ++i) {
        t.bits[i] = uint8_t(i / 4);
        // The ranges join without gaps: symbols 0 to 3 are the distances 0 to 3, symbols 4 to 7
        // have one extra bit and start at 4, 6, 8 and 10, and symbol 8 starts at 12 with two.
        t.base[i] = next;
        next += int32_t(1) << t.bits[i];
    }
    return t;
}
constexpr DistanceTables distanceTables = makeDistanceTables();
static_assert(distanceTables.base[4] == 4 && distanceTables.base[63] == 229372);

// Loading byte by byte works at unaligned addresses and does not depend on the host's byte order.
inline uint32_t load32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t load16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
// Starts with the last byte so that p[0] ends up lowest. `count` may be 0 to 8; zero gives 0 and
// reads nothing.
inline uint64_t loadLittle(const uint8_t *p, int count)
{
    uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
// `width` must stay below 64, or the shift that builds the mask is undefined.
inline uint64_t field(uint64_t v, int offset, int width)
{
    return (v >> offset) & ((uint64_t(1) << width) - 1);
}

// ---------------------------------------------------------------------------
// Backward bit stream of the entropy-coded payloads: read from the end of the
// payload towards its start, most significant bits first.

class BackwardBits {
public:
    // Only borrows the payload, and holds no bits until start() has succeeded.
    BackwardBits(const uint8_t *begin, const uint8_t *end) : m_begin(begin), m_pos(end) {}

    // `initialBits` (-7…0) says how many bits of the last byte are padding.
    bool start(int initialBits)
    {
        // A version 1 header stores this as a full 32-bit number, so it can hold anything; the
        // version 2 field yields only -7 to 0.
        if (initialBits > 0 || initialBits < -7)
            return false;
        // Without padding, eight bytes would make m_count 64, and a shift by 64 is undefined.
        // Seven bytes give 56 bits; with -3, eight bytes give 61.
        const int bytes = initialBits == 0 ? 7 : 8;
        if (m_pos - m_begin < bytes)
            return false;
        m_pos -= bytes;
        m_accum = loadLittle(m_pos, bytes);
        m_count = initialBits + bytes * 8;
        // The padding bits must be zero. From here on m_accum holds nothing at or above bit
        // m_count, which pull() relies on because it does not mask what it returns.
        return (m_accum >> m_count) == 0;
    }

    // Tops the accumulator up with whole bytes. Taking fewer bytes than fit
    // near the start of the payload is harmless: pull() refuses to read bits
    // that are not there.
    void refill()
    {
        // Keeps m_count at 63 or less: with 40 bits held, (63 - 40) >> 3 asks for 2 bytes and
        // leaves 56.
        const int wanted = (63 - m_count) >> 3;
        const int available = int(std::min<ptrdiff_t>(wanted, m_pos - m_begin));
        if (available <= 0)
            return;
        m_pos -= available;
        // Bits already held are older and must be read first, so they move up and the new bytes go
        // in below them.
        m_accum = (m_accum << (available * 8)) | loadLittle(m_pos, available);
        m_count += available * 8;
    }

    // Takes the highest bits held and clears them from the accumulator. Zero bits are a valid
    // request and give 0; on failure nothing changes.
    bool pull(int bits, uint32_t &out)
    {
        if (bits > m_count)
            return false;
        m_count -= bits;
        out = uint32_t(m_accum >> m_count);
        m_accum &= (uint64_t(1) << m_count) - 1;
        return true;
    }

private:
    const uint8_t *m_begin;
    const uint8_t *m_pos;
    uint64_t m_accum = 0;
    int m_count = 0;
};

// ---------------------------------------------------------------------------
// Entropy decoding tables. States are laid out symbol by symbol; a symbol of
// frequency f owns f consecutive states.

struct SymbolEntry {
    uint8_t bits = 0;
    uint8_t symbol = 0;
    // The next state is delta plus the `bits` bits read from the stream.
    uint16_t delta = 0;
};

struct ValueEntry {
    // State bits and extra value bits are fetched in one read of totalBits; the lower valueBits of
    // it belong to the value, the rest to the next state.
    uint8_t totalBits = 0;
    uint8_t valueBits = 0;
    uint16_t delta = 0;
    int32_t base = 0;
};

// Calls `place` once per state, in state order, with the symbol, the number of bits to read and
// the delta. The states of one symbol together lead to every next state once: with 64 states and f
// = 3, k is 5 and j0 is 1, so the first state reads 5 bits into 32…63 and the other two read 4
// bits into 0…15 and 16…31.
template <typename Place>
bool layOutStates(int states, const uint16_t *freq, int symbols, Place place)
{
    const int statesZeros = std::countl_zero(uint32_t(states));
    int sum = 0;
    for (int s = 0; s < symbols; ++s) {
        const int f = freq[s];
        if (f == 0)
            continue;
        sum += f;
        // Stops before `place` could write past the table. A sum below `states` is accepted and
        // leaves the remaining entries at zero, which lets an unused table have no frequencies at
        // all.
        if (sum > states)
            return false;
        // Chosen so that f << k lies from `states` up to, but not including, twice that. For a
        // power of two j0 equals f, so the k - 1 branch is not taken and k = 0 cannot turn
        // negative.
        const int k = std::countl_zero(uint32_t(f)) - statesZeros;
        const int j0 = ((2 * states) >> k) - f;
        for (int j = 0; j < f; ++j) {
            if (j < j0)
                place(s, k, ((f + j) << k) - states);
            else
                place(s, k - 1, (j - j0) << (k - 1));
        }
    }
    return true;
}

bool buildSymbolTable(int states, const uint16_t *freq, int symbols, std::vector<SymbolEntry> &table)
{
    // Resets every entry, since the vector is reused and a short frequency table would otherwise
    // leave states of the previous block in place.
    table.assign(size_t(states), SymbolEntry{});
    size_t at = 0;
    return layOutStates(states, freq, symbols, [&](int symbol, int bits, int delta) {
        table[at++] = SymbolEntry{uint8_t(bits), uint8_t(symbol), uint16_t(delta)};
    });
}

bool buildValueTable(int states, const uint16_t *freq, int symbols, const uint8_t *extraBits, const int32_t *base,
                     std::vector<ValueEntry> &table)
{
    table.assign(size_t(states), ValueEntry{});
    size_t at = 0;
    return layOutStates(states, freq, symbols, [&](int symbol, int bits, int delta) {
        // `bits` keeps the state's share and the extra bits are added on top, so nextValue() needs
        // a single pull().
        table[at++] = ValueEntry{uint8_t(bits + extraBits[symbol]), extraBits[symbol], uint16_t(delta), base[symbol]};
    });
}

// The symbol belongs to the state being left, not the one entered, so the starting state from the
// header already yields the first symbol. On failure state and symbol stay as they were.
inline bool nextSymbol(const std::vector<SymbolEntry> &table, uint16_t &state, BackwardBits &in, uint8_t &symbol)
{
    // Tables have a power-of-two size; the mask keeps even a table built
    // from hostile frequencies inside its bounds.
    const SymbolEntry e = table[state & (table.size() - 1)];
    uint32_t bits;
    if (!in.pull(e.bits, bits))
        return false;
    state = uint16_t(e.delta + bits);
    symbol = e.symbol;
    return true;
}

inline bool nextValue(const std::vector<ValueEntry> &table, uint16_t &state, BackwardBits &in, uint32_t &value)
{
    const ValueEntry e = table[state & (table.size() - 1)];
    uint32_t bits;
    if (!in.pull(e.totalBits, bits))
        return false;
    // With valueBits 5, base 24, delta 0 and nine bits worth 197, the upper part 197 >> 5 = 6
    // becomes the state, and the lower part 5 makes the value 29.
    state = uint16_t(e.delta + (bits >> e.valueBits));
    value = uint32_t(e.base) + (bits & ((uint32_t(1) << e.valueBits) - 1));
    return true;
}

// ---------------------------------------------------------------------------
// Block headers

// Frequencies in a "bvx2" header are a packed bit stream of variable-length
// codes: 2, 3 or 5 bits for 0…7, 8 bits for 8…23 and 14 bits for 24…1047.
constexpr int8_t freqCodeBits[32] = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14,
                                     2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
// Both tables are indexed by the next five bits, so a shorter code is repeated for each setting of
// the bits above it: the two-bit code 10 appears at 2, 6, 10 and so on. The -1 entries mark the 8
// and 14 bit codes, whose value is computed instead.
constexpr int8_t freqCodeValue[32] = {0, 2, 1, 4, 0, 3, 1, -1, 0, 2, 1, 5, 0, 3, 1, -1,
                                      0, 2, 1, 6, 0, 3, 1, -1, 0, 2, 1, 7, 0, 3, 1, -1};

bool readFrequencies(const uint8_t *src, const uint8_t *end, BlockHeader &h)
{
    // One continuous bit stream fills the tables in this order, with no alignment between them.
    uint16_t *tables[4] = {h.lFreq.data(), h.mFreq.data(), h.dFreq.data(), h.literalFreq.data()};
    const int sizes[4] = {20, 20, 64, 256};
    uint32_t accum = 0;
    int count = 0;
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < sizes[t]; ++i) {
            // Unlike BackwardBits, this stream runs forwards, lowest bits first. The loop leaves
            // at least 25 bits while input lasts, enough for the longest code of 14.
            while (src < end && count + 8 <= 32) {
                accum |= uint32_t(*src++) << count;
                count += 8;
            }
            const int code = int(accum & 31);
            const int bits = freqCodeBits[code];
            // Past the end of the input the accumulator shows zeros, which would pass for a valid
            // code; the count tells them from real bits.
            if (bits > count)
                return false;
            uint16_t value;
            // In both long codes the low four bits are the marker and the number follows: 0x57 has
            // marker 7 and 5 above it, so the frequency is 8 + 5 = 13.
            if (bits == 8)
                value = uint16_t(8 + ((accum >> 4) & 0xf));
            else if (bits == 14)
                value = uint16_t(24 + ((accum >> 4) & 0x3ff));
            else
                value = uint16_t(freqCodeValue[code]);
            tables[t][i] = value;
            accum >>= bits;
            count -= bits;
        }
    }
    // Whatever is left must be padding inside the last byte.
    return count < 8 && src == end;
}

// Only unpacks the fields. Counts and states are checked in decodeBlock(), and payload sizes
// against the input in decompress(). After an error `h` may be partly filled.
Error parseBlockHeader(const uint8_t *p, size_t available, BlockHeader &h)
{
    if (available < 4)
        return Error::truncated;
    const uint32_t magic = load32(p);
    if (magic == magicVersion1) {
        if (available < version1HeaderBytes)
            return Error::truncated;
        h.rawBytes = load32(p + 4);
        h.literalCount = load32(p + 12);
        h.matchCount = load32(p + 16);
        h.literalPayloadBytes = load32(p + 20);
        h.lmdPayloadBytes = load32(p + 24);
        h.literalBits = int32_t(load32(p + 28));
        for (int i = 0; i < 4; ++i)
            h.literalStates[size_t(i)] = load16(p + 32 + 2 * i);
        h.lmdBits = int32_t(load32(p + 40));
        h.lState = load16(p + 44);
        h.mState = load16(p + 46);
        h.dState = load16(p + 48);
        // The tables follow as plain 16-bit numbers: 20 + 20 + 64 + 256 of them take 720 bytes, so
        // reading ends at byte 770.
        const uint8_t *f = p + 50;
        for (auto *table : {&h.lFreq, &h.mFreq})
            for (auto &v : *table) { v = load16(f); f += 2; }
        for (auto &v : h.dFreq) { v = load16(f); f += 2; }
        for (auto &v : h.literalFreq) { v = load16(f); f += 2; }
        h.headerBytes = version1HeaderBytes;
        return Error::none;
    }
    if (magic != magicVersion2)
        return Error::corrupt;
    constexpr size_t fixedBytes = 32;
    if (available < fixedBytes)
        return Error::truncated;
    const uint64_t v0 = loadLittle(p + 8, 8);
    const uint64_t v1 = loadLittle(p + 16, 8);
    const uint64_t v2 = loadLittle(p + 24, 8);
    h.rawBytes = load32(p + 4);
    h.literalCount = uint32_t(field(v0, 0, 20));
    h.literalPayloadBytes = uint32_t(field(v0, 20, 20));
    h.matchCount = uint32_t(field(v0, 40, 20));
    // Three bits hold the value plus 7: a stored 4 means -3, and 7 means no padding.
    h.literalBits = int32_t(field(v0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i)
        h.literalStates[size_t(i)] = uint16_t(field(v1, 10 * i, 10));
    h.lmdPayloadBytes = uint32_t(field(v1, 40, 20));
    h.lmdBits = int32_t(field(v1, 60, 3)) - 7;
    // This size counts the 32 fixed bytes too, so what exceeds them is the packed frequency
    // stream.
    const uint64_t headerBytes = field(v2, 0, 32);
    h.lState = uint16_t(field(v2, 32, 10));
    h.mState = uint16_t(field(v2, 42, 10));
    h.dState = uint16_t(field(v2, 52, 10));
    // Must come before the call below, where a smaller size would put the end of the frequencies
    // before their start.
    if (headerBytes < fixedBytes)
        return Error::corrupt;
    if (headerBytes > available)
        return Error::truncated;
    h.headerBytes = uint32_t(headerBytes);
    if (headerBytes == fixedBytes) // no frequency tables: every frequency is zero
        return Error::none;
    return readFrequencies(p + fixedBytes, p + headerBytes, h) ? Error::none : Error::corrupt;
}

// ---------------------------------------------------------------------------
// Output buffer: the whole stream's output so far, since matches may reach
// back into earlier blocks.

struct Output {
    QByteArray bytes;
    // Counts the bytes really decoded. `bytes` is usually larger, being the room available, and is
    // cut to this size at the end of the stream.
    size_t size = 0;
    size_t limit = 0;

    // Makes room for a block of `count` bytes and returns where it starts.
    uint8_t *extend(uint32_t count, Error &error)
    {
        // `size` never exceeds `limit`, so the subtraction cannot wrap, whereas size + count might
        // on a 32-bit size_t.
        if (count > limit - size) {
            error = Error::outputTooLarge;
            return nullptr;
        }
        if (size_t(bytes.size()) < size + count) {
            // Doubles the room where the limit allows, so that many small blocks do not each cause
            // a copy. With 1000 bytes of room, 1100 needed and a limit of 1500, it grows to 1500.
            const size_t grown = std::max<size_t>(size + count, std::min<size_t>(limit, size_t(bytes.size()) * 2));
            // This may move the buffer, so pointers taken earlier are no longer valid. `size` is
            // left alone; the caller raises it once the block is complete.
            bytes.resize(qsizetype(grown));
        }
        return reinterpret_cast<uint8_t *>(bytes.data()) + size;
    }
    uint8_t *begin() { return reinterpret_cast<uint8_t *>(bytes.data()); }
};

// Copies `length` bytes from `distance` bytes back; the regions may overlap,
// which repeats the last `distance` bytes.
inline void copyMatch(uint8_t *dst, uint32_t distance, uint32_t length)
{
    const uint8_t *from = dst - distance;
    if (distance >= length) {
        std::memcpy(dst, from, length);
        return;
    }
    // Must go upwards one byte at a time, because it reads bytes it has just written: distance 2
    // and length 5 after "ab" append "ababa".
    for (uint32_t i = 0; i < length; ++i)
        dst[i] = from[i];
}

// ---------------------------------------------------------------------------
// LZVN blocks

enum class Op : uint8_t { smallDistance, mediumDistance, largeDistance, previousDistance,
                          smallMatch, largeMatch, smallLiteral, largeLiteral, nop, end, undefined };

// The order of the tests matters. From 0xe0 up the low bits are a length, and from 0xa0 to 0xbf
// they are part of one, so those ranges must be settled before the low three bits are taken as the
// kind.
constexpr Op classify(int op)
{
    if (op >= 0xf0)
        return op == 0xf0 ? Op::largeMatch : Op::smallMatch;
    if (op >= 0xe0)
        return op == 0xe0 ? Op::largeLiteral : Op::smallLiteral;
    if ((op >= 0xd0 && op < 0xe0) || (op >= 0x70 && op < 0x80))
        return Op::undefined;
    if (op >= 0xa0 && op < 0xc0)
        return Op::mediumDistance;
    switch (op & 7) {
    case 7:
        return Op::largeDistance;
    case 6:
        if (op >= 0x40)
            return Op::previousDistance;
        if (op == 0x06)
            return Op::end;
        return op == 0x0e || op == 0x16 ? Op::nop : Op::undefined;
    default:
        return Op::smallDistance;
    }
}

struct OpTable {
    Op ops[256];
};
constexpr OpTable makeOpTable()
{
    OpTable t{};
    for (int i = 0; i < 256; ++i)
        t.ops[i] = classify(i);
    return t;
}
constexpr OpTable opTable = makeOpTable();

// The switch only works out how many literals and match bytes an opcode asks for and steps over
// its bytes; the shared code below it copies, literals first and then the match, since a match may
// reach into those literals.
Error decodeLZVN(const uint8_t *src, const uint8_t *srcEnd, uint8_t *outBegin, uint8_t *dst, uint8_t *dstEnd)
{
    // Starts afresh in each block, so a match that reuses the distance before one was given is
    // rejected by the zero test below.
    uint32_t previous = 0; // no distance yet
    while (src < srcEnd) {
        const uint8_t op = *src;
        const size_t left = size_t(srcEnd - src);
        uint32_t literals = 0, match = 0, distance = previous;
        switch (opTable.ops[op]) {
        case Op::end:
            // The end opcode is the only successful way out, and only when the announced size has
            // been filled exactly.
            return dst == dstEnd ? Error::none : Error::corrupt;
        case Op::nop:
            ++src;
            continue;
        case Op::undefined:
            return Error::corrupt;
        case Op::smallLiteral:
            literals = op & 0xf;
            src += 1;
            break;
        case Op::largeLiteral:
            if (left < 2)
                return Error::truncated;
            // Lengths up to 15 fit in the opcode itself, so the extra byte counts from 16 and
            // reaches 271.
            literals = uint32_t(src[1]) + 16;
            src += 2;
            break;
        case Op::smallMatch:
            match = op & 0xf;
            src += 1;
            break;
        case Op::largeMatch:
            if (left < 2)
                return Error::truncated;
            match = uint32_t(src[1]) + 16;
            src += 2;
            break;
        case Op::smallDistance:
            if (left < 2)
                return Error::truncated;
            // Opcode 0x88 followed by 5 means 2 literals, then a match of 1 + 3 = 4 bytes at
            // distance 5. The low three bits are at most 5 here, so distances end at 1535.
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            distance = uint32_t(op & 7) << 8 | src[1];
            src += 2;
            break;
        case Op::mediumDistance: {
            if (left < 3)
                return Error::truncated;
            // The two bytes share their bits between both numbers: for opcode 0xa9 and x = 0x0102
            // there is 1 literal, the match is (4 | 2) + 3 = 9 and the distance 258 >> 2 = 64.
            const uint32_t x = load16(src + 1);
            literals = (op >> 3) & 3;
            match = ((uint32_t(op & 7) << 2) | (x & 3)) + 3;
            distance = x >> 2;
            src += 3;
            break;
        }
        case Op::largeDistance:
            if (left < 3)
                return Error::truncated;
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            distance = load16(src + 1);
            src += 3;
            break;
        case Op::previousDistance:
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            src += 1;
            break;
        }
        if (literals) {
            if (literals > size_t(srcEnd - src))
                return Error::truncated;
            if (literals > size_t(dstEnd - dst))
                return Error::corrupt;
            std::memcpy(dst, src, literals);
            src += literals;
            dst += literals;
        }
        if (match) {
            // Distance is measured against the start of the whole output, not of this block, so
            // earlier blocks are within reach.
            if (distance == 0 || distance > size_t(dst - outBegin) || match > size_t(dstEnd - dst))
                return Error::corrupt;
            copyMatch(dst, distance, match);
            dst += match;
            previous = distance;
        }
    }
    // The payload ran out before its end-of-stream opcode.
    return Error::truncated;
}

// ---------------------------------------------------------------------------
// LZFSE blocks

struct LZFSEDecoder {
    // Kept between blocks to reuse their memory; decodeBlock() refills them each time, and no
    // decoded content carries over.
    std::vector<SymbolEntry> literalTable;
    std::vector<ValueEntry> lTable, mTable, dTable;
    std::vector<uint8_t> literals;

    // The caller must have checked that both payloads lie within the input and that `dst` has room
    // for rawBytes.
    Error decodeBlock(const BlockHeader &h, const uint8_t *payload, uint8_t *outBegin, uint8_t *dst)
    {
        // Comes first because these counts set the size of the literal buffer and the number of
        // loop rounds.
        if (h.literalCount > maxLiteralsPerBlock || h.matchCount > maxMatchesPerBlock)
            return Error::corrupt;
        // Can only fail for version 1, where states are 16-bit numbers; the ten bits of version 2
        // stay below 1024. The three checked next can be too large in either version.
        for (uint16_t s : h.literalStates)
            if (s >= literalStates)
                return Error::corrupt;
        if (h.lState >= lStates || h.mState >= mStates || h.dState >= dStates)
            return Error::corrupt;
        if (!buildSymbolTable(literalStates, h.literalFreq.data(), 256, literalTable)
            || !buildValueTable(lStates, h.lFreq.data(), 20, lExtraBits, lBaseValue, lTable)
            || !buildValueTable(mStates, h.mFreq.data(), 20, mExtraBits, mBaseValue, mTable)
            || !buildValueTable(dStates, h.dFreq.data(), 64, distanceTables.bits, distanceTables.base, dTable))
            return Error::corrupt;

        // Literals come four at a time from four interleaved states.
        const uint8_t *literalEnd = payload + h.literalPayloadBytes;
        BackwardBits literalBits(payload, literalEnd);
        if (!literalBits.start(h.literalBits))
            return Error::corrupt;
        // Literals are coded in groups of four, so 5 literals mean 8 decoded symbols; litEnd below
        // keeps the 3 surplus ones out of the output.
        const uint32_t padded = (h.literalCount + 3) & ~uint32_t(3);
        literals.resize(padded);
        uint16_t states[4] = {h.literalStates[0], h.literalStates[1], h.literalStates[2], h.literalStates[3]};
        for (uint32_t i = 0; i < padded; i += 4) {
            // One refill serves all four symbols: it leaves at least 56 bits while the payload
            // lasts, and four symbols take at most 10 bits each.
            literalBits.refill();
            for (int j = 0; j < 4; ++j)
                if (!nextSymbol(literalTable, states[j], literalBits, literals[i + uint32_t(j)]))
                    return Error::corrupt;
        }

        // Then (literal count, match length, distance) triples.
        BackwardBits lmd(literalEnd, literalEnd + h.lmdPayloadBytes);
        if (!lmd.start(h.lmdBits))
            return Error::corrupt;
        uint16_t l = h.lState, m = h.mState, d = h.dState;
        const uint8_t *lit = literals.data();
        const uint8_t *litEnd = lit + h.literalCount;
        uint8_t *const dstEnd = dst + h.rawBytes;
        uint32_t distance = 0; // none yet
        for (uint32_t i = 0; i < h.matchCount; ++i) {
            // One refill is enough for a triple: L, M and D take at most 14, 17 and 23 bits, 54
            // together.
            lmd.refill();
            uint32_t L, M, D;
            // All three share one bit stream, so they must be read in exactly this order.
            if (!nextValue(lTable, l, lmd, L) || !nextValue(mTable, m, lmd, M) || !nextValue(dTable, d, lmd, D))
                return Error::corrupt;
            if (D != 0) // zero repeats the previous distance
                distance = D;
            if (L > size_t(litEnd - lit) || L > size_t(dstEnd - dst))
                return Error::corrupt;
            if (L) {
                std::memcpy(dst, lit, L);
                dst += L;
                lit += L;
            }
            // M may be 0, which is how literals without a match are coded; a distance given with
            // it is still remembered for later triples.
            if (M) {
                if (distance == 0 || distance > size_t(dst - outBegin) || M > size_t(dstEnd - dst))
                    return Error::corrupt;
                copyMatch(dst, distance, M);
                dst += M;
            }
        }
        // The triples must produce exactly the raw size the header announced.
        return dst == dstEnd ? Error::none : Error::corrupt;
    }
};

} // namespace

// Accepts only the two LZFSE headers; stored, LZVN and end blocks give nothing, as does a header
// cut short.
std::optional<BlockHeader> readBlockHeader(QByteArrayView block)
{
    BlockHeader h;
    if (parseBlockHeader(reinterpret_cast<const uint8_t *>(block.data()), size_t(block.size()), h) != Error::none)
        return std::nullopt;
    return h;
}

Result decompress(QByteArrayView input, qsizetype outputLimit)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(input.data());
    const uint8_t *const end = p + input.size();
    Output out;
    // A negative limit counts as 0, which still allows a stream without output.
    out.limit = size_t(std::max<qsizetype>(0, outputLimit));
    // Starts with a guess of four times the input: 100 bytes get 464 bytes of room, or the limit
    // if that is less.
    out.bytes.resize(qsizetype(std::min<size_t>(out.limit, size_t(input.size()) * 4 + 64)));
    LZFSEDecoder lzfse;
    Result result;
    auto fail = [&](Error e) {
        result.error = e;
        return result;
    };

    for (;;) {
        const size_t left = size_t(end - p);
        // A stream that stops without an end block arrives here, as does empty input.
        if (left < 4)
            return fail(Error::truncated);
        const uint32_t magic = load32(p);
        Error error = Error::none;
        // Bytes after the end magic are not looked at.
        if (magic == magicEnd) {
            out.bytes.resize(qsizetype(out.size));
            result.data = std::move(out.bytes);
            return result;
        }
        if (magic == magicRaw) {
            if (left < 8)
                return fail(Error::truncated);
            const uint32_t count = load32(p + 4);
            // `left` was found to be at least 8 just above, so the subtraction cannot wrap.
            if (count > left - 8)
                return fail(Error::truncated);
            uint8_t *dst = out.extend(count, error);
            if (!dst)
                return fail(error);
            if (count)
                std::memcpy(dst, p + 8, count);
            out.size += count;
            p += 8 + size_t(count);
        } else if (magic == magicLZVN) {
            if (left < 12)
                return fail(Error::truncated);
            const uint32_t rawBytes = load32(p + 4);
            const uint32_t payloadBytes = load32(p + 8);
            if (payloadBytes > left - 12)
                return fail(Error::truncated);
            uint8_t *dst = out.extend(rawBytes, error);
            if (!dst)
                return fail(error);
            // out.begin() is asked for only after extend(), which may have moved the buffer.
            error = decodeLZVN(p + 12, p + 12 + payloadBytes, out.begin(), dst, dst + rawBytes);
            if (error != Error::none)
                return fail(error);
            out.size += rawBytes;
            p += 12 + size_t(payloadBytes);
        } else if (magic == magicVersion1 || magic == magicVersion2) {
            // A new header for each block, so that frequencies of the previous one cannot stand in
            // for tables this one omits.
            BlockHeader h;
            error = parseBlockHeader(p, left, h);
            if (error != Error::none)
                return fail(error);
            // Summed in 64 bits, because three 32-bit sizes from a version 1 header could wrap to
            // a small number and pass the check.
            const uint64_t blockBytes = uint64_t(h.headerBytes) + h.literalPayloadBytes + h.lmdPayloadBytes;
            if (blockBytes > left)
                return fail(Error::truncated);
            uint8_t *dst = out.extend(h.rawBytes, error);
            if (!dst)
                return fail(error);
            error = lzfse.decodeBlock(h, p + h.headerBytes, out.begin(), dst);
            if (error != Error::none)
                return fail(error);
            out.size += h.rawBytes;
            p += blockBytes;
        } else {
            return fail(Error::corrupt);
        }
    }
}

QString errorText(Error error)
{
    // Having no default case lets a compiler warn when Error gains a value without a text; the
    // return at the end covers values outside the enum.
    switch (error) {
    case Error::none:
        return QString();
    case Error::truncated:
        return QStringLiteral("The compressed data ends too early.");
    case Error::corrupt:
        return QStringLiteral("The compressed data is corrupt.");
    case Error::outputTooLarge:
        return QStringLiteral("The compressed data expands past the allowed size.");
    }
    return QString();
}

} // namespace PelkLZFSE
