// The media and the pictures of U7VideoClip. Its time, sound, copies and records have files of their own.

#include "clips/U7VideoClip.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyApply.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7Track.h"

#include "convert/U7VideoProxyContext.h"
#include "foundation/U7FileUtility.h"
#include "media/U7ThumbnailStore.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace {

constexpr int kThumbnailHeight = 40;

std::atomic<bool> g_generateProxies = true;

/// Later frames overwrite the pixels that a decoder hands out.
U7Image OwnCopy(const U7Image& frame)
{
    U7Image copy;
    copy.Initialize(frame.Width(), frame.Height(), frame.Data());
    return copy;
}

/// The media time at which faces are looked up: the decoded frame's, unless only the position asked for has faces
/// there, or nothing is decoded yet.
std::int64_t FaceTimeOf(std::int64_t decoded, std::int64_t requested, const U7FacePrivacyAnalysis* analysis,
                        const U7FacePrivacyParams& privacy)
{
    if (!analysis || !analysis->ok)
        return decoded >= 0 ? decoded : requested;
    const auto hasFaces = [&](std::int64_t time) {
        return !U7FacePrivacyAnalyzer::BoxesAtTime(*analysis, time, privacy, false).empty();
    };
    // A decoder that shows an earlier frame than the one asked for (a slower film, a seek under way) would otherwise
    // leave uncovered a face that the position asked for has.
    if (decoded >= 0 && hasFaces(decoded))
        return decoded;
    if (decoded < 0)
        return requested;
    return requested >= 0 && hasFaces(requested) ? requested : decoded;
}

bool CoversFacesAt(std::int64_t faceTime, const U7FacePrivacyAnalysis* analysis, const U7FacePrivacyParams& privacy)
{
    return privacy.enabled && analysis && analysis->ok &&
           !U7FacePrivacyAnalyzer::BoxesAtTime(*analysis, faceTime, privacy, false).empty();
}

/// What a video's effects are made from, for the frame at `time` of `media`, faces looked up at `faceTime`: the same
/// decoded frame covered at another time is another picture, and so is one of the proxy or of another size.
CpuEffectsSource EffectsSourceOf(const SharedVideoMedia& media, std::int64_t time, std::int64_t faceTime,
                                 std::uint64_t effectsKey, const VideoParam& video, bool proxy,
                                 std::shared_ptr<const U7FacePrivacyAnalysis> analysis)
{
    constexpr std::uint64_t kFaceTimeMix = 0x9E3779B97F4A7C15;
    constexpr std::uint64_t kPictureMix = 0xD6E8FEB86659FD93;
    const auto picture = (static_cast<std::uint64_t>(video.outputWidth) << 32) ^
                         static_cast<std::uint64_t>(video.outputHeight) ^ (proxy ? 1ULL << 63 : 0);
    const std::uint64_t key = effectsKey ^
                              (faceTime == time ? 0 : static_cast<std::uint64_t>(faceTime) * kFaceTimeMix) ^
                              (picture * kPictureMix);
    std::shared_ptr<const void> owner = media.Identity();
    return {owner.get(), time, key, std::move(owner), std::move(analysis)};
}

} // namespace

U7VideoClip::U7VideoClip(const U7Material* material) : VisualClip(material) {}

U7VideoClip::~U7VideoClip() = default;

void U7VideoClip::SetGenProxyVideo(bool enabled)
{
    g_generateProxies = enabled;
}

bool U7VideoClip::Initialize(const U7PreviewSetting& setting)
{
    m_materialLost = !m_media.Open() && !OpenOrAwaitMaterial(setting);
    // A clip whose file has not yet been seen shows the stand-in, which has no file's shape.
    m_imageSizeKnown = !m_materialLost || (m_imageWidth > 0 && m_imageHeight > 0);
    SetImageParam(GetDefaultParam(setting.width, setting.height), 0);
    m_minMaterialStartPos = 0;
    m_maxDuration = m_media.Duration();
    SetRawDuration(m_maxDuration);
    return true;
}

void U7VideoClip::Unitialize()
{
    m_media->Unitialize();
    m_media->AudioUnitialize();
    m_firstFrame = {};
}

