#include "playback/sound/PreviewAudio.h"

#include "foundation/SceneLock.h"
#include "playback/sound/SoundPlan.h"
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
/// Clips read from the draft under one hold of its lock: a draft of thousands of sounding tracks is read a step or two
/// at a time, so that the lock is never held for long.
constexpr int kClipsReadAtOnce = 4000;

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
    m_voices.Cancel();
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
    m_changed.wait_for(lock, kLongestTopUp,
                       [this] { return !m_readingScene || m_ring.SampleCount() >= m_targetSamples * 3 / 4; });
}

void PreviewAudio::AudioProduceLoop()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_active || NeedsMore(); });
            if (!m_active)
                return;
            m_readingScene = m_planned.empty();
        }
        if (m_planned.empty()) {
            // A whole ring's worth at once: the lock may be hard to come by again while frames are slow.
            const int steps = (m_targetSamples + U7Audio::kSamplesPerStep - 1) / U7Audio::kSamplesPerStep;
            for (SoundStep& step : PlanSound(m_scene, m_nextStep, steps, kClipsReadAtOnce))
                m_planned.push_back(std::move(step));
            m_nextStep += U7Time::FromFrame(std::ssize(m_planned));
            {
                const std::scoped_lock lock(m_mutex);
                m_readingScene = false;
            }
            m_changed.notify_all();
        }

        const U7Audio step = m_voices.Play(m_planned.front());
        m_planned.pop_front();
        const std::scoped_lock lock(m_mutex);
        m_ring.Append(step.Data(), step.SampleCount());
        m_changed.notify_all();
    }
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
