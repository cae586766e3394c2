#pragma once
// Sample-by-sample generation of the ambient sounds. Pure and allocation-free so
// that it can run on an audio thread and be checked without a sound device.

#include "models/FocusEnums.h"

#include <QtGlobal>

namespace AmbientNoiseRenderer {

// Generator, filter and oscillator state. Never reset: it carries over across
// profile changes and across stop and start, so the noise sequence continues.
struct State {
    double brownStateL = 0;
    double brownStateR = 0;
    double lfoPhase = 0;   // radians, slow swell of the deep-ocean sound
    double tonePhaseL = 0; // radians
    double tonePhaseR = 0; // radians
    quint64 rngState = 0x9E3779B97F4A7C15ULL;
};

// One output channel inside a caller-owned block of floats. `stride` is the
// distance between two frames of this channel (1 for a planar buffer, the
// channel count for an interleaved one). A null `data` is skipped.
struct ChannelBuffer {
    float *data = nullptr;
    qsizetype stride = 1;
};

// One 64-bit xorshift step (shifts 12, 25, 27).
quint64 nextState(quint64 x);
// The low 32 bits of state × 0x4F6CDD1D.
quint32 rawValue(quint64 state);
// White noise in −1…1 from a generator state.
double whiteSample(quint64 state);
// Gain limited to 0…1; anything not above 0 (NaN included) is silence.
float clampVolume(double volume);

// Renders `frames` frames. Two or more buffers: buffer 0 gets the left channel
// and buffer 1 the right (others untouched); one buffer gets the mean of both;
// none gets nothing (the state still advances).
void render(State &state, AmbientSoundProfile profile, float volume, qsizetype frames, double sampleRate,
            const ChannelBuffer *buffers, qsizetype bufferCount);

} // namespace AmbientNoiseRenderer
