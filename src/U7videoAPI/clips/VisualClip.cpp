#include "clips/VisualClip.h"

#include "aimodels/U7BeautyRetouchApply.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyApply.h"
#include "aimodels/U7LocalAi.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/MediaMeasure.h"
#include "clipmodel/U7DraftParam.h"
#include "clips/FrameDecodes.h"
#include "foundation/SceneLock.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

static_assert(U7BeautyRetouchParams::kFirstId == VisualPropertyId::Count);

VisualClip::VisualClip(const U7Material* material)
    : U7TrackClip(material), m_materialLost(MediaLinkManager::GetInstance().HasLostMaterial(GetFilepath()))
{
    m_hasImage = true;
    m_hasPreview = true;
    for (U7AnimPropertyInterface* property : VisualAnimProperties())
        BindAnimProperties({property});
    VisualClip::ForEachAnimProperty([](U7AnimPropertyInterface* property) { property->SetKeyTimeScalable(true); });
}

namespace {

/// Whether the AI module and the beauty models may be loaded here when due: not while a frame is gathered, whose work
/// loads them without the scene's lock, nor on a thread that holds a scene for other work, such as composing.
bool MayLoadModels()
{
    return !FrameDecodes::Collecting() && scene_waits::SlowWorkAllowedHere();
}

} // namespace

bool VisualClip::HidesChosenFaces() const
{
    if (!m_facePrivacy.enabled)
        return false;
    const auto analysis = U7FacePrivacyAnalyzer::Instance()->GetResult(GetIDString());
    return analysis && analysis->ok && std::ranges::any_of(analysis->tracks, [&](const U7FacePrivacyTrack& track) {
               return !track.keys.empty() && m_facePrivacy.IsFaceSelected(track.id);
           });
}

bool VisualClip::FaceAnalysisRunning() const
{
    return m_facePrivacy.enabled &&
           U7FacePrivacyAnalyzer::Instance()->GetState(GetIDString()) == U7FacePrivacyAnalyzeState::Analyzing;
}

QString VisualClip::FaceCoveringUnavailable() const
{
    if (!HidesChosenFaces())
        return {};
    // Where the module may not be loaded here, a frame that hid a face has tried it by then: its work loads it.
    QString unavailable;
    return (MayLoadModels() ? U7LocalAi::Load(&unavailable) : U7LocalAi::IfLoaded(&unavailable)) ? QString()
                                                                                                 : unavailable;
}

void VisualClip::NoteBeautyTime(const U7Time& time)
{
    m_beautyFrame = ClampKeyFrameOffset(GetOffsetFrame(time));
    // What the effects of the frame need is loaded by the frame's work, without the scene's lock, and the frame is
    // gathered again once it is there: its effects are then made as if it had been there all along.
    FrameDecodes* frame = FrameDecodes::Collecting();
    if (!frame)
        return;
    std::optional<U7BeautyRetouchState> beauty;
    if (m_beauty.ShouldApply())
        beauty = m_beauty.Evaluate(m_beautyFrame);
    const bool hidesFaces = !U7LocalAi::Tried() && HidesChosenFaces();
    CpuFrameEffects::WantModels(*frame, hidesFaces, std::move(beauty));
}

std::uint64_t VisualClip::CpuEffectsKey() const
{
    return CpuEffectsKey(U7FacePrivacyAnalyzer::Instance()->GetResult(GetIDString()).get());
}

std::uint64_t VisualClip::CpuEffectsKey(const U7FacePrivacyAnalysis* analysis) const
{
    constexpr std::uint64_t kAnalysisMix = 0x94D049BB133111EB;
    // A finished analysis is a new result: the faces it finds are hidden at once, on a still picture too.
    const auto identity = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(analysis));
    // So do the beauty models once they arrive, and a keyed beauty setting at each frame.
    constexpr std::uint64_t kBeautyMix = 0xBF58476D1CE4E5B9;
    // A film without a retouch never loads the module for this.
    IU7LocalAi* features = U7LocalAi::IfLoaded();
    const std::uint64_t generation = features ? features->RetouchModelsGeneration() : 0;
    const std::uint64_t beauty =
        m_beauty.Fingerprint() ^ (generation * kBeautyMix) ^
        (m_beauty.HasAnimKeys() ? static_cast<std::uint64_t>(m_beautyFrame) * kAnalysisMix * kBeautyMix : 0);
    return (m_facePrivacy.Fingerprint() * 2) ^ beauty ^ (identity * kAnalysisMix);
}

