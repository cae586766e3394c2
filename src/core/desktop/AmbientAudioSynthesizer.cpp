/*
 * Feeds generated ambient sound to an audio sink that pulls it on a dedicated thread. start()
 * picks a format the device accepts and builds an Engine, whose sink asks RenderSource for bytes;
 * RenderSource calls back into renderFrames(), which reads the current settings and has the
 * renderer fill the block. Settings cross between threads in one atomic word, while the mutex
 * covers just the engine pointer and the playing flag. Destroying an Engine waits for its thread
 * to end, so that stream makes no render call afterwards.
 */
#include "AmbientAudioSynthesizer.h"

#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// Example: profile value 2 with volume 0.5, whose float bits are 0x3F000000, packs to
// 0x000000023F000000. profile(), volume() and renderFrames() unpack this same layout, so they must
// change with it.
quint64 packSettings(AmbientSoundProfile profile, float volume)
{
    return (quint64(profile.value) << 32) | std::bit_cast<quint32>(volume);
}

// Pull-mode source: the sink asks for bytes, we render exactly that many
// frames into its buffer (or, for 16-bit devices, through a scratch block
// sized once at start).
class RenderSource final : public QIODevice {
public:
    RenderSource(AmbientAudioSynthesizer *synth, const QAudioFormat &format)
        : m_synth(synth)
        , m_format(format)
        , m_channels(format.channelCount())
        , m_sampleRate(format.sampleRate())
    {
        // Needed for 16-bit output only; stereo takes 1024 × 2 = 2048 floats. Sizing it here keeps
        // readData() free of allocation.
        if (m_format.sampleFormat() != QAudioFormat::Float)
            m_scratch.resize(size_t(kScratchFrames) * size_t(m_channels));
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::numeric_limits<qint32>::max(); }

protected:
    qint64 writeData(const char *, qint64) override { return -1; }

    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 frameBytes = m_format.bytesPerFrame();
        // Whole frames only: with 8-byte frames a request for 1003 bytes renders 125 frames and
        // returns 1000.
        const qsizetype frames = qsizetype(maxSize / frameBytes);
        if (frames <= 0)
            return 0;
        if (m_format.sampleFormat() == QAudioFormat::Float) {
            float *out = reinterpret_cast<float *>(data);
            renderInto(out, frames);
        } else {
            auto *out = reinterpret_cast<qint16 *>(data);
            // 2500 frames pass through the scratch block as 1024, 1024 and 452.
            for (qsizetype done = 0; done < frames; done += kScratchFrames) {
                const qsizetype chunk = std::min<qsizetype>(kScratchFrames, frames - done);
                renderInto(m_scratch.data(), chunk);
                for (qsizetype i = 0; i < chunk * m_channels; ++i)
                    out[done * m_channels + i] = qint16(m_scratch[size_t(i)] * 32767.0f);
            }
        }
        return frames * frameBytes;
    }

private:
    static constexpr qsizetype kScratchFrames = 1024;

    void renderInto(float *interleaved, qsizetype frames)
    {
        // The renderer fills two channels at most, so on a wider device the others must be zeroed
        // or they would play whatever the buffer held.
        if (m_channels > 2)
            std::memset(interleaved, 0, size_t(frames) * size_t(m_channels) * sizeof(float));
        // A start and a stride per channel: with 6 channels the first writes samples 0, 6, 12 and
        // the second 1, 7, 13. For mono the second entry points into the next frame, so the count
        // passed below is then 1.
        const AmbientNoiseRenderer::ChannelBuffer buffers[2] = {{interleaved, m_channels},
                                                                {interleaved + 1, m_channels}};
        m_synth->renderFrames(frames, m_sampleRate, buffers, std::min(m_channels, 2));
    }

    AmbientAudioSynthesizer *m_synth;
    QAudioFormat m_format;
    int m_channels;
    double m_sampleRate;
    std::vector<float> m_scratch;
};

} // namespace

// The stream lives on its own thread: the sink and its source are created,
// started and destroyed there.
struct AmbientAudioSynthesizer::Engine {
    QThread thread;
    QObject *context = nullptr; // lives on `thread`
    QAudioSink *sink = nullptr;
    RenderSource *source = nullptr;