// The new file is tried in a context of its own, so the clip plays on as before when it does not open.
bool U7VideoClip::OpenMedia(const U7Material& material, bool allowProxy)
{
    auto media = std::make_unique<U7VideoProxyContext>();
    media->SetAutoProxy(allowProxy && g_generateProxies);
    if (!media->Initialize(material))
        return false;
    media->SetRecordedLength(KnownLengthOf(material.GetFilePath()));

    const VideoParam& video = media->GetVideoParam();
    if (video.width > 0 && video.height > 0)
        m_openedAspect = static_cast<float>(video.width) / static_cast<float>(video.height);
    m_media = SharedVideoMedia(std::move(media));
    m_materialLost = false;
    m_firstFrame = {};
    SetSoundOpen(!m_audioSplitted);
    ResetAudioWaveformCache();
    U7ThumbnailStore::Instance()->WarmupCoarse(material, m_media.Duration(), kThumbnailHeight);
    return true;
}

bool U7VideoClip::OpenOrAwaitMaterial(const U7PreviewSetting& canvas)
{
    ForgetFetch();
    if (ArrivedMedia::WaitsHere()) {
        const bool opened = OpenMedia(m_material, true);
        // A cloud file that could not be had is unreadable rather than missing: a film made without it is not whole.
        m_fetchFailed = !opened && CloudMediaManager::NamesCloudFile(&m_material);
        return opened;
    }
    // The window goes on while a cloud file comes, and the clip shows as lost until it is there.
    const std::optional<QString> local =
        m_fetch.Fetch(m_material, [this, canvas](const QString& arrived) { TakeArrivedMedia(arrived, canvas); });
    m_awaitsMedia = !local;
    return local && OpenMedia(m_material, true);
}

void U7VideoClip::TakeArrivedMedia(const QString& local, const U7PreviewSetting& canvas)
{
    if (local.isEmpty() || !OpenMedia(m_material, true)) {
        m_awaitsMedia = false;
        m_fetchFailed = true;
        // A reversed or enhanced copy that the draft holds plays on in the material's place.
        if (!m_media.Open())
            LoseMedia();
        return;
    }
    m_awaitsMedia = false;
    // A trim made meanwhile is the user's: the clip keeps it, as a clip of a file at hand keeps its played range.
    const bool untouched = m_materialStartPos == 0 && m_rawDuration == PendingMedia::kLengthUntilItComesMs;
    if (std::exchange(m_takesWholeFile, false) && untouched) {
        // The whole file, up to the clip after it on its track, which stays where it is unless the editing facade
        // takes the rest of the file (TakeRestOfFileCut) and pushes it, as an add with the file at hand does.
        m_maxDuration = m_media.Duration();
        const auto room = GetTrack() ? GetTrack()->RoomFor(this) : std::nullopt;
        m_restOfFileCut = room && *room < m_maxDuration;
        SetPlayedRange(0, std::min(m_maxDuration, room.value_or(m_maxDuration)));
        TakeOwnSizeOverStandIn(canvas);
        SyncPlaybackMedia();
        return;
    }
    FitToOpenedMaterial(canvas);
}

bool U7VideoClip::TakeWholeFileWhenItComes()
{
    if (!m_awaitsMedia || !m_fetch.Waits() || m_rawDuration > 0 || m_reversePlay)
        return false;
    m_takesWholeFile = true;
    m_maxDuration = PendingMedia::kLengthUntilItComesMs;
    SetPlayedRange(0, m_maxDuration);
    return true;
}

void U7VideoClip::FitToOpenedMaterial(const U7PreviewSetting& canvas)
{
    if (m_reversePlay) {
        m_origin.playPath = GetFilepath();
        m_origin.maxDuration = m_media.Duration();
    } else {
        // A file that ends before the played range begins leaves the clip its length, on the last frame.
        const std::int64_t length = m_media.Duration();
        m_maxDuration = length > m_materialStartPos ? length : m_materialStartPos + m_rawDuration;
        if (m_materialStartPos + m_rawDuration > m_maxDuration)
            SetPlayedRange(m_materialStartPos, m_maxDuration - m_materialStartPos);
    }
    TakeOwnSizeOverStandIn(canvas);
    SyncPlaybackMedia();
}

void U7VideoClip::LoseMedia()
{
    Unitialize();
    m_materialLost = true;
}

void U7VideoClip::ForgetFetch()
{
    m_fetch.Drop();
    m_awaitsMedia = false;
    m_fetchFailed = false;
    m_takesWholeFile = false;
    m_restOfFileCut = false;
}

U7Material U7VideoClip::MaterialOfFile(const QString& path)
{
    return {ResourceType::Video, path, QFileInfo(path).baseName()};
}

bool U7VideoClip::ReopenPlaybackFile(const QString& path, bool noProxy)
{
    return QFileInfo::exists(path) && OpenMedia(MaterialOfFile(path), !noProxy);
}