int VisualClip::GetTransparent(int frame) const
{
    const float opacity =
        static_cast<float>(U7VideoPropertyInterface::GetTransparent(frame)) * EvalEnterExit(frame).value;
    return static_cast<int>(std::clamp(std::lround(opacity), 0L, 100L));
}

void VisualClip::AdaptToResolution(std::pair<int, int> oldSize, int width, int height)
{
    if (!GetCrop().enabled || !HasPreCropImageParam() || oldSize == std::pair(width, height))
        return U7TrackClip::AdaptToResolution(oldSize, width, height);

    // The whole picture is placed on the new canvas, and then cropped again.
    ImageParam whole = GetPreCropImageParam();
    std::tie(m_imageWidth, m_imageHeight) = std::pair(whole.width, whole.height);
    U7TrackClip::AdaptToResolution(oldSize, width, height);
    whole.x = static_cast<int>(std::int64_t{whole.x} * width / std::max(oldSize.first, 1));
    whole.y = static_cast<int>(std::int64_t{whole.y} * height / std::max(oldSize.second, 1));
    std::tie(whole.width, whole.height) = std::pair(m_imageWidth, m_imageHeight);
    SetPreCropImageParam(whole);

    const ImageParam cropped = GetCrop().FitInto(whole);
    std::tie(m_imageWidth, m_imageHeight) = std::pair(cropped.width, cropped.height);
}

int VisualClip::GetAnimPropertyNum() const
{
    return U7BeautyRetouchParams::kFirstId + U7BeautyRetouchParams::kCount;
}

U7AnimPropertyInterface* VisualClip::ExtraAnimProperty(int id)
{
    return m_beauty.AnimOf(id);
}

void VisualClip::ForEachAnimProperty(const std::function<void(U7AnimPropertyInterface*)>& visit) const
{
    U7TrackClip::ForEachAnimProperty(visit);
    m_beauty.ForEachAnim(visit);
}

MediaMeasure VisualClip::MeasuredMedia() const
{
    // The clip may be put onto another file, such as an enhanced copy of a picture, which has its own measures.
    const QString file = GetFilepath();
    const bool known = m_measured.width > 0 && m_measured.height > 0;
    if ((!known || file != m_measuredFile) && !m_materialLost) {
        // A cloud medium is measured by its cached copy, which may have come after the clip was made.
        if (const QString local = MediaMeasure::FileOf(file); QFileInfo(local).isFile()) {
            m_measured = MediaMeasure::Of(local, GetType());
            m_measuredFile = file;
        }
    }
    return file == m_measuredFile ? m_measured : MediaMeasure();
}

void VisualClip::TakeMeasuresOf(const VisualClip& original)
{
    m_measured = original.m_measured;
    m_measuredFile = original.m_measuredFile;
}

std::int64_t VisualClip::KnownLengthOf(const QString& file) const
{
    return !file.isEmpty() && file == m_measuredFile ? m_measured.durationMs : 0;
}

void VisualClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    U7TrackClip::GetParameters(params, onlyIfChanged);
    // A draft's media list does not know every clip's file, so each clip keeps the measures of its own.
    const MediaMeasure media = MeasuredMedia();
    U7DraftParam::PutInt(params, onlyIfChanged, MediaMeasure::kWidthKey, media.width, 0);
    U7DraftParam::PutInt(params, onlyIfChanged, MediaMeasure::kHeightKey, media.height, 0);
    U7DraftParam::PutInt(params, onlyIfChanged, MediaMeasure::kDurationKey, media.durationMs, 0);
    U7ImageInterface::SaveScene(params, onlyIfChanged);
    SaveScaleSameRatio(params, onlyIfChanged);
    GetAdjustParameters(params, onlyIfChanged);
    m_facePrivacy.Save(params, onlyIfChanged);
    m_beauty.Save(params, onlyIfChanged);
    U7FacePrivacyAnalyzer::Instance()->SaveResultToParams(GetIDString(), params);
}