    bool open(AmbientAudioSynthesizer *synth, const QAudioDevice &device, const QAudioFormat &format)
    {
        thread.setObjectName(QStringLiteral("ambient-audio"));
        thread.start();
        context = new QObject;
        context->moveToThread(&thread);
        bool ok = false;
        // Blocking keeps the locals captured by reference alive and lets ok be read right after.
        // Called from the engine's own thread, it would wait for itself.
        QMetaObject::invokeMethod(
            context,
            [&] {
                source = new RenderSource(synth, format);
                source->open(QIODevice::ReadOnly);
                sink = new QAudioSink(device, format);
                sink->start(source);
                ok = sink->error() == QAudio::NoError && sink->state() != QAudio::StoppedState;
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }

    ~Engine()
    {
        if (context) {
            QMetaObject::invokeMethod(
                context,
                [this] {
                    if (sink)
                        sink->stop();
                    // The sink reads from the source, so it has to go first.
                    delete sink;
                    delete source;
                    delete context;
                },
                Qt::BlockingQueuedConnection);
        }
        // The thread must have finished before the QThread member is destroyed.
        thread.quit();
        thread.wait();
    }
};

AmbientAudioSynthesizer::AmbientAudioSynthesizer(std::optional<QAudioDevice> device)
    : m_device(std::move(device))
    , m_settings(packSettings(AmbientSoundProfile::deepOcean, 0.35f))
{
}

// Members die in reverse order of declaration, so without the explicit reset m_engine would
// outlive m_state and m_settings, which the stream thread still uses.
AmbientAudioSynthesizer::~AmbientAudioSynthesizer()
{
    // The stream calls back into this object: it must be gone before we are.
    m_engine.reset();
}

std::shared_ptr<AmbientAudioSynthesizer> AmbientAudioSynthesizer::discardingOutput()
{
    auto synth = std::make_shared<AmbientAudioSynthesizer>(QAudioDevice());
    synth->m_discardsOutput = true;
    return synth;
}

bool AmbientAudioSynthesizer::isPlaying() const
{
    QMutexLocker locker(&m_lock);
    return m_isPlaying;
}

void AmbientAudioSynthesizer::configure(AmbientSoundProfile profile, double volume)
{
    m_settings.store(packSettings(profile, AmbientNoiseRenderer::clampVolume(volume)), std::memory_order_release);
}

AmbientSoundProfile AmbientAudioSynthesizer::profile() const
{
    return AmbientSoundProfile(AmbientSoundProfile::Case(m_settings.load(std::memory_order_acquire) >> 32));
}

double AmbientAudioSynthesizer::volume() const
{
    // The cast to quint32 drops the profile half. The value has been through a float, so 0.35
    // reads back as roughly 0.34999999.
    return double(std::bit_cast<float>(quint32(m_settings.load(std::memory_order_acquire))));
}

void AmbientAudioSynthesizer::start()
{
    if (isPlaying())
        return;
    if (m_discardsOutput) {
        QMutexLocker locker(&m_lock);
        m_isPlaying = true;
        return;
    }
    // A null device given to the constructor still counts as set: start() then gives up at the
    // next check and does not turn to the system default.
    const QAudioDevice device = m_device ? *m_device : QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;

    QAudioFormat format = device.preferredFormat();
    if (format.sampleRate() <= 0)
        format.setSampleRate(44100);
    if (format.channelCount() <= 0)
        format.setChannelCount(2);
    // Float goes out without conversion, so it is tried first; Int16 is the fallback at the same
    // rate and channel count. RenderSource writes these two layouts only.
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
    }

    auto engine = std::make_unique<Engine>();
    if (!engine->open(this, device, format))
        return; // destroying the engine stops and releases the half-started stream

    // Rendering may already be under way here; renderFrames() touches neither of the two members
    // set below.
    QMutexLocker locker(&m_lock);
    m_engine = std::move(engine);
    m_isPlaying = true;
}

void AmbientAudioSynthesizer::stop()
{
    // Taken out under the lock but destroyed after its release, so isPlaying() need not wait for
    // the thread to wind down. It is null when nothing was playing.
    std::unique_ptr<Engine> engine;
    {
        QMutexLocker locker(&m_lock);
        m_isPlaying = false;
        engine = std::move(m_engine);
    }
    engine.reset();
}

void AmbientAudioSynthesizer::renderFrames(qsizetype frames, double sampleRate,
                                           const AmbientNoiseRenderer::ChannelBuffer *buffers, qsizetype bufferCount)
{
    const quint64 settings = m_settings.load(std::memory_order_acquire);
    const auto profile = AmbientSoundProfile(AmbientSoundProfile::Case(settings >> 32));
    const float volume = std::bit_cast<float>(quint32(settings));
    // m_state belongs to the synthesizer rather than the engine, so it carries over between blocks
    // and across a stop and restart.
    AmbientNoiseRenderer::render(m_state, profile, volume, frames, sampleRate, buffers, bufferCount);
}
