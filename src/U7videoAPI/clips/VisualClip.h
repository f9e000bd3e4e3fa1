#pragma once

#include "aimodels/U7BeautyRetouchParams.h"
#include "aimodels/U7FacePrivacyAnalysis.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "clipmodel/MediaMeasure.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/CpuFrameEffects.h"
#include "clips/U7VideoPropertyInterface.h"

#include <atomic>
#include <functional>
#include <memory>

/// What video and sticker clips share: a picture from a media file, with the visual properties, the face-privacy
/// settings and the beauty settings. Like every clip it is guarded by its scene's lock.
class VisualClip : public U7TrackClip, public U7ImageInterface, public U7VideoPropertyInterface {
public:
    /// True while the media file is missing or unreadable; the clip then keeps its place and settings.
    bool IsMaterialLost() const { return m_materialLost; }
    /// The media file's own size in pixels and length as they were measured, and as the records keep them while the
    /// file is lost, so that a file offered in its place can be checked; 0 for what was never measured.
    MediaMeasure MeasuredMedia() const;

    U7FacePrivacyParams& FacePrivacy() { return m_facePrivacy; }
    const U7FacePrivacyParams& FacePrivacy() const { return m_facePrivacy; }
    /// Asks for the face analysis of the clip's media unless it has a finished one; a forced request starts afresh.
    void RequestFacePrivacyAnalyze(bool force) const;
    /// Why the faces that the clip is asked to hide cannot be covered, as the AI module that draws the covering cannot
    /// be loaded; empty where they can be, or where none is asked for.
    QString FaceCoveringUnavailable() const;
    /// Whether face privacy is on with an analysis that finds a face chosen to be hidden somewhere in the clip.
    bool HidesChosenFaces() const;
    /// Whether face privacy is on and the clip's face analysis still runs, so that the faces it will find show yet.
    bool FaceAnalysisRunning() const;
    U7BeautyRetouchParams& BeautyRetouch() { return m_beauty; }
    const U7BeautyRetouchParams& BeautyRetouch() const { return m_beauty; }
    /// Whether the frame being shown is retouched, so that it must be drawn from `GetPlayFrame`.
    bool RetouchesNow() const;
    /// Why the frame that the clip shows now lacks the retouch that its settings ask for there, in words for the user;
    /// empty when none is asked for or all of it is made.
    QString RetouchUnavailableNow() const;

    bool IsGlRender() const override { return false; }
    /// Includes the fading of the enter and exit animations.
    int GetTransparent(int frame) const override;

    /// A cropped picture keeps the shape of its crop.
    void AdaptToResolution(std::pair<int, int> oldSize, int width, int height) override;

    int GetAnimPropertyNum() const override;
    U7AnimPropertyInterface* ExtraAnimProperty(int id) override;
    void ForEachAnimProperty(const std::function<void(U7AnimPropertyInterface*)>& visit) const override;

    using U7TrackClip::LoadScene;
    using U7TrackClip::SaveScene;
    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    std::span<const ParamSpec* const> ParamSpecs() const override;
    /// A kind reads its own keys next, and then calls `RestoreFaceAnalysis`.
    void SetParameters(const ParamMap& params) override;
    /// A kind's own fields come next, and after them those of `SerializeFaceSettings`.
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;
    /// Knows its file by the measures that `original`, a clip of the same file, knows it by: a piece cut off a clip
    /// whose file was replaced by a shorter one since its length was recorded is told by that length as the clip is.
    virtual void TakeMeasuresOf(const VisualClip& original);

protected:
    /// The part of a file that a face analysis of this clip covers.
    struct AnalysedMedia {
        QString path;
        std::int64_t start;
        std::int64_t duration;
    };

    explicit VisualClip(const U7Material* material);

    /// Changes whenever the effects worked on the processor would change the picture: with the beauty and face privacy
    /// settings and with the face analysis in use.
    std::uint64_t CpuEffectsKey() const;
    /// The same with the face analysis in use given, as the clip's frames take it from the analyser.
    std::uint64_t CpuEffectsKey(const U7FacePrivacyAnalysis* analysis) const;
    /// The effects of the frame being shown, retouched as the beauty settings say at its time and then with its faces
    /// at `faceTime` hidden, made of copies that read nothing of the clip, so that they may run without the scene's
    /// lock while the clip is edited.
    CpuFrameEffects::Effects CpuEffects(std::shared_ptr<const U7FacePrivacyAnalysis> analysis, std::int64_t faceTime,
                                        bool staticImage) const;
    /// The same, with the time at which faces are looked up given with each picture.
    using TimedEffects = std::function<U7Image(const U7Image& picture, std::int64_t faceTime)>;
    TimedEffects CpuEffectsAt(std::shared_ptr<const U7FacePrivacyAnalysis> analysis, bool staticImage) const;

    virtual AnalysedMedia GetAnalysedMedia() const = 0;
    /// The length that the clip knows the file by, as its record or its first measure gave it, without measuring it
    /// now; 0 when it knows none, or knows another file.
    std::int64_t KnownLengthOf(const QString& file) const;
    /// Takes the analysis that the records hold, or asks for one when face privacy is on without it.
    void RestoreFaceAnalysis(const ParamMap& params);
    void SerializeFaceSettings(QDataStream& stream) const;
    void DeserializeFaceSettings(QDataStream& stream);
    /// The time of the frame being shown, at which the beauty settings are evaluated.
    /// While a frame is gathered, also asks its work for the AI module and the models that its effects need.
    void NoteBeautyTime(const U7Time& time);
    /// Found while frames are drawn, which may be on another thread than the timeline that shows it.
    std::atomic<bool> m_materialLost;
    /// The picture handed on last, with what it was made from.
    CpuFrameEffects m_cpuEffects;

private:
    /// Measured when first asked for, of `m_measuredFile`; a file does not change while the clip names it.
    mutable MediaMeasure m_measured;
    mutable QString m_measuredFile;
    U7FacePrivacyParams m_facePrivacy;
    U7BeautyRetouchParams m_beauty;
    std::int64_t m_beautyFrame = 0;
};
