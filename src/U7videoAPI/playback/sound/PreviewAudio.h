#pragma once

#include "foundation/U7Time.h"
#include "playback/sound/SoundVoices.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class SceneBaseContainer;
class Speaker;

/// The sound of one run of playback, heard for as long as this object lives. A producer thread mixes the scene ahead
/// into a ring, and a pump thread moves the ring to the speaker. Without a speaker playback is silent. The producer
/// holds the scene's lock only to read what sounds in the next steps (`PlanSound`); it opens, decodes and mixes the
/// files without it (`SoundVoices`), so an edit waits for no file, and sees its change heard from the next reading on.
/// Owned by the play thread, which must not hold the scene's lock in any call.
class PreviewAudio {
public:
    /// Returns once enough is mixed for the sound to start.
    PreviewAudio(SceneBaseContainer& scene, const U7Time& start);
    ~PreviewAudio();
    Q_DISABLE_COPY_MOVE(PreviewAudio)

    /// Drawing a frame keeps the producer out of the scene, so one that waits to read the scene gets its turn first.
    /// After a slow frame it mixes further ahead.
    void PrepareForFrame(std::chrono::milliseconds lastFrameTime);

private:
    void AudioProduceLoop();
    void AudioPumpLoop();
    void Pump(Speaker& speaker);
    bool NeedsMore() const { return m_ring.SampleCount() < m_targetSamples; }

    SceneBaseContainer& m_scene;
    SoundVoices m_voices;
    /// Producer only: steps read from the scene and not yet mixed, and the time of the first step after them.
    std::deque<SoundStep> m_planned;
    U7Time m_nextStep;
    /// Pump only: how many silent blocks may still pass before the first sound is logged; negative once it has been.
    int m_silentBlocksLeft = 30;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    U7Audio m_ring;
    int m_targetSamples;
    bool m_active = true;
    /// The producer waits for the scene's lock, to read the next steps.
    bool m_readingScene = false;

    std::thread m_producer;
    std::unique_ptr<QThread> m_pump;
};