void VisualClip::SetParameters(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    if (const MediaMeasure media{U7DraftParam::GetOr(params, MediaMeasure::kDurationKey, 0),
                                 U7DraftParam::GetOr(params, MediaMeasure::kWidthKey, 0),
                                 U7DraftParam::GetOr(params, MediaMeasure::kHeightKey, 0)};
        media.width > 0 && media.height > 0) {
        m_measured = media;
        m_measuredFile = GetFilepath();
    }
    U7ImageInterface::LoadScene(params);
    LoadScaleSameRatio(params);
    SetAdjustParameters(params);
    m_facePrivacy.Load(params);
    m_beauty.Load(params);
}

void VisualClip::RestoreFaceAnalysis(const ParamMap& params)
{
    const auto [path, start, duration] = GetAnalysedMedia();
    U7FacePrivacyAnalyzer* analyzer = U7FacePrivacyAnalyzer::Instance();
    analyzer->RestoreResultFromParams(GetIDString(), path, start, duration, params);
    if (m_facePrivacy.enabled && !analyzer->HasReadyResult(GetIDString()))
        RequestFacePrivacyAnalyze(false);
}

bool VisualClip::RetouchesNow() const
{
    return U7BeautyRetouchApply::IsNeeded(m_beauty, m_beautyFrame, MayLoadModels());
}

QString VisualClip::RetouchUnavailableNow() const
{
    return U7BeautyRetouchApply::Unavailable(m_beauty, m_beautyFrame, MayLoadModels());
}

CpuFrameEffects::Effects VisualClip::CpuEffects(std::shared_ptr<const U7FacePrivacyAnalysis> analysis,
                                                std::int64_t faceTime, bool staticImage) const
{
    return [effects = CpuEffectsAt(std::move(analysis), staticImage), faceTime](const U7Image& picture) {
        return effects(picture, faceTime);
    };
}

VisualClip::TimedEffects VisualClip::CpuEffectsAt(std::shared_ptr<const U7FacePrivacyAnalysis> analysis,
                                                  bool staticImage) const
{
    std::optional<U7BeautyRetouchState> beauty;
    if (m_beauty.ShouldApply())
        beauty = m_beauty.Evaluate(m_beautyFrame);
    // Retouched first, so that the faces to hide are hidden as they are shown.
    return [beauty, privacy = m_facePrivacy, analysis = std::move(analysis), staticImage,
            clipId = GetIDString()](const U7Image& picture, std::int64_t faceTime) {
        U7Image retouched = beauty ? U7BeautyRetouchApply::ApplyIfNeeded(picture, *beauty, clipId) : picture;
        return U7FacePrivacyApply::ApplyIfNeeded(std::move(retouched), faceTime, privacy, analysis.get(), staticImage);
    };
}

void VisualClip::RequestFacePrivacyAnalyze(bool force) const
{
    const auto [path, start, duration] = GetAnalysedMedia();
    U7FacePrivacyAnalyzer::Instance()->RequestAnalyze(GetIDString(), path, start, duration, force);
}

void VisualClip::serialize(QDataStream& stream) const
{
    U7TrackClip::serialize(stream);
    U7VideoPropertyInterface::serialize(stream, true);
    U7ImageInterface::serialize(stream);
}

void VisualClip::deserialize(QDataStream& stream)
{
    U7TrackClip::deserialize(stream);
    U7VideoPropertyInterface::deserialize(stream, true);
    U7ImageInterface::deserialize(stream);
}

void VisualClip::SerializeFaceSettings(QDataStream& stream) const
{
    m_facePrivacy.Serialize(stream);
    U7FacePrivacyAnalyzer::Instance()->SerializeResult(stream, GetIDString());
    m_beauty.Serialize(stream);
}

// Each of the three does nothing at the end of the stream.
void VisualClip::DeserializeFaceSettings(QDataStream& stream)
{
    m_facePrivacy.Deserialize(stream);
    const auto [path, start, duration] = GetAnalysedMedia();
    U7FacePrivacyAnalyzer::Instance()->DeserializeResult(stream, GetIDString(), path, start, duration);
    m_beauty.Deserialize(stream);
}
