/*
 * Feeds pieces into one running XXH3-128 state, held behind a pointer so that the hash library
 * stays out of the header; where the contents are cut into pieces does not change the digest.
 */
#include "ContentDigest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

thread_local qint64 t_hashed = 0;

} // namespace

struct ContentDigest::State {
    XXH3_state_t hash;
};

ContentDigest::ContentDigest() : m_state(std::make_unique<State>())
{
    XXH3_128bits_reset(&m_state->hash);
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(std::string_view piece)
{
    XXH3_128bits_update(&m_state->hash, piece.data(), piece.size());
    m_size += qint64(piece.size());
    t_hashed += qint64(piece.size());
}

ContentDigest::Value ContentDigest::value() const
{
    // Taking the digest leaves the state untouched, so more pieces may follow.
    const XXH128_hash_t d = XXH3_128bits_digest(&m_state->hash);
    return {quint64(d.low64), quint64(d.high64)};
}

ContentDigest::Value ContentDigest::of(std::span<const std::string_view> pieces)
{
    ContentDigest digest;
    for (const std::string_view piece : pieces)
        digest.add(piece);
    return digest.value();
}

qint64 ContentDigest::bytesHashedOnThisThread()
{
    return t_hashed;
}
