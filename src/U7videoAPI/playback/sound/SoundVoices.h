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
    /// Mixes on the processor.
    SoundVoices();
    /// Mixes with `mixer`, started here once, as a mixer on a device of its own is costly to start.
    explicit SoundVoices(std::unique_ptr<U7SoundCompositor> mixer);

    /// The mix of the step, always one whole step long.
    U7Audio Play(const SoundStep& step);
    /// The file of the first voice of the last step that could not be read as far as the step needs it: one that is
    /// there and no longer opens, or that ends before its end because it was cut short or is damaged. Empty when every
    /// voice was read; a file taken away is missing rather than unreadable. Such a voice is silent, which playback may
    /// put up with and a film may not.
    const QString& UnreadFile() const { return m_unreadFile; }
    /// Any thread: the step being played, and any later one, leaves out the voices it has not come to yet.
    void Cancel() { m_cancelled = true; }
    std::size_t VoiceCount() const { return m_voices.size(); }

private:
    struct Voice {
        std::unique_ptr<U7AudioContext> context;
        QString path;
        bool opened = false;
        /// Whether its file did not open.
        bool unopened = false;
        std::uint64_t lastStep = 0;
    };

    static void PlayVoice(Voice& voice, const SoundingClip& sound);

    std::unordered_map<QString, Voice> m_voices;
    std::unique_ptr<U7SoundCompositor> m_mixer;
    std::uint64_t m_step = 0;
    QString m_unreadFile;
    std::atomic<bool> m_cancelled = false;
};
