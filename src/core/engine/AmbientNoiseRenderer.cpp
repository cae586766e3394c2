/*
 * Synthesises ambient sound frame by frame from a pseudo-random generator, a low-pass filter per
 * channel and a few sine oscillators. In render() each frame draws two white samples, feeds them
 * to the filters, mixes them as the profile asks, then scales, limits and writes them. All
 * continuity lives in the caller's State, so consecutive blocks join without a jump as long as the
 * same State is passed back.
 */
#include "AmbientNoiseRenderer.h"

#include <algorithm>
#include <cmath>

namespace AmbientNoiseRenderer {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLimit = 0.85;

// Filter coefficient used in render(): a larger value follows the white noise faster and lets more
// high frequencies through, hence the highest one for softRain.
double leak(AmbientSoundProfile profile)
{
    switch (profile.value) {
    case AmbientSoundProfile::deepOcean:
        return 0.032;
    case AmbientSoundProfile::brownNoise:
        return 0.028;
    case AmbientSoundProfile::softRain:
        return 0.14;
    case AmbientSoundProfile::focusPulse:
        return 0.02;
    }
    return 0.028;
}

// Advance and wrap once: the increment is always far below a full turn.
inline void advance(double &phase, double step)
{
    phase += step;
    if (phase > kTwoPi)
        phase -= kTwoPi;
}

// Limits after the gain is applied, so no written sample exceeds ±0.85 however loud the mix.
inline float limited(float volume, double out)
{
    return float(std::clamp(double(volume) * out, -kLimit, kLimit));
}
} // namespace

quint64 nextState(quint64 x)
{
    // Zero maps to zero, so the state must never be seeded with 0; a non-zero state never becomes
    // zero, because each shift-and-xor is reversible.
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x;
}

quint32 rawValue(quint64 state)
{
    return quint32(state * 0x4F6CDD1DULL);
}

double whiteSample(quint64 state)
{
    // Raw 0 gives −1 and raw 4294967295 gives exactly 1.
    return 2.0 * double(rawValue(state)) / 4294967295.0 - 1.0;
}

float clampVolume(double volume)
{
    if (!(volume > 0))
        return 0.0f;
    return float(std::min(volume, 1.0));
}

void render(State &state, AmbientSoundProfile profile, float volume, qsizetype frames, double sampleRate,
            const ChannelBuffer *buffers, qsizetype bufferCount)
{
    if (frames <= 0)
        return;
    const double k = leak(profile);
    // Phase steps in radians per frame, so sampleRate must be above zero. 0.11 Hz makes one swell
    // last about 9 seconds; at 48000 Hz the 180 Hz tone advances about 0.0236 per frame.
    const double lfoStep = kTwoPi * 0.11 / sampleRate;
    const double toneStepL = kTwoPi * 180.0 / sampleRate;
    const double toneStepR = kTwoPi * 190.0 / sampleRate;
    const ChannelBuffer *left = bufferCount >= 1 && buffers[0].data ? &buffers[0] : nullptr;
    const ChannelBuffer *right = bufferCount >= 2 && buffers[1].data ? &buffers[1] : nullptr;
    const bool mono = bufferCount == 1;

    State s = state; // registers during the loop, one write-back at the end
    for (qsizetype i = 0; i < frames; ++i) {
        // Always two generator steps per frame, left then right, whatever the profile or buffer
        // count, so the channels get different noise and the sequence does not depend on the
        // output layout.
        const quint64 s1 = nextState(s.rngState);
        const quint64 s2 = nextState(s1);
        s.rngState = s2;
        const double wL = whiteSample(s1);
        const double wR = whiteSample(s2);
        // A weighted mean of the old state and the new sample, so the state stays within −1…1. It
        // runs for every profile, which keeps the filters warm across a profile change.
        s.brownStateL = (s.brownStateL + k * wL) / (1 + k);
        s.brownStateR = (s.brownStateR + k * wR) / (1 + k);

        double outL = 0;
        double outR = 0;
        switch (profile.value) {
        case AmbientSoundProfile::deepOcean: {
            advance(s.lfoPhase, lfoStep);
            // Maps the sine from −1…1 to a gain of 0.42…1, so the sound fades but never vanishes.
            const double swell = (std::sin(s.lfoPhase) * 0.5 + 0.5) * 0.58 + 0.42;
            outL = (wL * 0.06 + s.brownStateL * 2.8) * swell;
            outR = (wR * 0.06 + s.brownStateR * 2.8) * swell;
            break;
        }
        case AmbientSoundProfile::brownNoise:
            outL = s.brownStateL * 2.6;
            outR = s.brownStateR * 2.6;
            break;
        case AmbientSoundProfile::softRain:
            outL = wL * 0.12 + s.brownStateL * 0.75;
            outR = wR * 0.12 + s.brownStateR * 0.75;
            break;
        case AmbientSoundProfile::focusPulse:
            advance(s.tonePhaseL, toneStepL);
            advance(s.tonePhaseR, toneStepR);
            outL = std::sin(s.tonePhaseL) * 0.14 + s.brownStateL * 1.1;
            outR = std::sin(s.tonePhaseR) * 0.14 + s.brownStateR * 1.1;
            break;
        }

        const float yL = limited(volume, outL);
        const float yR = limited(volume, outR);
        if (mono) {
            // Both inputs are already limited, so their mean stays within the limit too.
            if (left)
                left->data[i * left->stride] = (yL + yR) * 0.5f;
        } else {
            if (left)
                left->data[i * left->stride] = yL;
            if (right)
                right->data[i * right->stride] = yR;
        }
    }
    state = s;
}

} // namespace AmbientNoiseRenderer
