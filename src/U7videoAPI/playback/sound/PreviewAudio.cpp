#include "playback/sound/PreviewAudio.h"

#include "foundation/SceneLock.h"
#include "playback/sound/SoundPlan.h"
#include "playback/sound/SoundVoices.h"
#include "playback/sound/Speaker.h"

#include <QDebug>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

struct PreviewAudio::Mix {
    Mix(SceneBaseContainer& scene, const U7Time& start) : scene(scene), nextStep(start) {}

    void AudioProduceLoop();
    void AudioPumpLoop();
    void Pump(Speaker& speaker);
    bool NeedsMore() const { return ring.SampleCount() < targetSamples; }
    /// Tells the threads to end, and has them end their current work at once.
    void End();
    void Join();

    SceneBaseContainer& scene;
    SoundVoices voices;
    /// Producer only: steps read from the scene and not yet mixed, and the time of the first step after them.
    std::deque<SoundStep> planned;
    U7Time nextStep;
    /// Pump only: how many silent blocks may still pass before the first sound is logged; negative once it has been.
    int silentBlocksLeft = 30;

    std::mutex mutex;
    std::condition_variable changed;
    U7Audio ring;
    int targetSamples = kRingTarget;
    bool active = true;
    /// The producer waits for the scene's lock, to read the next steps.
    bool readingScene = false;

    std::thread producer;
    std::unique_ptr<QThread> pump;
};

PreviewAudio::PreviewAudio(SceneBaseContainer& scene, const U7Time& start) : m_mix(std::make_shared<Mix>(scene, start))
{
    Mix& mix = *m_mix;
    mix.producer = std::thread([&mix] { mix.AudioProduceLoop(); });
    mix.pump.reset(QThread::create([&mix] { mix.AudioPumpLoop(); }));
    mix.pump->setObjectName("U7AudioPump");
    // The producer reads the scene for the first sound, so a thread that holds it starts without.
    if (scene_waits::MayWait(scene_waits::kSoundThreads, "PreviewAudio::PreviewAudio")) {
        std::unique_lock lock(mix.mutex);
        mix.changed.wait_for(lock, kLongestPrefill, [&mix] { return mix.ring.SampleCount() >= kRingTarget / 2; });
    }
    mix.pump->start();
}

PreviewAudio::~PreviewAudio()
{
    m_mix->End();
    // The producer may be waiting for a scene that this thread holds: the threads then end once the hold is over.
    if (scene_waits::MayWait(scene_waits::kSoundThreads, "PreviewAudio::~PreviewAudio"))
        m_mix->Join();
    else
        scene_waits::EndThreadAfterHolds([mix = m_mix] { mix->Join(); });
}

void PreviewAudio::PrepareForFrame(std::chrono::milliseconds lastFrameTime)
{
    if (!scene_waits::MayWait(scene_waits::kSoundThreads, "PreviewAudio::PrepareForFrame"))
        return;
    Mix& mix = *m_mix;
    std::unique_lock lock(mix.mutex);
    if (lastFrameTime > kSlowFrame) {
        mix.targetSamples = kRingCapacity;
        mix.changed.notify_all();
    }
    mix.changed.wait_for(lock, kLongestTopUp,
                         [&mix] { return !mix.readingScene || mix.ring.SampleCount() >= mix.targetSamples * 3 / 4; });
}

void PreviewAudio::Mix::End()
{
    {
        const std::scoped_lock lock(mutex);
        active = false;
    }
    changed.notify_all();
    voices.Cancel();
}

void PreviewAudio::Mix::Join()
{
    producer.join();
    pump->wait();
}

void PreviewAudio::Mix::AudioProduceLoop()
{
    for (;;) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !active || NeedsMore(); });
            if (!active)
                return;
            readingScene = planned.empty();
        }
        if (planned.empty()) {
            // A whole ring's worth at once: the lock may be hard to come by again while frames are slow.
            const int steps = (targetSamples + U7Audio::kSamplesPerStep - 1) / U7Audio::kSamplesPerStep;
            for (SoundStep& step : PlanSound(scene, nextStep, steps, kSoundClipsReadAtOnce))
                planned.push_back(std::move(step));
            nextStep += U7Time::FromFrame(std::ssize(planned));
            {
                const std::scoped_lock lock(mutex);
                readingScene = false;
            }
            changed.notify_all();
        }

        const U7Audio step = voices.Play(planned.front());
        planned.pop_front();
        const std::scoped_lock lock(mutex);
        ring.Append(step.Data(), step.SampleCount());
        changed.notify_all();
    }
}

void PreviewAudio::Mix::AudioPumpLoop()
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
        if (const std::scoped_lock lock(mutex); !active)
            return loop.quit();
        if (speaker.EnsureStarted())
            Pump(speaker);
    });
    timer.start(kPumpInterval);
    loop.exec();
}

void PreviewAudio::Mix::Pump(Speaker& speaker)
{
    const int room = speaker.FreeSamples();
    std::unique_lock lock(mutex);
    const U7Audio block = ring.Take(room);
    lock.unlock();
    if (block.SampleCount() == 0)
        return;
    changed.notify_all();
    speaker.Write(block);

    if (silentBlocksLeft < 0)
        return;
    const auto [lowest, highest] = std::ranges::minmax(block.Values());
    const int peak = std::max(-lowest, +highest);
    silentBlocksLeft = peak > 0 ? -1 : silentBlocksLeft - 1;
    if (silentBlocksLeft < 0)
        qCInfo(lcSound) << "Preview audio ->" << speaker.Description() << "peak" << peak << "samples"
                        << block.SampleCount() << "state" << speaker.State();
}
