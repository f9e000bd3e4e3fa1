// The sound and the marks of U7VideoClip.

#include "clips/U7VideoClip.h"

#include "convert/U7VideoProxyContext.h"

namespace {

/// Tells the audio context to go on at the speed it has.
constexpr float kKeepSpeed = -1;

} // namespace

// Volume, fades and the fade range are handed over before AudioPlay, so that the sound for this
// time starts with its own settings. Nothing happens while no sound is open.
void U7VideoClip::PlayAudio(std::int64_t ms)
{
    if (!m_media.SoundOpen())
        return;
    const U7Time time(ms, true);
    m_media->SetVolume(GetVolume(GetOffsetFrame(time)));
    m_media->SetVolumeScale(m_volumeScale);
    m_media->SetFadeIn(m_fadeIn);
    m_media->SetFadeOut(m_fadeOut);
    // The fade range is the clip's start and end on the timeline turned into media positions, the
    // same unit as the position given to AudioPlay.
    m_media->SetFadeMediaRange(MediaPositionAt(m_trackPos), MediaPositionAt(GetEndPos()), m_playSpeed);
    m_media->AudioPlay(MediaPositionAt(time), ms, AudioSpeedAt(time));
}

// Gives as values what PlayAudio sets on the media, without touching the playback. A setting added
// to one belongs in the other too, or the two will sound different.
std::optional<SoundingClip> U7VideoClip::SoundAt(std::int64_t timelineMs) const
{
    if (!m_media.SoundOpen())
        return std::nullopt;
    const U7Time time(timelineMs, true);
    return SoundingClip{.clipId = GetIDString(),
                        .path = m_media.SoundPath(),
                        .mediaMs = MediaPositionAt(time),
                        .timelineMs = timelineMs,
                        .speed = AudioSpeedAt(time),
                        .volume = GetVolume(GetOffsetFrame(time)),
                        .volumeScale = m_volumeScale,
                        .fadeIn = m_fadeIn,
                        .fadeOut = m_fadeOut,
                        .fadeStartMs = MediaPositionAt(m_trackPos),
                        .fadeEndMs = MediaPositionAt(GetEndPos()),
                        .fadeSpeed = m_playSpeed,
                        .describedMs = m_soundLengthMs};
}

/// The speed that takes the sound from this frame's media position to the next frame's.
float U7VideoClip::AudioSpeedAt(const U7Time& time) const
{
    if (!m_curve.IsOn())
        return m_playSpeed;
    const std::int64_t mediaMs = MediaPositionAt(time + U7Time::FromFrame(1)) - MediaPositionAt(time);
    // Media milliseconds per frame times frames a second, over 1000: at 25 frames a second, 80 ms
    // of media in one frame would give speed 2. Where the position does not advance there is no
    // speed to derive, so the last one stays.
    return mediaMs > 0 ? static_cast<float>(mediaMs) * U7Time::kFrameRate / 1000.0f : kKeepSpeed;
}

U7Audio U7VideoClip::GetPlayAudio()
{
    return m_media->AudioGetPlayAudio();
}

std::vector<float> U7VideoClip::GetAudioData(int msPerValue)
{
    return m_hasAudio ? GetAudioDataForBeatDetection(msPerValue, U7AudioFrequencyBand::Full) : std::vector<float>();
}

std::vector<float> U7VideoClip::GetAudioDataForBeatDetection(int msPerValue, U7AudioFrequencyBand band)
{
    // Only the reversed copy replaces the material here; an enhanced copy in use does not change
    // which file is read.
    const bool playsReversed = m_reversePlay && m_reversed.Exists();
    return DoGetAudioData(playsReversed ? MaterialOfFile(m_reversed.Path()) : m_material, msPerValue, band);
}

void U7VideoClip::SetSoundOpen(bool open)
{
    if (open && m_media.Open())
        m_media->AudioInitialize(m_media.FilePath());
    else
        m_media->AudioUnitialize();
    // Taken from what really opened, so a file without sound leaves this false even when `open`
    // was asked for.
    m_hasAudio = m_media.SoundOpen();
    m_soundLengthMs = m_media->AudioDuration();
}

void U7VideoClip::SetSoundSplit(bool split)
{
    if (split == m_audioSplitted)
        return;
    m_audioSplitted = split;
    SetSoundOpen(!split);
}

bool U7VideoClip::SetAudioSplitted()
{
    // A clip already split has no open sound and skips this, yet still returns true.
    if (m_hasAudio)
        SetSoundSplit(true);
    return m_audioSplitted;
}

bool U7VideoClip::RestoreAudio()
{
    SetSoundSplit(false);
    return m_hasAudio;
}

std::int64_t U7VideoClip::MarkPositionAt(const U7Time& time) const
{
    // Both ends of the clip count as inside; -1 stands for no position.
    if (time < m_trackPos || time > GetEndPos())
        return -1;
    return m_curve.IsOn() ? ConvertToClipTime(time) : ScaleTimeToClip(time.toNormalTime());
}

std::set<U7Time> U7VideoClip::GetMarks() const
{
    // With a curve, marks count from the start of the played range: for a start of 2000, a mark at
    // 5000 is scaled as 3000. At constant speed it is scaled as 5000.
    const std::int64_t origin = m_curve.IsOn() ? m_materialStartPos : 0;
    std::set<U7Time> times;
    for (const std::int64_t mark : CaptureMarkState().marks)
        times.insert(ApplyTimeScale(mark - origin));
    return times;
}

U7Time U7VideoClip::LocalMarkToTimelineTime(std::int64_t position) const
{
    return m_trackPos + ApplyTimeScale(position - m_materialStartPos);
}