bool U7VideoClip::RelinkMaterial(const U7Material& material, const U7PreviewSetting& setting)
{
    m_material = material;
    ForgetFetch();
    if (IsMaterialPathLost(GetFilepath()) || !OpenOrAwaitMaterial(setting))
        LoseMedia();
    else
        FitToOpenedMaterial(setting);
    return true;
}

bool U7VideoClip::setFilePath(const QString& path)
{
    return TakeSource(path, std::nullopt, 0);
}

bool U7VideoClip::ReplaceSource(const QString& path, std::int64_t startMs, std::int64_t rawDurationMs)
{
    return TakeSource(path, startMs, rawDurationMs);
}

bool U7VideoClip::TakeSource(const QString& path, std::optional<std::int64_t> startMs, std::int64_t rawDurationMs)
{
    const U7Material material(GetType(), path, QFileInfo(path).baseName(), GetSubType());
    if (!OpenMedia(material, true)) {
        // The window does not open an address: the clip waits for its cloud file as a draft's clip does.
        if (U7FileUtility::IsLocalPath(path) || ArrivedMedia::WaitsHere())
            return false;
        return AwaitSource(material, startMs, rawDurationMs);
    }
    ForgetFetch();
    m_material = material;
    m_reversePlay = false;
    ForgetEnhancedMedia();
    FitSourceRange(startMs, rawDurationMs);
    return true;
}

bool U7VideoClip::AwaitSource(const U7Material& material, std::optional<std::int64_t> startMs,
                              std::int64_t rawDurationMs)
{
    const U7Material before = m_material;
    m_material = material;
    const std::optional<QString> local = m_fetch.Fetch(m_material, [this, startMs, rawDurationMs](const QString& file) {
        m_awaitsMedia = false;
        if (file.isEmpty() || !OpenMedia(m_material, true)) {
            m_fetchFailed = true;
            return;
        }
        FitSourceRange(startMs, rawDurationMs);
        SyncPlaybackMedia();
    });
    // The file came between the two asks: it opens now, or nothing changes.
    if (local && (local->isEmpty() || !OpenMedia(m_material, true))) {
        m_fetch.Drop();
        m_material = before;
        return false;
    }
    m_awaitsMedia = !local;
    m_fetchFailed = false;
    m_reversePlay = false;
    ForgetEnhancedMedia();
    if (local) {
        FitSourceRange(startMs, rawDurationMs);
        return true;
    }
    // Until it comes the clip is lost, over the range that it was given, or else over the length it had.
    LoseMedia();
    const std::int64_t start = std::max<std::int64_t>(startMs.value_or(m_materialStartPos), 0);
    const std::int64_t length = rawDurationMs > 0 ? rawDurationMs : m_rawDuration;
    m_maxDuration = start + length;
    SetPlayedRange(start, length);
    return true;
}

void U7VideoClip::FitSourceRange(std::optional<std::int64_t> startMs, std::int64_t rawDurationMs)
{
    m_maxDuration = m_media.Duration();
    // Without a start given, the clip keeps its own where the file reaches it.
    const std::int64_t start = startMs
                                   ? std::clamp<std::int64_t>(*startMs, 0, std::max<std::int64_t>(m_maxDuration - 1, 0))
                                   : (m_materialStartPos < m_maxDuration ? m_materialStartPos : 0);
    const std::int64_t rest = m_maxDuration - start;
    SetPlayedRange(start, rawDurationMs > 0 ? std::min(rawDurationMs, rest) : rest);
}

bool U7VideoClip::PlacedAsStandIn(const U7PreviewSetting& canvas) const
{
    const ImageParam standIn = GetDefaultImageParam(canvas.width, canvas.height, 0, 0);
    return !GetCrop().enabled && m_imageWidth == standIn.width && m_imageHeight == standIn.height;
}

void U7VideoClip::TakeOwnSizeOverStandIn(const U7PreviewSetting& canvas)
{
    // A draft saved while the file was out of reach may hold the stand-in's size.
    if (!m_media.Open() || (m_imageSizeKnown && !PlacedAsStandIn(canvas)))
        return;
    const ImageParam own = GetDefaultParam(canvas.width, canvas.height);
    std::tie(m_imageWidth, m_imageHeight) = std::pair(own.width, own.height);
    m_imageSizeKnown = true;
}

float U7VideoClip::GetAspectRatio()
{
    if (!m_media.Open() && !OpenMedia(m_material, true))
        return 0;
    const VideoParam& video = m_media.Video();
    return static_cast<float>(video.width) / static_cast<float>(video.height);
}

