#pragma once
// Endless generated ambient sound on the default sound device. The sound
// itself comes from AmbientNoiseRenderer; this class owns the output stream,
// which runs on a thread of its own. No sound device means silently off.

#include "engine/AmbientNoiseRenderer.h"
#include "models/FocusEnums.h"

#include <QAudioDevice>
#include <QMutex>

#include <atomic>
#include <memory>
#include <optional>

class AmbientAudioSynthesizer final {
public:
    // `device` replaces the system's default output (tests pass a null device
    // to stand for a machine without sound).
    explicit AmbientAudioSynthesizer(std::optional<QAudioDevice> device = std::nullopt);
    // The owner stops playback first; destruction still tears the stream down.
    ~AmbientAudioSynthesizer();
    // Plays into nothing: start() succeeds without a sound device. Tests use
    // it to stand for a machine whose sound works.
    static std::shared_ptr<AmbientAudioSynthesizer> discardingOutput();
    AmbientAudioSynthesizer(const AmbientAudioSynthesizer &) = delete;
    AmbientAudioSynthesizer &operator=(const AmbientAudioSynthesizer &) = delete;

    bool isPlaying() const;
    // Takes effect from the next render call, also while playing.
    void configure(AmbientSoundProfile profile, double volume);
    // What the last configure set (volume clamped to 0…1).
    AmbientSoundProfile profile() const;
    double volume() const;
    // No-op while playing; a failure leaves it silent and not playing.
    void start();
    void stop();

    // The render path: called by the output stream's thread. It reads the
    // settings once, takes no lock and allocates nothing.
    void renderFrames(qsizetype frames, double sampleRate, const AmbientNoiseRenderer::ChannelBuffer *buffers,
                      qsizetype bufferCount);

    struct Engine;

private:
    std::optional<QAudioDevice> m_device;
    mutable QMutex m_lock; // guards m_engine and m_isPlaying
    std::unique_ptr<Engine> m_engine;
    bool m_isPlaying = false;
    bool m_discardsOutput = false;
    // Profile in the high half, the volume's float bits in the low half, so the
    // render thread always sees a matching pair without locking.
    std::atomic<quint64> m_settings;
    AmbientNoiseRenderer::State m_state; // render thread only
};
