#pragma once

#include "Audio/U7AudioInterface.h"
#include "Audio/U7MarkableClip.h"
#include "clipmodel/ArrivedMedia.h"
#include "clips/FrameDecodes.h"
#include "clips/PlaybackCopy.h"
#include "clips/SpeedCurve.h"
#include "clips/VisualClip.h"
#include "media/VideoFramePlanes.h"

#include <QList>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class U7VideoProxyContext;
struct U7FacePrivacyAnalysis;

/// Plays the pictures and the sound of one video file, at a constant speed or along a speed curve, or plays a reversed
/// or enhanced copy in its place. Opening costs no decoder: the media context opens one when a picture is needed.
class U7VideoClip : public VisualClip, public U7AudioInterface, public U7MarkableClip {
public:
    explicit U7VideoClip(const U7Material* material);
    ~U7VideoClip() override;

    /// Whether clips opened from now on may ask for a proxy.
    static void SetGenProxyVideo(bool enabled);

    /// @name Media
    /// @{
    /// Always true: a file that does not open makes the material lost. On the window's thread a cloud file not yet in
    /// the cache is asked for and the clip stays lost, with the length that its record gives, until it has come.
    bool Initialize(const U7PreviewSetting& setting) override;
    void Unitialize() override;
    /// Keeps the clip's place, length and placement. Always true.
    bool RelinkMaterial(const U7Material& material, const U7PreviewSetting& setting) override;
    /// Makes another file the material, played to its end. False, with nothing changed, when it does not open. On the
    /// window's thread a cloud file not yet in the cache is asked for: the clip is lost over its range until it comes,
    /// when it is taken up and the range fitted to it (`AwaitsMedia`).
    bool setFilePath(const QString& path);
    /// The same, played from `startMs` of the file for `rawDurationMs` (to its end for 0 or less), never past its end.
    bool ReplaceSource(const QString& path, std::int64_t startMs, std::int64_t rawDurationMs);
    /// The reversed or enhanced copy in use, else the material's file.
    QString GetPlaybackDecodePath() const;
    /// Width over height; 0 when the media does not open. Opens media not yet open, as for a clip that is being made:
    /// for a clip in the scene, what another thread may be reading, use `OpenedAspectRatio`.
    float GetAspectRatio();
    /// Width over height of the media that the clip opened last, kept while they are lost; 0 when it never opened any.
    /// Opens nothing and reads nothing that another thread writes, so painting asks it without the scene's lock.
    float OpenedAspectRatio() const { return m_openedAspect; }
    /// Frames a second of the played file; 0 when it states none.
    double GetMediaFrameRate() const;
    /// Whether the clip shows a picture at the time it was played to, and that picture has no transparent pixel.
    bool ShowsOpaquePicture() const;
    void GetDraftMediaResource(std::set<QString>& files) const override;
    /// @}

    /// @name Pictures
    /// @{
    void SetPlayPos(const U7Time& time) override;
    void Play(std::int64_t ms, PlayContent content) override;
    void Preview(const U7Time& time) override;
    /// Also while the clip's cloud file is still on its way, and after it could not be fetched: a film made then would
    /// show the stand-in in its place. Not while the clip plays its reversed or enhanced copy instead.
    bool MediaReadFailed() const override;
    /// Whether the clip waits for its cloud file, which it takes up when it comes.
    bool AwaitsMedia() const { return m_awaitsMedia; }
    /// The media that the clip plays, shared, for a look at them without the scene's lock.
    SharedVideoMedia SharedMedia() const { return m_media; }
    /// For a clip just made of a material whose file is on its way and whose length nobody knows: it is
    /// `PendingMedia::kLengthUntilItComesMs` long meanwhile, and plays the whole file once it has come. False, with
    /// nothing changed, for any other clip.
    bool TakeWholeFileWhenItComes();
    /// Whether the file that came to such a clip was longer than the room before the clip after it, and the clip ends
    /// there: true once, for whoever then gives the clip the rest of its file.
    bool TakeRestOfFileCut() { return std::exchange(m_restOfFileCut, false); }
    /// Whether the clip's cloud file could not be fetched (the cache has told the user why), or did not open.
    bool MediaFetchFailed() const { return m_fetchFailed; }
    /// The current frame as the decoder made it, for the GPU; false when it has to be `GetPlayFrame`.
    VideoFramePlanes GetFramePlanes() const;
    /// Whether the current frame has faces to hide, so that it must be drawn from `GetPlayFrame`.
    bool CoversFacesNow() const;
    U7Image GetPlayFrame() override;
    U7Image GetKeyFrame(const U7Time& time) override;
    U7Image GetFirstFrame() override;
    std::pair<int, int> GetImageSize(int canvasWidth, int canvasHeight) override;
    ImageParam GetDefaultParam(int canvasWidth, int canvasHeight) override;
    /// @}

