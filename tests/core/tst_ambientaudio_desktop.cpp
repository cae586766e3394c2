/*
 * Checks the synthesizer's play state with and without an output device, and that its settings
 * arrive at AmbientNoiseRenderer. The render test needs no device: it calls renderFrames directly
 * and compares the samples with a renderer run on its own reference state.
 */
#include "desktop/AmbientAudioSynthesizer.h"

#include <QtTest>

#include <vector>

using AmbientNoiseRenderer::ChannelBuffer;

class AmbientAudioTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noDeviceMeansSilentlyOff();
    void defaultDeviceStartsAndStopsCleanly();
    void configureReachesTheRenderPath();
};

void AmbientAudioTest::noDeviceMeansSilentlyOff()
{
    // A default-constructed QAudioDevice is a null device, so this holds on machines with sound
    // output too.
    AmbientAudioSynthesizer synth{QAudioDevice()};
    QVERIFY(!synth.isPlaying());
    synth.stop();
    synth.start();
    QVERIFY(!synth.isPlaying());
    synth.start(); // a later start tries again, with the same result
    QVERIFY(!synth.isPlaying());
    synth.stop();
    QVERIFY(!synth.isPlaying());
}

void AmbientAudioTest::defaultDeviceStartsAndStopsCleanly()
{
    // Whatever this machine has: playing or silently off, never stuck.
    AmbientAudioSynthesizer synth;
    // Volume 0 keeps the test inaudible where a device exists.
    synth.configure(AmbientSoundProfile::focusPulse, 0.0);
    synth.start();
    const bool playing = synth.isPlaying();
    synth.start();
    // A second start must not toggle or restart into another state, whichever state the first one
    // reached.
    QCOMPARE(synth.isPlaying(), playing);
    synth.stop();
    QVERIFY(!synth.isPlaying());
    synth.start();
    synth.stop();
    QVERIFY(!synth.isPlaying());
}

void AmbientAudioTest::configureReachesTheRenderPath()
{
    // The synthesizer renders what the renderer renders for the clamped settings.
    AmbientAudioSynthesizer synth{QAudioDevice()};
    AmbientNoiseRenderer::State reference;
    // Each call moves both the synthesizer's inner state and the reference on by 256 frames. They
    // stay equal only while both have rendered the same profiles in the same order, so a render on
    // one side alone would break the later comparisons.
    auto renderBoth = [&](AmbientSoundProfile profile, float expectedVolume) {
        std::vector<float> a(256), b(256);
        const ChannelBuffer one{a.data(), 1}, other{b.data(), 1};
        synth.renderFrames(256, 48000, &one, 1);
        AmbientNoiseRenderer::render(reference, profile, expectedVolume, 256, 48000, &other, 1);
        return a == b;
    };
    QVERIFY(renderBoth(AmbientSoundProfile::deepOcean, 0.35f)); // the initial settings
    // 1.7 is out of range and must arrive as 1.0; below, -0.2 must arrive as 0.0.
    synth.configure(AmbientSoundProfile::brownNoise, 1.7);
    QVERIFY(renderBoth(AmbientSoundProfile::brownNoise, 1.0f));
    synth.configure(AmbientSoundProfile::focusPulse, -0.2);
    QVERIFY(renderBoth(AmbientSoundProfile::focusPulse, 0.0f));
    synth.configure(AmbientSoundProfile::softRain, 0.5);
    QVERIFY(renderBoth(AmbientSoundProfile::softRain, 0.5f));
}

QTEST_GUILESS_MAIN(AmbientAudioTest)
#include "tst_ambientaudio_desktop.moc"
