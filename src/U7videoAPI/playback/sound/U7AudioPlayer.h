#pragma once

#include "playback/sound/Speaker.h"
#include "playback/sound/U7SoundCompositor.h"

#include <optional>

/// Plays sound step by step through an output of its own, for a caller that keeps the time itself. One thread.
class U7AudioPlayer {
public:
    /// False when there is no output.
    bool Initialize();
    void Uninitialize() { m_speaker.reset(); }
    bool Initialized() const { return m_speaker.has_value(); }
    void SetThread(QThread* thread);

    /// Plays the step that the clips have just played.
    void Play(const std::vector<U7TrackClip*>& clips);
    /// Queues the block and plays one step of what is queued.
    void Play(const U7Audio& block);

private:
    std::optional<Speaker> m_speaker;
    std::unique_ptr<U7SoundCompositor> m_mixer = GetSoundCompositor();
};