    /// @name Time and speed
    /// @{
    bool HasTimeScale() const override { return m_playSpeed != 1.0f || m_curve.IsOn(); }
    double TimeScaleFactor() const override { return m_playSpeed; }
    U7Time ApplyTimeScale(std::int64_t mediaMs) const override;
    std::int64_t ReverseTimeScale(std::int64_t timelineMs) const override;
    using U7TrackClip::ConvertToClipTime;
    using U7TrackClip::ToLocalTime;
    std::int64_t ConvertToClipTime(const U7Time& time) const override;
    std::int64_t ToLocalTime(std::int64_t ms) const override;
    U7Time ClipGlobalToLocalTime(std::int64_t offsetMs) const override;
    /// The played range in the media, and on the timeline.
    QList<qint64> GetClipStartEnd() const;
    QList<U7Time> GetClipGlobalStartEnd() const;

    float GetPlaySpeed() const { return m_playSpeed; }
    /// A new speed replaces the speed curve. Anything but a positive number counts as 1.
    void SetPlaySpeed(float speed);

    /// Stores a curve's type and points; `SetPlaySpeedCurve` makes it take effect.
    void SetCurveData(SpeedCurveType type, const SpeedCurvePoints& points);
    void GetCurveData(SpeedCurveType& type, SpeedCurvePoints& points) const;
    void GetSpeedCurveCP(SpeedCurveType type, SpeedCurvePoints& points) const { points = m_curve.Points(type); }
    /// Re-times the clip and its keyframes. No samples switch the curve off.
    void SetPlaySpeedCurve(const std::vector<SpeedCurveSampleData>& samples);
    /// Empty without a curve; see `SpeedCurveUtil`.
    const std::vector<std::int64_t>& GetPlaySpeedCurveTimes() const { return m_curve.Times(); }
    /// Tells the curve editor that the points have changed behind its back.
    bool IsSpeedCurveDirty() const { return m_curveDirty; }
    void ClearSpeedCurveDirty() { m_curveDirty = false; }
    /// @}

    /// @name Sound and marks
    /// @{
    void PlayAudio(std::int64_t ms) override;
    U7Audio GetPlayAudio() override;
    std::optional<SoundingClip> SoundAt(std::int64_t timelineMs) const override;
    std::vector<float> GetAudioData(int msPerValue) override;
    /// Also for a clip whose sound has been split off.
    std::vector<float> GetAudioDataForBeatDetection(int msPerValue, U7AudioFrequencyBand band);

    float GetVolume(int frame) const { return m_volume.GetValueAtTime(frame); }
    /// A further factor on the volume, which a template puts on its clips. It is not stored.
    void SetVolumeScale(float scale) { m_volumeScale = scale; }
    /// In seconds of timeline time.
    float GetFadeIn() const { return m_fadeIn; }
    float GetFadeOut() const { return m_fadeOut; }
    void SetFadeIn(float seconds) { m_fadeIn = seconds; }
    void SetFadeOut(float seconds) { m_fadeOut = seconds; }

    /// Whether the sound has been moved to an audio clip of its own.
    bool AudioSplitted() const { return m_audioSplitted; }
    /// Only a clip with sound can be split. Returns whether it is.
    bool SetAudioSplitted();
    /// Returns whether the clip has sound again.
    bool RestoreAudio();

