/*
 * Tests the noise renderer by its numbers: generator values, volume clamping, the limiter, channel
 * layout, tone pitch and the state carried between calls. Most tests render blocks through
 * renderStereo with a State they own, then look at the samples and at what the State holds
 * afterwards. Pitch is measured with a small FFT and a search for the strongest bin. Output
 * depends on the State passed in, so a test that needs a known start uses a fresh one.
 */
#include "engine/AmbientNoiseRenderer.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <vector>

using namespace AmbientNoiseRenderer;

namespace {

struct Stereo {
    std::vector<float> left, right;
};

// The state is advanced in place, so repeated calls with the same State continue one sound. The
// second value of each ChannelBuffer is the step between samples: 1 here, as each channel has its
// own vector.
Stereo renderStereo(State &state, AmbientSoundProfile profile, float volume, qsizetype frames, double rate = 44100)
{
    Stereo out{std::vector<float>(size_t(frames)), std::vector<float>(size_t(frames))};
    const ChannelBuffer buffers[2] = {{out.left.data(), 1}, {out.right.data(), 1}};
    render(state, profile, volume, frames, rate, buffers, 2);
    return out;
}

// In-place radix-2 FFT; the size must be a power of two.
void fft(std::vector<std::complex<double>> &a)
{
    const size_t n = a.size();
    // Puts the input in bit-reversed order by counting j upwards from its top bit. For n = 8, j
    // runs 0, 4, 2, 6, 1, 5, 3, 7.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is met twice, once from either side; swapping only when i < j keeps the second
        // visit from undoing the first.
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into longer ones, 2, 4, 8 and so on up to n. This relies
    // on the reordering above.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / double(len);
        const std::complex<double> wlen(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t j = 0; j < len / 2; ++j) {
                const auto u = a[i + j];
                const auto v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                // w is wlen to the power j, built up by multiplication, which avoids a sine and
                // cosine per step.
                w *= wlen;
            }
        }
    }
}

// Frequency (Hz) of the strongest bin above 20 Hz, Hann-windowed.
double peakFrequency(const std::vector<float> &samples, double rate)
{
    // The sample count goes straight to fft, so it must be a power of two.
    const size_t n = samples.size();
    std::vector<std::complex<double>> a(n);
    // The window fades both ends to zero, so a tone that doesn't fit a whole number of periods
    // spreads less into distant bins.
    for (size_t i = 0; i < n; ++i)
        a[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    fft(a);
    size_t best = 0;
    double bestPower = -1;
    // Bin k lies at k * rate / n Hz. For 131072 samples at 44100 Hz, 20 Hz falls at 59.4, so the
    // search begins at bin 60 and skips the strong low end of the noise.
    const size_t first = size_t(std::ceil(20.0 * double(n) / rate));
    // The upper half mirrors the lower one for real input, so it is left out.
    for (size_t k = first; k < n / 2; ++k) {
        const double p = std::norm(a[k]);
        if (p > bestPower) {
            bestPower = p;
            best = k;
        }
    }
    return double(best) * rate / double(n);
}

} // namespace

class AmbientNoiseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstFrameUsesTheFixedSeed();
    void volumeClamp_data();
    void volumeClamp();
    void limiterHoldsAtFullVolume();
    void oneBufferGetsTheMeanAndNoneStillAdvances();
    void focusPulseTonesAt180And190Hz();
    void stateCarriesOverAcrossCallsAndProfiles();
    void deepOceanSwellStaysInRange();
};

