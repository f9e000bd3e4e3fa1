#include "playback/sound/PreviewAudio.h"

#include "clipmodel/SceneBaseContainer.h"
#include "foundation/SceneLock.h"
#include "playback/sound/Speaker.h"

#include <QDebug>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(lcSound, "veldra.sound", QtWarningMsg)

constexpr int kRingTarget = 12 * U7Audio::kSamplesPerStep;
constexpr int kRingCapacity = U7Audio::kSampleRate;
constexpr int kSpeakerBufferBytes = 14700;
constexpr auto kPumpInterval = 4ms;
constexpr auto kLongestPrefill = 600ms;
constexpr auto kLongestTopUp = 100ms;
constexpr auto kSlowFrame = 100ms;

} // namespace

PreviewAudio::PreviewAudio(SceneBaseContainer& scene, const U7Time& start)
    : m_scene(scene),
      m_nextStep(start),
      m_targetSamples(kRingTarget),
      m_producer([this] { AudioProduceLoop(); }),
      m_pump(QThread::create([this] { AudioPumpLoop(); }))
{
    scene_waits::MayWait(scene_waits::kSoundThreads, "PreviewAudio::PreviewAudio");
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, kLongestPrefill, [this] { return m_ring.SampleCount() >= kRingTarget / 2; });
    m_pump->setObjectName("U7AudioPump");
    m_pump->start();
}

PreviewAudio::~PreviewAudio()
{
    {
        const std::scoped_lock lock(m_mutex);
        m_active = false;
    }
    m_changed.notify_all();
    scene_waits::MayWait(scene_waits::kSoundThreads, "PreviewAudio::~PreviewAudio");
    m_producer.join();
    m_pump->wait();
}

void PreviewAudio::PrepareForFrame(std::chrono::milliseconds lastFrameTime)
{
    if (!scene_waits::MayWait(scene_waits::kSoundThreads, "PreviewAudio::PrepareForFrame"))
        return;
    std::unique_lock lock(m_mutex);
    if (lastFrameTime > kSlowFrame) {
        m_targetSamples = kRingCapacity;
        m_changed.notify_all();
    }
    m_changed.wait_for(lock, kLongestTopUp, [this] { return m_ring.SampleCount() >= m_targetSamples * 3 / 4; });
}

void PreviewAudio::AudioProduceLoop()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_active || NeedsMore(); });
            if (!m_active)
                return;
        }
        // The scene's lock is hard to come by while frames are slow: once it is held, fill the ring.
        const std::scoped_lock sceneLock(m_scene.Mutex());
        while (ProduceAudioFrame()) {
        }
    }
}

/// Mixes one step into the ring, and returns whether another is wanted.
bool PreviewAudio::ProduceAudioFrame()
{
    // The container's own Play, which leaves the play head where the pictures have it.
    m_scene.SceneBaseContainer::Play(m_nextStep.toNormalTime(), PlayContent::Audio);
    const U7Audio step = m_mixer.MixClips(m_scene.GetPlayClips());
    ++m_nextStep;

    const std::scoped_lock lock(m_mutex);
    m_ring.Append(step.Data(), step.SampleCount());
    m_changed.notify_all();
    return m_active && NeedsMore();
}

void PreviewAudio::AudioPumpLoop()
{
    QEventLoop loop;
    Speaker speaker(kSpeakerBufferBytes);
    if (!speaker.EnsureStarted()) {
        qCWarning(lcSound) << "Preview audio output failed:" << speaker.Error() << speaker.Description();
        return;
    }
    qCInfo(lcSound) << "Preview audio device:" << speaker.Description();

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.callOnTimeout([&] {
        if (const std::scoped_lock lock(m_mutex); !m_active)
            return loop.quit();
        if (speaker.EnsureStarted())
            Pump(speaker);
    });
    timer.start(kPumpInterval);
    loop.exec();
}

void PreviewAudio::Pump(Speaker& speaker)
{
    const int room = speaker.FreeSamples();
    std::unique_lock lock(m_mutex);
    const U7Audio block = m_ring.Take(room);
    lock.unlock();
    if (block.SampleCount() == 0)
        return;
    m_changed.notify_all();
    speaker.Write(block);

    if (m_silentBlocksLeft < 0)
        return;
    const auto [lowest, highest] = std::ranges::minmax(block.Values());
    const int peak = std::max(-lowest, +highest);
    m_silentBlocksLeft = peak > 0 ? -1 : m_silentBlocksLeft - 1;
    if (m_silentBlocksLeft < 0)
        qCInfo(lcSound) << "Preview audio ->" << speaker.Description() << "peak" << peak << "samples"
                        << block.SampleCount() << "state" << speaker.State();
}
