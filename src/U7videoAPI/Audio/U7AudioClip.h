#pragma once

#include "Audio/U7AudioContext.h"
#include "Audio/U7AudioInterface.h"
#include "Audio/U7MarkableClip.h"
#include "clipmodel/U7TrackClip.h"

/// The clip of audio tracks: the sound of one file at a constant speed, with a keyframed volume, fades and marks.
/// A clip whose file does not open is lost and silent.
class U7AudioClip : public U7TrackClip, public U7AudioInterface, public U7MarkableClip {
public:
    static constexpr int kVolumeId = 4;

    explicit U7AudioClip(const U7Material* material);

    bool Initialize(const U7PreviewSetting& setting) override;
    bool RelinkMaterial(const U7Material& material, const U7PreviewSetting& setting) override;
    bool IsMaterialLost() const { return m_materialLost; }
    /// The length of the clip's file as it was measured, and as the scene record keeps it while the file is lost, so
    /// that a file offered in its place can be checked; 0 when it was never measured.
    int MeasuredLengthMs() const;
    /// Knows its file by the length that `original`, a clip of the same file, knows it by: a piece cut off a clip whose
    /// file was replaced by a shorter one since its length was recorded is told by that length as the clip is.
    void TakeMeasureOf(const U7AudioClip& original);

    void SetPlayPos(const U7Time& time) override;
    void Play(std::int64_t timeMs, PlayContent content) override;
    void PlayAudio(std::int64_t timeMs) override;
    U7Audio GetPlayAudio() override { return m_context.GetPlayAudio(); }
    std::optional<SoundingClip> SoundAt(std::int64_t timelineMs) const override;
    bool MediaReadFailed() const override;
    std::vector<float> GetAudioData(int msPerValue) override;

    float GetPlaySpeed() const { return m_playSpeed; }
    /// The clip's length on the timeline follows. Anything but a positive number means 1.
    void SetPlaySpeed(float speed);
    bool HasTimeScale() const override { return m_playSpeed != 1; }
    double TimeScaleFactor() const override { return m_playSpeed; }
    using U7TrackClip::ConvertToClipTime;
    std::int64_t ConvertToClipTime(const U7Time& time) const override;

    /// A linear gain.
    float GetVolume(int frameOffset) const;
    /// A further factor on the volume, which a template sets on its music.
    void SetVolumeScale(float scale) { m_context.SetVolumeScale(scale); }
    /// In seconds.
    float GetFadeIn() const { return m_context.GetFadeIn(); }
    float GetFadeOut() const { return m_context.GetFadeOut(); }
    void SetFadeIn(float seconds) { m_context.SetFadeIn(seconds); }
    void SetFadeOut(float seconds) { m_context.SetFadeOut(seconds); }

    /// Whether this is the sound split off a video clip.
    bool IsSrcFromVideo() const { return m_srcFromVideo; }
    void SetSrcFromVideo() { m_srcFromVideo = true; }

    std::set<U7Time> GetMarks() const override;
    U7Time LocalMarkToTimelineTime(std::int64_t position) const override;

    void GetParameters(ParamMap& params, bool omitDefaults) const override;
    std::span<const ParamSpec* const> ParamSpecs() const override;
    void SetParameters(const ParamMap& params) override;
    bool LoadScene(const ClipData& data, U7SceneLoadContext& context) override;
    void serialize(QDataStream& out) const override;
    void deserialize(QDataStream& in) override;

protected:
    std::int64_t MarkPositionAt(const U7Time& time) const override;

private:
    /// Re-times nothing. True when the speed is another one now.
    bool StorePlaySpeed(float speed);
    static const ParamTable<U7AudioClip>& Params();
    bool OpenMaterial();
    std::int64_t MaterialTimeAt(const U7Time& time) const;
    void UpdateFadeRange();
    std::pair<std::int64_t, std::int64_t> FadeRange() const;

    U7AudioContext m_context;
    U7FloatAnimProperty m_volume{kVolumeId, 1.0f};
    bool m_srcFromVideo = false;
    bool m_materialLost = false;
    float m_playSpeed = 1;
    /// Measured when first asked for, of `m_measuredFile`; a file does not change while the clip names it.
    mutable int m_measuredMs = 0;
    mutable QString m_measuredFile;
};