VisualClip::AnalysedMedia U7VideoClip::GetAnalysedMedia() const
{
    return {GetPlaybackDecodePath(), m_materialStartPos, m_rawDuration};
}

void U7VideoClip::SetPlayPos(const U7Time& time)
{
    const std::int64_t position = MediaPositionAt(time);
    m_requestedMediaMs = position;
    m_media->SetPlayPos(position);
    m_media->AudioSetPlayPos(position, time.toNormalTime());
}

void U7VideoClip::Play(std::int64_t ms, PlayContent content)
{
    if (content != PlayContent::Audio)
        Preview(U7Time(ms, true));
    if (content != PlayContent::Video)
        PlayAudio(ms);
}

void U7VideoClip::Preview(const U7Time& time)
{
    NoteBeautyTime(time);
    m_decodePending = false;
    if (!m_media.Open())
        return;
    m_requestedMediaMs = MediaPositionAt(time);
    // The play thread decodes without the scene's lock. Until the media stand at the time, nothing is asked of them
    // that would decode, or open a decoder, here under it: the gathering that settles the frame does what follows.
    if (FrameDecodes* frame = FrameDecodes::Collecting()) {
        m_decodePending = !frame->Want(m_media, m_requestedMediaMs);
        if (m_decodePending) {
            WantEffectsAfterDecode(*frame);
            return;
        }
    } else {
        m_media->Play(m_requestedMediaMs);
    }
    // A file removed meanwhile shows only when its decoder has to be opened again.
    const QString& path = m_media.FilePath();
    m_materialLost = m_media->PlayEnd() && U7FileUtility::IsLocalPath(path) && !QFileInfo::exists(path);
    // Once the media stand at the time, the effects on their picture are the frame's work too, done as its decodes are.
    if (FrameDecodes* frame = FrameDecodes::Collecting()) {
        if (std::optional<FrameEffects> effects = FrameEffectsNow()) {
            const std::int64_t time = effects->source.time;
            const bool proxy = m_media->UsesProxy();
            m_cpuEffects.Want(
                *frame, effects->source,
                [media = m_media, time, proxy]() -> std::optional<U7Image> {
                    // The decoder writes its next frame over this one's pixels: they are copied under the media's
                    // lock, if it still shows the frame.
                    const auto locked = media.operator->();
                    if (locked->GetPlayFrameTime() != time || locked->UsesProxy() != proxy)
                        return std::nullopt;
                    return OwnCopy(locked->GetPlayFrame());
                },
                std::move(effects->effects));
        }
    }
}

bool U7VideoClip::MediaReadFailed() const
{
    // Unless the clip plays a copy of its own in the material's place.
    if ((m_awaitsMedia || m_fetchFailed) && !m_media.Open())
        return true;
    // A cloud medium whose address the service did not tell was not had either.
    if (m_materialLost && CloudMediaManager::HasNoAddress(&m_material) && !m_media.Open())
        return true;
    if (m_materialLost)
        return IsUnopenedFileThere(GetFilepath());
    return m_media.ReadFailed() || m_media->AudioReadFailed();
}

std::int64_t U7VideoClip::FacePrivacyTimeMs(const U7FacePrivacyAnalysis* analysis) const
{
    return FaceTimeOf(m_media->GetPlayFrameTime(), m_requestedMediaMs, analysis, FacePrivacy());
}

bool U7VideoClip::CoversFacesNow() const
{
    if (!FacePrivacy().enabled)
        return false;
    const auto analysis = U7FacePrivacyAnalyzer::Instance()->GetResult(GetIDString());
    return CoversFacesAt(FacePrivacyTimeMs(analysis.get()), analysis.get(), FacePrivacy());
}

double U7VideoClip::GetMediaFrameRate() const
{
    const VideoParam& video = m_media.Video();
    return video.frameRateNum > 0 && video.frameRateDen > 0
               ? static_cast<double>(video.frameRateNum) / video.frameRateDen
               : 0;
}

bool U7VideoClip::ShowsOpaquePicture() const
{
    // While the frame's decode is still to come, told by the frame at hand, or foretold from the stream where none is:
    // asking for the picture would decode it under the scene's lock. The gathering after the decode finds out for sure.
    if (m_decodePending && FrameDecodes::Collecting() && !m_media->HoldsFrame())
        return m_media.Video().opaque;
    if (!m_media.Video().opaque || m_media->GetPlayFrameTime() < 0)
        return false;
    // A stream may change its format midway; the planes of the picture have the last word.
    const VideoFramePlanes::Layout layout = m_media->GetFramePlanes().layout;
    return layout != VideoFramePlanes::Layout::Rgba;
}