    std::set<U7Time> GetMarks() const override;
    U7Time LocalMarkToTimelineTime(std::int64_t position) const override;
    /// @}

    /// @name Reversed and enhanced copies
    /// A call that returns false has changed nothing.
    /// @{
    bool IsReversePlay() const { return m_reversePlay; }
    /// Stays known after `RestoreOriginalMedia`.
    QString GetReverseMediaPath() const { return m_reversed.Path(); }
    /// Plays `path`, a reversal of the played range, and mirrors the marks.
    bool ApplyReversedMedia(const QString& path);
    bool RestoreOriginalMedia();

    /// 0 when not enhanced.
    int GetEnhanceLevel() const { return m_enhanceLevel; }
    /// The file to make an enhanced copy of.
    QString GetEnhanceSourcePath() const;
    /// Refused while reversed.
    bool ApplyEnhancedMedia(const QString& path, int level);
    bool ClearEnhancedMedia();
    /// @}

    /// @name Records
    /// @{
    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    /// A picture's and a sound's.
    std::span<const ParamSpec* const> ParamSpecs() const override;
    /// Opens no file: the keys of the copies take effect in `LoadScene`.
    void SetParameters(const ParamMap& params) override;
    void TakeMeasuresOf(const VisualClip& original) override;
    /// First brings the copies into the draft.
    ClipData SaveScene(U7SceneSaveContext& context) const override;
    bool LoadScene(const ClipData& record, U7SceneLoadContext& context) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;
    /// A copy of a clip whose file is out of reach keeps the shape that clip knew.
    bool Duplicate(QDataStream& in, const U7PreviewSetting& setting) override;
    /// @}

    /// The file last sent to the AI eraser and the result that came back. Kept for its page; not stored.
    QString eraseSourcePath;
    QString eraseResultPath;
    /// The played range of `eraseSourcePath` when it was sent.
    std::int64_t eraseSourceStart = 0;
    std::int64_t eraseSourceDuration = 0;

protected:
    void TimeScaleFactorChanged() override;
    void AfterDurationChanged() override;
    void AfterTrackPosChanged() override;

    std::int64_t MarkPositionAt(const U7Time& time) const override;
    AnalysedMedia GetAnalysedMedia() const override;

private:
    /// What the clip played before it was reversed.
    struct ReverseOrigin {
        QString playPath;
        std::int64_t materialStart = 0;
        std::int64_t rawDuration = 0;
        std::int64_t maxDuration = 0;
    };

    static U7Material MaterialOfFile(const QString& path);
    bool OpenMedia(const U7Material& material, bool allowProxy);
    /// Tells the open file the length that the clip knows it by, when it plays its own file: a reversed or enhanced
    /// copy was made of the file as it is.
    void PassRecordedLength();
    /// Opens the material, or asks for its cloud file and leaves the clip lost until the file has come, when it is
    /// opened and placed on `canvas`. False while it is on its way, or when it does not open.
    bool OpenOrAwaitMaterial(const U7PreviewSetting& canvas);
    /// Takes up the cloud file that came, or, for none, leaves the clip lost: the cache tells the user why.
    void TakeArrivedMedia(const QString& local, const U7PreviewSetting& canvas);
    /// After the material opened again: its length, and the copy in use.
    void FitToOpenedMaterial(const U7PreviewSetting& canvas);
    bool ReopenPlaybackFile(const QString& path, bool noProxy);
    /// What `ReplaceSource` does; a `rawDurationMs` of 0 or less plays the file to its end, and without `startMs` the
    /// clip keeps its start where the file reaches it.
    bool TakeSource(const QString& path, std::optional<std::int64_t> startMs, std::int64_t rawDurationMs);
    /// Makes `material`, a cloud file not in the cache, the clip's, which waits for it over the range given.
    bool AwaitSource(const U7Material& material, std::optional<std::int64_t> startMs, std::int64_t rawDurationMs);
    /// The range given, within the open media.
    void FitSourceRange(std::optional<std::int64_t> startMs, std::int64_t rawDurationMs);
    /// Closes the media; a wait for the cloud file goes on, and the file is taken up when it comes.
    void LoseMedia();
    /// Drops the wait for the cloud file, for another material.
    void ForgetFetch();
    /// Whether the picture is placed as the lost-media stand-in is on that canvas. No file's picture is placed so,
    /// unless it is square or cropped to a square.
    bool PlacedAsStandIn(const U7PreviewSetting& canvas) const;
    /// Gives an open clip its file's own shape on that canvas in place of the lost-media stand-in's, also of one that
    /// a draft stored.
    void TakeOwnSizeOverStandIn(const U7PreviewSetting& canvas);

