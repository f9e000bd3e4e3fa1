/*
 * Mixes clips or queued blocks one step at a time and writes the result to a speaker, playing
 * nothing without one.
 */
#include "playback/sound/U7AudioPlayer.h"

bool U7AudioPlayer::Initialize()
{
    m_mixer->Initialize();
    if (!m_speaker.emplace(U7Audio::kSampleRate * U7Audio::kBytesPerSample).EnsureStarted())
        m_speaker.reset();
    return Initialized();
}

void U7AudioPlayer::SetThread(QThread* thread)
{
    if (m_speaker)
        m_speaker->MoveToThread(thread);
}

void U7AudioPlayer::Play(const std::vector<U7TrackClip*>& clips)
{
    if (m_speaker)
        m_speaker->Write(m_mixer->MixClips(clips));
}

void U7AudioPlayer::Play(const U7Audio& block)
{
    if (!m_speaker)
        return;
    // Compositor mixes the whole block; what exceeds one step waits in the mixer for the next
    // call.
    m_mixer->AddSoundData(0, block);
    m_mixer->Compositor();
    m_speaker->Write(m_mixer->Consume(U7Audio::kSamplesPerStep));
}