void AmbientNoiseTest::firstFrameUsesTheFixedSeed()
{
    // This constant is the seed of a new State: the rngState check below holds only if rendering
    // started from it.
    const quint64 s1 = nextState(0x9E3779B97F4A7C15ULL);
    const quint64 s2 = nextState(s1);
    QCOMPARE(s1, 0x03F721DFFE39B342ULL);
    QCOMPARE(s2, 0x5830920757D41153ULL);
    QCOMPARE(rawValue(s1), 2585872506u);
    QCOMPARE(rawValue(s2), 4059995495u);
    // The sample is the raw value scaled to -1…1: 2585872506 / 2^32 is about 0.60207, and twice
    // that less 1 gives 0.20414.
    QVERIFY(std::abs(whiteSample(s1) - 0.2041407) < 1e-7);
    QVERIFY(std::abs(whiteSample(s2) - 0.8905827) < 1e-7);

    // The first rendered softRain frame follows from those samples alone.
    State state;
    const Stereo out = renderStereo(state, AmbientSoundProfile::softRain, 1.0f, 1);
    // With the filter state at zero, one step gives k * white / (1 + k). For the left channel that
    // is 0.14 * 0.20414 / 1.14, about 0.02507, and the output is 0.20414 * 0.12 + 0.02507 * 0.75,
    // about 0.0433.
    const double k = 0.14;
    const double bL = k * whiteSample(s1) / (1 + k);
    const double bR = k * whiteSample(s2) / (1 + k);
    QCOMPARE(out.left[0], float(whiteSample(s1) * 0.12 + bL * 0.75));
    QCOMPARE(out.right[0], float(whiteSample(s2) * 0.12 + bR * 0.75));
    // One frame uses two generator steps, the left sample first and then the right.
    QCOMPARE(state.rngState, s2);

    // Same seed, same sound.
    State a, b;
    QVERIFY(renderStereo(a, AmbientSoundProfile::deepOcean, 0.35f, 4096).left
            == renderStereo(b, AmbientSoundProfile::deepOcean, 0.35f, 4096).left);
}

void AmbientNoiseTest::volumeClamp_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<float>("stored");
    QTest::newRow("above one") << 1.7 << 1.0f;
    QTest::newRow("negative") << -0.2 << 0.0f;
    QTest::newRow("zero") << 0.0 << 0.0f;
    // NaN compares false with everything, so a clamp made of plain comparisons could let it
    // through; it has to end as silence.
    QTest::newRow("nan") << std::nan("") << 0.0f;
    QTest::newRow("inside") << 0.35 << 0.35f;
}

void AmbientNoiseTest::volumeClamp()
{
    QFETCH(double, given);
    QFETCH(float, stored);
    QCOMPARE(clampVolume(given), stored);
}

void AmbientNoiseTest::limiterHoldsAtFullVolume()
{
    // Over a long run at full volume every sample stays within the limiter.
    State state;
    // 40 blocks of 44100 frames on one State make 40 seconds of continuous sound.
    for (int block = 0; block < 40; ++block) {
        const Stereo out = renderStereo(state, AmbientSoundProfile::brownNoise, 1.0f, 44100);
        for (size_t i = 0; i < out.left.size(); ++i)
            QVERIFY(std::abs(out.left[i]) <= 0.85f && std::abs(out.right[i]) <= 0.85f);
    }
    // Ordinary noise seldom gets there, so drive the filter state past it.
    State loud;
    // Opposite signs on the two channels test both ends of the limiter with a single frame.
    loud.brownStateL = 1.0;
    loud.brownStateR = -1.0;
    const Stereo clipped = renderStereo(loud, AmbientSoundProfile::brownNoise, 1.0f, 1);
    QCOMPARE(clipped.left[0], 0.85f);
    QCOMPARE(clipped.right[0], -0.85f);

    // Silence at volume 0 while the state still moves on.
    State quiet;
    const Stereo silent = renderStereo(quiet, AmbientSoundProfile::softRain, 0.0f, 512);
    QVERIFY(std::all_of(silent.left.begin(), silent.left.end(), [](float v) { return v == 0.0f; }));
    // The generator runs on at volume 0, so turning the sound up again doesn't replay the part
    // that was muted.
    QVERIFY(quiet.rngState != State().rngState);
}

void AmbientNoiseTest::oneBufferGetsTheMeanAndNoneStillAdvances()
{
    State stereoState, monoState, noneState, nullState;
    const Stereo stereo = renderStereo(stereoState, AmbientSoundProfile::focusPulse, 0.8f, 2048);
    // The filler 7.0 makes a frame that render left unwritten fail the comparison.
    std::vector<float> mono(2048, 7.0f);
    const ChannelBuffer one{mono.data(), 1};
    render(monoState, AmbientSoundProfile::focusPulse, 0.8f, 2048, 44100, &one, 1);
    for (size_t i = 0; i < mono.size(); ++i)
        QCOMPARE(mono[i], (stereo.left[i] + stereo.right[i]) * 0.5f);

    // No buffers, or a buffer without data: nothing written, same state after.
    render(noneState, AmbientSoundProfile::focusPulse, 0.8f, 2048, 44100, nullptr, 0);
    std::vector<float> right(2048, 7.0f);
    // The channel goes by position in the array: the null first buffer is skipped without moving
    // the right channel into its place.
    const ChannelBuffer holes[3] = {{nullptr, 1}, {right.data(), 1}, {nullptr, 1}};
    render(nullState, AmbientSoundProfile::focusPulse, 0.8f, 2048, 44100, holes, 3);
    QVERIFY(right == stereo.right);
    // The state after a call must not depend on how many buffers were given, or sound would change
    // with the device layout.
    for (const State *s : {&monoState, &noneState, &nullState}) {
        QCOMPARE(s->rngState, stereoState.rngState);
        QCOMPARE(s->tonePhaseR, stereoState.tonePhaseR);
        QCOMPARE(s->brownStateL, stereoState.brownStateL);
    }
}

