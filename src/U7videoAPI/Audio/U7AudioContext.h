#pragma once

#include "Audio/U7Audio.h"

#include <QString>

#include <cstdint>
#include <memory>

class AudioStream;

/// Plays the sound of one media file against the timeline clock, with speed, volume and fades.
/// Each `Play` yields the 1470 samples of one timeline frame, the first of which is the one at the media time asked
/// for. Opening only probes the file: the decoder opens on first use and closes when idle. One thread at a time.
class U7AudioContext {
public:
    struct AudioParam {
        int sampleFormat = -1;
        int channels = 0;
        int sampleRate = 0;
        int timeBaseNum = 0;
        int timeBaseDen = 1;
    };

    U7AudioContext() = default;
    ~U7AudioContext();
    Q_DISABLE_COPY_MOVE(U7AudioContext)

    /// False when the file has no sound that can be decoded.
    bool Initialize(const QString& path);
    /// Closes the file. Speed, volume and fades stay.
    void Unitialize();
    bool Initialized() const { return !m_path.isEmpty(); }

    std::int64_t GetDuration() const { return m_durationMs; }
    QString GetFilePath() const { return m_path; }
    const AudioParam* GetAudioParam() const { return &m_param; }

    float GetVolume() const { return m_volume; }
    void SetVolume(float volume) { m_volume = volume; }
    /// A further factor on the volume.
    float GetVolumeScale() const { return m_volumeScale; }
    void SetVolumeScale(float scale) { m_volumeScale = scale; }
    /// Fades are in seconds of timeline time; neither takes more than half of the fade range.
    float GetFadeIn() const { return m_fadeIn; }
    float GetFadeOut() const { return m_fadeOut; }
    void SetFadeIn(float seconds) { m_fadeIn = seconds; }
    void SetFadeOut(float seconds) { m_fadeOut = seconds; }
    /// The part of the media that the fades refer to, and the speed at which it is played.
    void SetFadeMediaRange(std::int64_t startMs, std::int64_t endMs, double speed);
    /// Changes the tempo and keeps the pitch. Anything but a positive number is ignored.
    void SetPlaySpeed(float speed);

    /// Keeps the stream from the first `Play` until this closes, whatever the pool of open streams closes meanwhile:
    /// for a voice that plays on, step after step, among more sounds than the pool keeps open. Its file is one of those
    /// that the process holds open in bounded number, given back while others are read and opened again when needed.
    void KeepStreamOpen() { m_keepOpen = true; }

    /// Tells that the play head has jumped. Cheap: the seek happens in the next `Play`.
    void SetPlayPos(std::int64_t mediaMs, std::int64_t timelineMs);
    /// One play step. A positive `speed` replaces the play speed. A step that does not follow the last one seeks.
    void Play(std::int64_t mediaMs, std::int64_t timelineMs, float speed = -1);
    /// The samples of the last step: fewer than a whole step at the end of the media, none after it.
    U7Audio GetPlayAudio() const { return m_output; }
    bool PlayEnd() const { return !Initialized() || m_ended; }
    /// Whether the last step came short because the file could not be read to its end: one cut short or damaged, or
    /// one that states a length shorter, by more than a step or two, than the length described before and the position
    /// reached: another file put in its place.
    bool ReadFailed() const { return m_readFailed; }
    /// The length that the media had when their clip took them; 0 when unknown.
    void SetDescribedLength(std::int64_t ms) { m_describedMs = ms; }
    /// The timeline time of the last `Play` or `SetPlayPos`.
    std::int64_t GetPrePlayTime() const { return m_lastTimelineMs; }

private:
    double FadeGain(double mediaMs) const;
    void SetFadeInOutVolume(double startMs, double endMs);

    QString m_path;
    AudioParam m_param;
    std::int64_t m_durationMs = 0;
    std::int64_t m_describedMs = 0;
    /// Owned by the pool of open streams, which may close it between two steps.
    std::weak_ptr<AudioStream> m_stream;
    /// The same stream, held while `m_keepOpen`.
    std::shared_ptr<AudioStream> m_heldStream;
    bool m_keepOpen = false;
    U7Audio m_output;
    bool m_ended = false;
    bool m_readFailed = false;
    bool m_jumped = true;
    std::int64_t m_lastTimelineMs = 0;

    float m_speed = 1;
    float m_volume = 1;
    float m_volumeScale = 1;
    float m_fadeIn = 0;
    float m_fadeOut = 0;
    std::int64_t m_fadeStartMs = -1;
    std::int64_t m_fadeEndMs = -1;
    double m_fadeSpeed = 1;
};