    static float UsableSpeed(float speed);
    std::int64_t MediaPositionAt(const U7Time& time) const;
    /// The media time at which faces are looked up: the decoded frame's, unless only the position asked for last has
    /// faces there, or nothing is decoded yet.
    std::int64_t FacePrivacyTimeMs(const U7FacePrivacyAnalysis* analysis) const;
    /// The effects on the processor that the frame at hand needs, with what their result is made from; none when it
    /// needs none. They are asked of the frame being gathered, and found by the compositor.
    struct FrameEffects {
        CpuEffectsSource source;
        CpuFrameEffects::Effects effects;
    };
    std::optional<FrameEffects> FrameEffectsNow() const;
    /// Asks the frame being gathered, which is still to decode the media at the time, to make their picture's effects
    /// with its decode.
    void WantEffectsAfterDecode(FrameDecodes& frame);
    std::int64_t ClampToPlayedRange(std::int64_t mediaMs) const;
    std::int64_t ScaleFromReference(std::int64_t ms) const;
    void SetPlayedRange(std::int64_t start, std::int64_t rawDuration);
    void SampleSpeedCurve();
    void RestoreSpeedCurve();
    void RefitSpeedCurve();

    float AudioSpeedAt(const U7Time& time) const;
    void SetSoundOpen(bool open);
    void SetSoundSplit(bool split);

    QString OriginalFile(const QString& remembered) const;
    bool ReopenOriginal(const QString& remembered);
    std::int64_t ReversedLength() const;
    void RemapLocalTimesForReverse(std::int64_t start, std::int64_t rawDuration);
    QString ResolveReverseMediaPath() const;
    void ForgetEnhancedMedia();
    void SyncPlaybackMedia();

    static const ParamTable<U7VideoClip>& Params();
    void ReadSpeed(const ParamMap& params);
    bool ReadCurvePoints(const ParamMap& params);
    void ReadOptionalGroups(QDataStream& stream);

    SharedVideoMedia m_media;
    std::atomic<float> m_openedAspect = 0;
    /// Set while a frame being gathered wants the media at `m_requestedMediaMs` and they do not stand there yet.
    bool m_decodePending = false;
    U7Image m_firstFrame;
    /// The media time that `m_firstFrame` shows.
    std::int64_t m_firstFrameTime = -1;
    /// The media position of the last seek or picture asked for.
    std::int64_t m_requestedMediaMs = 0;

    float m_playSpeed = 1.0f;
    SpeedCurve m_curve;
    bool m_curveDirty = true;

    bool m_audioSplitted = false;
    /// The length of the sound when the clip opened it: a file replaced since by one whose sound is shorter, even with
    /// a picture as long, is told by it.
    std::int64_t m_soundLengthMs = 0;
    float m_volumeScale = 1.0f;
    float m_fadeIn = 0;
    float m_fadeOut = 0;

    bool m_reversePlay = false;
    ReverseOrigin m_origin;
    int m_enhanceLevel = 0;
    QString m_enhanceOriginPath;
    /// Saving moves them into the draft, which changes nothing that the clip shows.
    mutable PlaybackCopy m_reversed{"reverse"};
    mutable PlaybackCopy m_enhanced{"enhance"};
    /// While the cloud file is on its way.
    PendingMedia m_fetch{*this};
    bool m_awaitsMedia = false;
    bool m_fetchFailed = false;
    /// Whether the length is a stand-in until the file comes (`TakeWholeFileWhenItComes`).
    bool m_takesWholeFile = false;
    /// See TakeRestOfFileCut.
    bool m_restOfFileCut = false;
};
