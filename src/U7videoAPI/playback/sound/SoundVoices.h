#pragma once

#include "Audio/U7AudioContext.h"
#include "playback/sound/SoundPlan.h"
#include "playback/sound/U7SoundCompositor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

/// Plays planned steps of sound, each sounding clip on a voice of its own, and mixes them. It never reads the draft, so
/// it holds nothing of it while files are opened and decoded, and an edit that deletes a clip meanwhile takes nothing
/// from it. A voice opens its reader at its first step and closes it at the first step that goes without it; the voices
/// of a step are opened and played side by side. However many voices play, the files that their readers hold open at
/// once are bounded in number (`u7video::av::FileInput`). One thread at a time, except `Cancel`.
class SoundVoices {
public:
    /// The mix of the step, always one whole step long.
    U7Audio Play(const SoundStep& step);
    /// Any thread: the step being played, and any later one, leaves out the voices it has not come to yet.
    void Cancel() { m_cancelled = true; }
    std::size_t VoiceCount() const { return m_voices.size(); }

private:
    struct Voice {
        std::unique_ptr<U7AudioContext> context;
        QString path;
        bool opened = false;
        std::uint64_t lastStep = 0;
    };

    void PlayVoice(Voice& voice, const SoundingClip& sound) const;

    std::unordered_map<QString, Voice> m_voices;
    U7SoundCompositorCPU m_mixer;
    std::uint64_t m_step = 0;
    std::atomic<bool> m_cancelled = false;
};