VideoFramePlanes U7VideoClip::GetFramePlanes() const
{
    // A frame whose faces are hidden, or that is retouched, is drawn from its covered picture.
    if (CoversFacesNow() || RetouchesNow())
        return {};
    return m_media->GetFramePlanes();
}

std::optional<U7VideoClip::FrameEffects> U7VideoClip::FrameEffectsNow() const
{
    if (!CoversFacesNow() && !RetouchesNow())
        return std::nullopt;
    const auto analysis = U7FacePrivacyAnalyzer::Instance()->GetResult(GetIDString());
    const std::int64_t time = m_media->GetPlayFrameTime();
    const std::int64_t faceTime = FacePrivacyTimeMs(analysis.get());
    return FrameEffects{EffectsSourceOf(m_media, time, faceTime, CpuEffectsKey(analysis.get()),
                                        m_media->GetVideoParam(), m_media->UsesProxy(), analysis),
                        CpuEffects(analysis, faceTime, false)};
}

void U7VideoClip::WantEffectsAfterDecode(FrameDecodes& frame)
{
    const auto analysis = U7FacePrivacyAnalyzer::Instance()->GetResult(GetIDString());
    const bool retouch = RetouchesNow();
    if (!retouch && !(FacePrivacy().enabled && analysis && analysis->ok))
        return;
    // Whether faces are to be hidden, and which, depends on the frame that the decode comes to.
    m_cpuEffects.WantAfterDecode(
        frame,
        [media = m_media, requested = m_requestedMediaMs, privacy = FacePrivacy(), analysis, retouch,
         effectsKey = CpuEffectsKey(analysis.get()),
         effects = CpuEffectsAt(analysis, false)]() -> std::optional<CpuFrameEffects::Prepared> {
            // The decoder writes its next frame over this one's pixels: they are copied under the media's lock.
            const auto locked = media.operator->();
            if (!locked->StandsAt(requested))
                return std::nullopt;
            const std::int64_t time = locked->GetPlayFrameTime();
            const std::int64_t faceTime = FaceTimeOf(time, requested, analysis.get(), privacy);
            if (!retouch && !CoversFacesAt(faceTime, analysis.get(), privacy))
                return std::nullopt;
            return CpuFrameEffects::Prepared{
                EffectsSourceOf(media, time, faceTime, effectsKey, locked->GetVideoParam(), locked->UsesProxy(),
                                analysis),
                OwnCopy(locked->GetPlayFrame()),
                [effects, faceTime](const U7Image& picture) { return effects(picture, faceTime); }};
        });
}

U7Image U7VideoClip::GetPlayFrame()
{
    const std::optional<FrameEffects> effects = FrameEffectsNow();
    if (!effects)
        return m_media->GetPlayFrame();
    return m_cpuEffects.Apply(m_media->GetPlayFrame(), effects->source, effects->effects);
}

U7Image U7VideoClip::GetKeyFrame(const U7Time& time)
{
    if (ConvertToClipTime(time) < 0)
        return {};
    Preview(time);
    // Asked for now, even while a frame is being gathered.
    if (std::exchange(m_decodePending, false))
        m_media->Play(m_requestedMediaMs);
    // Whoever asks for a key frame waits for it, faces hidden, as it decodes it: its effects are made here too.
    const scene_waits::SlowWorkAllowed askedForNow;
    return OwnCopy(GetPlayFrame());
}

U7Image U7VideoClip::GetFirstFrame()
{
    const std::int64_t time = ConvertToClipTime(m_trackPos);
    if (m_firstFrame.IsEmpty() || m_firstFrameTime != time) {
        m_firstFrame = GetKeyFrame(m_trackPos);
        m_firstFrameTime = time;
    }
    return m_firstFrame;
}

std::pair<int, int> U7VideoClip::GetImageSize(int canvasWidth, int canvasHeight)
{
    const ImageParam param = GetDefaultParam(canvasWidth, canvasHeight);
    return {param.width, param.height};
}

ImageParam U7VideoClip::GetDefaultParam(int canvasWidth, int canvasHeight)
{
    // Lost media keep the shape they had, for when they are found again.
    if (!m_media.Open())
        return GetDefaultImageParam(canvasWidth, canvasHeight, m_imageWidth, m_imageHeight);
    const VideoParam& video = m_media.Video();
    return GetDefaultImageParam(canvasWidth, canvasHeight, video.width, video.height);
}