void AmbientNoiseTest::focusPulseTonesAt180And190Hz()
{
    // About three seconds at 44.1 kHz, interleaved like a sound device buffer.
    const double rate = 44100;
    // 131072 is a power of two, as fft needs, and lasts 2.97 seconds at 44100 Hz.
    const qsizetype frames = 1 << 17;
    std::vector<float> interleaved(size_t(frames) * 2);
    // Left and right share one array: a step of 2, with the right channel starting one sample
    // later.
    const ChannelBuffer buffers[2] = {{interleaved.data(), 2}, {interleaved.data() + 1, 2}};
    State state;
    render(state, AmbientSoundProfile::focusPulse, 1.0f, frames, rate, buffers, 2);
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i) {
        left[size_t(i)] = interleaved[size_t(2 * i)];
        right[size_t(i)] = interleaved[size_t(2 * i + 1)];
    }
    // Bins are 44100 / 131072, about 0.34 Hz apart. The peak can only fall on a bin, so one bin is
    // the tolerance.
    const double bin = rate / double(frames);
    QVERIFY2(std::abs(peakFrequency(left, rate) - 180.0) <= bin, qPrintable(QString::number(peakFrequency(left, rate))));
    QVERIFY2(std::abs(peakFrequency(right, rate) - 190.0) <= bin, qPrintable(QString::number(peakFrequency(right, rate))));

    // Other sample rates keep the pitch.
    State other;
    // The same frame count at 48000 Hz gives bins of about 0.37 Hz, hence the separate tolerance.
    const Stereo at48k = renderStereo(other, AmbientSoundProfile::focusPulse, 1.0f, frames, 48000);
    QVERIFY(std::abs(peakFrequency(at48k.left, 48000) - 180.0) <= 48000.0 / double(frames));
}

void AmbientNoiseTest::stateCarriesOverAcrossCallsAndProfiles()
{
    // Two calls of 300 frames equal one call of 600, also after a profile change.
    State whole, split;
    const Stereo a = renderStereo(whole, AmbientSoundProfile::brownNoise, 0.5f, 600);
    const Stereo first = renderStereo(split, AmbientSoundProfile::brownNoise, 0.5f, 300);
    const Stereo second = renderStereo(split, AmbientSoundProfile::brownNoise, 0.5f, 300);
    // Index 299 ends the first half, and index 299 of the second call is frame 599 of the whole
    // run.
    QCOMPARE(first.left[299], a.left[299]);
    QCOMPARE(second.left[299], a.left[599]);
    QCOMPARE(split.rngState, whole.rngState);

    // Switching profile keeps the generator and filter state: softRain after
    // brownNoise starts from the brown state left behind, not from zero.
    State fresh;
    const Stereo afterSwitch = renderStereo(split, AmbientSoundProfile::softRain, 1.0f, 1);
    const Stereo fromZero = renderStereo(fresh, AmbientSoundProfile::softRain, 1.0f, 1);
    QVERIFY(afterSwitch.left[0] != fromZero.left[0]);
    QCOMPARE(split.lfoPhase, 0.0); // only deepOcean moves its swell
}

void AmbientNoiseTest::deepOceanSwellStaysInRange()
{
    // Rendering past one swell period (about 9.1 s) wraps the phase into 0…2π.
    State state;
    for (int s = 0; s < 12; ++s)
        renderStereo(state, AmbientSoundProfile::deepOcean, 0.35f, 44100);
    // Twelve seconds move the phase by 12 * 0.69115, about 8.294. That is past 2π, so one turn
    // comes off and about 2.011 remains.
    QVERIFY(state.lfoPhase > 0 && state.lfoPhase <= 6.283185307179586);
    // The tolerance leaves room for rounding gathered over 529200 frames.
    QVERIFY(std::abs(state.lfoPhase - std::fmod(12 * 0.6911503837897545, 6.283185307179586)) < 1e-6);
}

QTEST_GUILESS_MAIN(AmbientNoiseTest)
#include "tst_ambientnoise.moc"
