#pragma once

#include "foundation/U7Time.h"

#include <QtGlobal>

#include <chrono>
#include <memory>

class SceneBaseContainer;

/// The sound of one run of playback, heard for as long as this object lives. A producer thread mixes the scene ahead
/// into a ring, and a pump thread moves the ring to the speaker. Without a speaker playback is silent. The producer
/// holds the scene's lock only to read what sounds in the next steps (`PlanSound`); it opens, decodes and mixes the
/// files without it (`SoundVoices`), so an edit waits for no file, and sees its change heard from the next reading on.
/// Owned by the play thread, which does not hold the scene's lock in any call. A thread that does neither waits for the
/// first sound nor for the threads to end: they end once its hold is over, and own all that they use until then.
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
    /// What the two threads share with this object.
    struct Mix;

    std::shared_ptr<Mix> m_mix;
};
