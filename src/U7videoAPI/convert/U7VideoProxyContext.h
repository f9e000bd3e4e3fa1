#pragma once

#include "media/U7VideoContext.h"

#include <mutex>
#include <optional>

class U7Audio;
class U7AudioContext;
class U7Material;

/// The media of one video clip: its pictures, from the source or from a proxy that seeks faster once the
/// `U7VideoProxyManager` has made one, and its sound. The calls mean what those of `U7VideoContext` and
/// `U7AudioContext` mean. One thread at a time, except `setProxyVideo`.
class U7VideoProxyContext {
public:
    U7VideoProxyContext();
    ~U7VideoProxyContext();

    /// Whether `Initialize` may ask for a proxy; on by default.
    void SetAutoProxy(bool enabled) { m_autoProxy = enabled; }

    /// Opens the material's local file, or its copy from the cloud media cache. Where the clip waits for a copy where
    /// it is made (`ArrivedMedia::WaitsHere`), a script's thread waits for it and any other opens the address itself;
    /// on the window's thread an address is never opened, and the answer is false until the copy is there.
    bool Initialize(const U7Material& material);
    void Unitialize();
    bool Initialized() const { return m_source.Initialized(); }
    bool HasImage() const { return m_source.Initialized(); }

    /// Hands over a finished proxy, from any thread. It is taken up at the next change of position.
    void setProxyVideo(const QString& path);
    /// Whether the current picture comes from a proxy.
    bool UsesProxy() const { return m_usesProxy; }

    // These always describe the source.
    std::int64_t GetDuration() const { return m_source.GetDuration(); }
    QString GetFilePath() const { return m_source.GetFilePath(); }
    const VideoParam& GetVideoParam() const { return m_source.GetVideoParam(); }
    std::int64_t GetFrameDurationMs() const { return m_source.GetFrameDurationMs(); }
    std::vector<QImage> GetPreview(std::int64_t ms, int count, int width, int height);

    void SetFormatConvertByOpenGL(bool enabled);
    void Play(std::int64_t ms);
    void Preview(std::int64_t ms) { Play(ms); }
    void SetPlayPos(std::int64_t ms);
    bool GetKeyFrame(std::int64_t ms, bool convert);
    bool EnsureCpuPlayFrame(std::int64_t ms = -1);
    /// Whether `Play(ms)` would decode nothing: the decoder that it would choose already stands on that frame.
    bool StandsAt(std::int64_t ms) const;
    bool HoldsFrame() const { return Active().HoldsFrame(); }
    bool PlayEnd() const { return Active().PlayEnd(); }
    bool ReadFailed() const { return Active().ReadFailed(); }
    std::optional<U7VideoContext::VersionLook> VersionLookDue() const { return Active().VersionLookDue(); }
    bool ReadFailed(const std::optional<U7VideoContext::VersionLook>& look) const { return Active().ReadFailed(look); }
    /// Of the source, as `U7VideoContext::SetRecordedLength`; a proxy is made of the file as it is.
    void SetRecordedLength(std::int64_t ms) { m_source.SetRecordedLength(ms); }
    /// The length of the sound as `AudioInitialize` found it; 0 without one.
    std::int64_t AudioDuration() const;
    VideoFramePlanes GetFramePlanes() const { return Active().GetFramePlanes(); }
    U7Image GetPlayFrame() const { return Active().GetPlayFrame(); }
    std::int64_t GetPlayFrameTime() const { return Active().GetPlayFrameTime(); }

    bool AudioInitialize(const QString& path);
    bool AudioInitialized() const;
    QString AudioFilePath() const;
    void AudioUnitialize();
    void AudioSetPlayPos(std::int64_t mediaMs, std::int64_t timelineMs);
    void AudioPlay(std::int64_t mediaMs, std::int64_t timelineMs, float speed);
    U7Audio AudioGetPlayAudio();
    bool AudioReadFailed() const;
    /// The timeline time of the last `AudioSetPlayPos` or `AudioPlay`.
    std::int64_t GetAudioPrePlayTime() const;
    float GetFadeIn() const;
    float GetFadeOut() const;
    void SetFadeIn(float seconds);
    void SetFadeOut(float seconds);
    void SetFadeMediaRange(std::int64_t startMs, std::int64_t endMs, double speed);
    float GetVolume() const;
    void SetVolume(float volume);
    void SetVolumeScale(float scale);
    void SetPlaySpeed(float speed);

private:
    const U7VideoContext& Active() const { return m_usesProxy ? m_proxy : m_source; }
    U7VideoContext& ChooseDecoder();

    U7VideoContext m_source;
    U7VideoContext m_proxy;
    bool m_usesProxy = false;
    bool m_autoProxy = true;

    mutable std::mutex m_offerMutex;
    QString m_offeredProxy;

    std::unique_ptr<U7AudioContext> m_audio;
};
