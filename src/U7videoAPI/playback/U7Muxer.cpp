#include "playback/U7Muxer.h"

#include "PlatformMemory.h"
#include "aimodels/U7BeautyRetouchApply.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7LocalAi.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/FrameDecodes.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualClip.h"
#include "compositor/FrameContext.h"
#include "compositor/FrameShortcuts.h"
#include "convert/U7VideoProxyContext.h"
#include "foundation/SceneLock.h"
#include "foundation/U7FileUtility.h"
#include "media/DecoderPool.h"
#include "playback/U7PlayThread.h"
#include "playback/U7PreviewScene.h"
#include "playback/export/ExportStage.h"
#include "playback/export/U7VideoEncode.h"
#include "playback/sound/SoundPlan.h"
#include "playback/sound/SoundVoices.h"
#include "playback/sound/U7SoundCompositor.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

/// What the effects of a clip in a frame could not do, read with the frame.
struct EffectsLeftOut {
    QString path;
    QString id;
    /// Why its faces to hide cannot be hidden.
    QString uncovered;
    /// It hides faces, and the module that hides them was not tried yet.
    bool coveringUntried = false;
    /// It is to hide faces, and its face analysis still runs.
    bool analysing = false;
    /// Why its retouch is left out.
    QString unretouched;
};

std::function<void()> s_testGathered;

constexpr int kFramesPerStep = 10;
constexpr U7Time kAudioPerStep{30'000};
constexpr std::chrono::minutes kLongestFrame{2};
/// How long a frame waits for the face analysis of a clip that is to hide faces.
constexpr std::chrono::minutes kLongestFaceAnalysis{5};

constexpr int kOpenedProgress = 4;
constexpr int kFirstVideoProgress = 5;
constexpr int kVideoProgressSpan = 89;
constexpr int kAudioProgressSpan = 2;

struct ResolutionPreset {
    int shortSide;
    double bitrateFactor;
};

ResolutionPreset PresetOf(ExportResolution resolution)
{
    switch (resolution) {
    case ExportResolution::Res480P: return {480, 1};
    case ExportResolution::Res720P: return {720, 1.5};
    case ExportResolution::Res1080P: return {1080, 2.5};
    case ExportResolution::Res2K: return {1440, 4};
    case ExportResolution::Res4K: return {2160, 6};
    }
    return {1080, 1};
}

std::int64_t BaseBitrate(const U7ExportSetting& settings)
{
    switch (settings.bitRate) {
    case ExportBitRate::Lower: return 2'000'000;
    case ExportBitRate::Higher: return 8'000'000;
    case ExportBitRate::Customized: return std::int64_t{settings.customizedBitRate} * 1000;
    default: return 4'000'000;
    }
}

/// A clip of a frame that cannot be read, as read under the gathering's hold.
struct UnreadClip {
    QString path;
    /// It is a cloud medium still on its way.
    bool onItsWay = false;
};

/// What an export's frame needs of its clips, read under the hold that gathered them: past it, the clips are known
/// only by their addresses, which are not to be followed, and by their ids.
struct GatheredFrame {
    /// The ids of the gathered clips, in their order.
    std::vector<QString> ids;
    /// Those of the clips that leave a mark on the frame.
    std::vector<const U7TrackClip*> drawing;
    /// The clips with the neighbours that their transitions draw.
    std::vector<U7TrackClip*> drawn;
    std::optional<UnreadClip> unread;
    /// The media of the videos, with their files, for a look at files replaced meanwhile, which opens them and so is
    /// not made under the hold.
    std::vector<std::pair<SharedVideoMedia, QString>> videos;
    /// The frame as decoded, where the compositor would only copy it.
    VideoFramePlanes picture;
    Underlay underlay;

    /// Takes `clip` out of `clips`, which are the gathered ones less those taken out before, and out of the drawing.
    void LeaveOut(std::vector<U7TrackClip*>& clips, const U7TrackClip* clip)
    {
        for (std::size_t at = clips.size(); at-- > 0;) {
            if (clips[at] != clip)
                continue;
            clips.erase(clips.begin() + static_cast<std::ptrdiff_t>(at));
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(at));
        }
        std::erase(drawing, clip);
    }
};

/// Reads what the frame needs of the clips gathered for `time`, under the scene's lock: nothing here decodes or opens
/// a file, and a lost clip's file is only looked for.
GatheredFrame ReadGathered(const std::vector<U7TrackClip*>& clips, U7Time time, const UntouchedFrame& untouched,
                           bool gpuExport)
{
    GatheredFrame gathered;
    gathered.drawn = clips;
    for (U7TrackClip* clip : clips) {
        gathered.ids.push_back(clip->GetIDString());
        if (DrawsAny({clip}))
            gathered.drawing.push_back(clip);
        U7Time neighborTime;
        if (U7TrackClip* neighbor = clip->RequiredNeighborClipPreview(time, neighborTime))
            gathered.drawn.push_back(neighbor);
    }
    const auto unread = std::ranges::find_if(clips, &U7TrackClip::MediaReadFailed);
    if (unread != clips.end()) {
        const auto* video = dynamic_cast<const U7VideoClip*>(*unread);
        gathered.unread =
            UnreadClip{CloudMediaManager::ShownNameOf(&(*unread)->GetMaterial()), video && video->AwaitsMedia()};
        return gathered;
    }
    for (const U7TrackClip* clip : clips) {
        if (const auto* video = dynamic_cast<const U7VideoClip*>(clip); video && !video->IsMaterialLost())
            gathered.videos.emplace_back(video->SharedMedia(), video->GetFilepath());
    }
    gathered.picture = UntouchedPicture(untouched, clips);
    // A video at the bottom that would only be copied is left out of the drawing and laid under what is drawn in its
    // own samples: a pass over the whole frame less, and its colours as decoded.
    // Videos right above it that are only scaled and placed are scaled in their samples and laid over it too.
    if (!gathered.picture && !gpuExport)
        gathered.underlay = UntouchedUnderlay(untouched, clips);
    return gathered;
}

} // namespace

U7Muxer::U7Muxer(U7PreviewScene& cutter, const QString& path, const U7ExportSetting& settings, const U7Image& cover)
    : m_cutter(cutter), m_path(path), m_settings(settings), m_cover(cover)
{
}

U7Muxer::~U7Muxer()
{
    // A frame given up on may still be queued: it keeps the buffer, and must not draw clips that may go with the draft.
    m_frameBuffer->GiveUp();
}

void U7Muxer::SetTestGathered(std::function<void()> gathered)
{
    s_testGathered = std::move(gathered);
}

U7Muxer::OutputFormat U7Muxer::GetResolution(const U7ExportSetting& settings, QSize canvas)
{
    const ResolutionPreset preset = PresetOf(settings.resolution);
    const auto bitrate = static_cast<std::int64_t>(static_cast<double>(BaseBitrate(settings)) * preset.bitrateFactor);
    const std::int64_t canvasLong = std::max(canvas.width(), canvas.height());
    const std::int64_t canvasShort = std::min(canvas.width(), canvas.height());
    const auto evenLongSide = static_cast<int>((preset.shortSide * canvasLong / canvasShort + 1) & ~1);
    const QSize landscape(evenLongSide, preset.shortSide);
    // The presets' bitrates are meant for 16:9.
    return {canvas.width() > canvas.height() ? landscape : landscape.transposed(),
            canvasLong * bitrate * 9 / canvasShort / 16};
}

int U7Muxer::StepMux(bool cancel)
{
    return Step(U7Time(), m_cutter.GetTimeLength(), m_cover, cancel);
}

int U7Muxer::StepClipMux(U7Time start, U7Time end, bool cancel)
{
    return Step(start, end, {}, cancel);
}

int U7Muxer::Step(U7Time start, U7Time end, const U7Image& cover, bool cancel)
{
    if (m_stage == Stage::Ended)
        return m_progress;
    if (m_cutter.GetTimeLength() <= U7Time() || end <= start)
        return End(kFinished);
    if (cancel)
        return End(m_stage == Stage::New ? 0 : kFinished);
    if (Advance(start, end, cover))
        return m_progress;
    qWarning() << "U7Muxer: cannot export to" << m_path;
    return End(kFailed);
}

bool U7Muxer::Advance(U7Time start, U7Time end, const U7Image& cover)
{
    switch (m_stage) {
    case Stage::New: return Open(cover);
    case Stage::Opened:
        m_cutter.SetPlayPos(start);
        m_audioTime = start;
        m_stage = Stage::Video;
        m_progress = kFirstVideoProgress;
        return true;
    case Stage::Video: return WriteVideo(start, end);
    case Stage::Audio: return WriteAudio(end);
    default: return m_encoder->Close() && End(kFinished) == kFinished;
    }
}

bool U7Muxer::Open(const U7Image& cover)
{
    // The frames are retouched on this thread, which may have exported or shown others before.
    U7BeautyRetouchApply::FollowFacesAfresh();
    // Without an output the film is not refused here: one whose every frame goes to the encoder as decoded needs none,
    // also after a film before it found that the output cannot be bound. The first frame to draw asks for it.
    const U7PreviewSetting canvas = m_cutter.GetPreviewSettings();
    const auto [size, bitrate] = GetResolution(m_settings, {canvas.width, canvas.height});
    m_encoder = std::make_unique<U7VideoEncode>(m_path);
    if (!m_encoder->Initialize(m_settings, cover, size.width(), size.height(), bitrate))
        return false;

    m_size = size;
    m_exportStage = std::make_unique<ExportStage>(m_cutter, size);
    if (!m_exportStage->PlaybackLeft()) {
        qWarning("U7Muxer: playback did not leave the draft in time");
        return false;
    }
    m_frameBuffer->Init(size.width(), size.height());
    // The mixer that goes with the render backend, as a film's sound mixes on the graphics card where it can.
    m_voices = std::make_unique<SoundVoices>(GetSoundCompositor());
    m_stage = Stage::Opened;
    m_progress = kOpenedProgress;
    return true;
}

bool U7Muxer::WriteVideo(U7Time start, U7Time end)
{
    const double rate = U7ExportSetting::GetFrameRate(m_settings.frameRate);
    const auto writtenMs = [&] {
        return static_cast<std::int64_t>(static_cast<double>(m_framesWritten) * 1000 / rate);
    };
    const std::int64_t lengthMs = (end - start).toNormalTime();

    const auto began = DecoderPool::Clock::now();
    for (int count = 0; count < kFramesPerStep && writtenMs() < lengthMs && !m_stopRequested; ++count) {
        // The timeline has only its own frames. Between two, a clip would show a frame beyond its cut.
        if (!WriteFrame(std::min(start + U7Time(writtenMs(), true), end - U7Time::FromFrame(1))))
            return false;
        ++m_framesWritten;
        // The sound goes along with the pictures, so that it is encoded while the encoder's threads work on them
        // rather than in a pass of its own after the last picture. It is read from the draft right after each picture:
        // an edit made during the export then shows in the film's picture and sound from the same frame on, where
        // the sound of a whole step read after its pictures would follow it up to a step's frames earlier.
        if (!MixAudio(std::min(start + U7Time(writtenMs(), true), end)))
            return false;
    }
    // Clips that have ended give their memory back, so a long film needs no more than a short one.
    DecoderPool::Shared().CloseUnusedSince(began);
    m_progress =
        kFirstVideoProgress + static_cast<int>(kVideoProgressSpan * std::min(writtenMs(), lengthMs) / lengthMs);
    if (writtenMs() < lengthMs)
        return true;

    m_stage = Stage::Audio;
    return TakeDrawnFrame() && WritePendingFrame() && m_encoder->WriteRemainVideo();
}

bool U7Muxer::TakeDrawnFrame()
{
    if (!m_drawnAside)
        return true;
    m_frameBuffer->handOverOnly = true;
    m_frameBuffer->clips.clear();
    m_frameBuffer->clipIds.clear();
    const bool taken = Request();
    m_frameBuffer->handOverOnly = false;
    m_drawnAside = false;
    return taken;
}

bool U7Muxer::WriteFrame(U7Time time)
{
    const U7PreviewSetting canvas = m_cutter.GetPreviewSettings();
    const FrameRequest frame{
        .size = {canvas.width, canvas.height}, .resolution = m_size, .timeMs = time.toNormalTime()};
    const UntouchedFrame untouched{frame.size, m_size, U7ExportSetting::GetFrameRate(m_settings.frameRate),
                                   frame.timeMs};
    // What lies below a video that covers the frame is neither decoded nor drawn. The videos are decoded without the
    // scene's lock, which the autosave takes.
    FrameDecodes decodes;
    // Once the gathering's hold ends, an edit may change or delete the clips: everything the frame asks of them is
    // asked under that hold, and the rest of the frame knows them only by address. What the clips' effects could not
    // do is read there too, as an edit may change their settings meanwhile.
    std::vector<EffectsLeftOut> leftOut;
    GatheredFrame gathered;
    m_frameBuffer->clips = GatherDecoded(
        m_cutter.Mutex(), decodes,
        [&] {
            return m_cutter.PlayVisiblePictures(
                frame.timeMs, [&](const U7TrackClip& clip) { return PictureHidesWhatIsBelow(frame, clip); });
        },
        [&](const std::vector<U7TrackClip*>& clips) {
            // The last gathering leaves to the drawing the work that it did not ask for ahead.
            m_frameBuffer->slowWorkMeant = scene_waits::SlowWorkAllowed::OpenHere();
            m_frameBuffer->sceneTurns = m_cutter.Mutex().Turns();
            leftOut.clear();
            for (const U7TrackClip* clip : clips) {
                const auto* visual = dynamic_cast<const VisualClip*>(clip);
                if (!visual)
                    continue;
                EffectsLeftOut& effects = leftOut.emplace_back();
                effects.path = clip->GetFilepath();
                effects.id = clip->GetIDString();
                effects.uncovered = visual->FaceCoveringUnavailable();
                effects.coveringUntried = !U7LocalAi::Tried() && visual->HidesChosenFaces();
                effects.analysing = visual->FaceAnalysisRunning();
                if (!m_shortfallClips.contains(effects.id))
                    effects.unretouched = visual->RetouchUnavailableNow();
            }
            gathered = ReadGathered(clips, time, untouched, m_frameBuffer->IsGpuExport());
            return clips;
        });
    if (s_testGathered)
        s_testGathered();
    const auto uncovered = [&](const EffectsLeftOut& clip) {
        m_uncoveredFaces =
            QCoreApplication::translate("U7Muxer", "无法遮挡“%1”中的人脸：%2").arg(clip.path, clip.uncovered);
        qWarning().noquote() << "U7Muxer:" << m_uncoveredFaces;
        return false;
    };
    // The faces that a running analysis will find show until it ends. The frame waits for it, and is gathered again,
    // but not on the thread whose events end it, as a script's export is: that film fails, as it would show them.
    for (EffectsLeftOut& clip : leftOut) {
        if (!clip.analysing)
            continue;
        if (U7FacePrivacyAnalyzer::Instance()->AwaitAnalysis(clip.id, kLongestFaceAnalysis,
                                                             [this] { return m_stopRequested.load(); }))
            return WriteFrame(time);
        if (m_stopRequested)
            return false;
        clip.uncovered = QCoreApplication::translate("U7Muxer", "人脸分析尚未完成");
        return uncovered(clip);
    }
    // A still picture that is no longer seen is read again when it shows, so that stacked pictures of many files
    // hold only those on show. Under the lock, as the picture is the clip's and the GUI thread may look at it.
    // The clip that a transition leaves or enters is drawn with the clip shown, and keeps its picture too.
    {
        const std::scoped_lock lock(m_cutter.Mutex());
        for (U7TrackClip* shown : m_shownClips) {
            // One taken away since is gone, or another clip now: that one merely reads its still again when it shows.
            if (!m_cutter.GetContainer(shown))
                continue;
            auto* sticker = dynamic_cast<U7DecalClip*>(shown);
            if (sticker && std::ranges::find(gathered.drawn, shown) == gathered.drawn.end())
                sticker->LetGoOfStill();
        }
    }
    m_shownClips = std::move(gathered.drawn);
    m_cutter.NotifyPlayTime(time);
    m_frameBuffer->time = time;
    // A film frozen at the last frame that a damaged source gave would pass for a whole one. So would one whose file
    // was replaced by a shorter one meanwhile, which is looked at here, without the lock.
    if (!gathered.unread) {
        for (const auto& [media, path] : gathered.videos) {
            if (media.Open() && media.ReadFailed()) {
                gathered.unread = UnreadClip{path};
                break;
            }
        }
    }
    if (gathered.unread) {
        m_unreadMedia = gathered.unread->path;
        m_unreadOnItsWay = gathered.unread->onItsWay;
        qWarning() << "U7Muxer: cannot read" << U7FileUtility::ShownFile(m_unreadMedia) << "for" << time.toNormalTime()
                   << "ms";
        return false;
    }
    // A film that shows the faces its user asked to hide is no film of theirs.
    for (EffectsLeftOut& clip : leftOut) {
        // Only a frame that finds a face to hide after its gathering had settled leaves the module untried; it is
        // loaded here, without the scene's lock.
        if (clip.coveringUntried && clip.uncovered.isEmpty())
            U7LocalAi::Load(&clip.uncovered);
        if (!clip.uncovered.isEmpty())
            return uncovered(clip);
        // A retouch is a look the user chose, unlike hiding a face: without its models the film goes on without it,
        // and says so.
        if (clip.unretouched.isEmpty() || m_shortfallClips.contains(clip.id))
            continue;
        m_shortfallClips.insert(clip.id);
        m_shortfalls
            << QCoreApplication::translate("U7Muxer", "未能为“%1”应用美颜：%2").arg(clip.path, clip.unretouched);
        qWarning().noquote() << "U7Muxer:" << m_shortfalls.back();
    }
    if (gathered.picture)
        return WritePicture(gathered.picture);
    Underlay& underlay = gathered.underlay;
    // The two videos of a cross-dissolve are mixed in their samples into the picture below.
    if (underlay && underlay.incoming.picture) {
        underlay.picture = m_encoder->MixPictures(underlay.picture, underlay.incoming.picture, underlay.incoming.share);
        if (!underlay.picture)
            underlay = {};
    }
    if (underlay && !m_encoder->TakesUnderlay(underlay.picture))
        underlay = {};
    const auto drawnInset = std::ranges::find_if(
        underlay.insets, [&](const LaidVideo& inset) { return !m_encoder->TakesInset(inset.placed.picture); });
    // A translucent one, or one in a blend mode, that is drawn instead mixes with the video below it, which must then
    // be drawn too.
    const bool drawnMixes = std::any_of(drawnInset, underlay.insets.end(), [](const LaidVideo& inset) {
        return inset.placed.opacity < 1 || inset.placed.blend != u7video::av::PictureBlend::Normal;
    });
    underlay.insets.erase(drawnInset, underlay.insets.end());
    // Where a clip above blends with the video, a device that cannot confine its draws draws the video over the whole
    // frame, and its blend makes the frame opaque: videos laid in the samples beside it would be hidden.
    if (drawnMixes || (!underlay.beneathBlends.isEmpty() && !underlay.insets.empty()))
        underlay = {};
    PictureBelow below{std::move(underlay.picture), {}};
    // Where a clip above blends with the video, the video is drawn there too, and only there.
    if (underlay && underlay.beneathBlends.isEmpty())
        gathered.LeaveOut(m_frameBuffer->clips, underlay.clip);
    for (LaidVideo& inset : underlay.insets) {
        gathered.LeaveOut(m_frameBuffer->clips, inset.clip);
        below.insets.push_back(std::move(inset.placed));
    }
    m_layersLaid += std::ssize(below.insets);
    // Where every clip is laid, nothing is left to draw.
    if (underlay && gathered.drawing.empty())
        return WritePicture(below.picture, below.insets);
    ++m_framesComposed;
    m_framesOverPictures += static_cast<bool>(underlay);
    m_drawnAside = true;
    m_frameBuffer->clipIds = std::move(gathered.ids);
    m_frameBuffer->transparent = static_cast<bool>(underlay);
    m_frameBuffer->lowestWithin = underlay.beneathBlends;
    m_underlays.push_back(std::move(below));
    const bool requested = Request();
    m_frameBuffer->transparent = false;
    m_frameBuffer->lowestWithin = {};
    return requested;
}

bool U7Muxer::WritePicture(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets)
{
    return TakeDrawnFrame() && WritePendingFrame() && m_encoder->WriteVideo(picture, insets);
}

bool U7Muxer::Request()
{
    if (!m_exportStage->ReadyToDraw()) {
        m_noOutput = true;
        qWarning("U7Muxer: no video output to draw the frames with");
        return false;
    }
    m_cutter.PlayClips(m_frameBuffer);
    const bool written = WritePendingFrame();
    // Whatever became of the frame before, the play thread must be done with the buffer before it may go.
    const bool answered = m_frameBuffer->WaitForImageData(kLongestFrame);
    if (answered)
        m_pendingFrame = m_frameBuffer->PopImageData();
    // An answer brings the oldest frame that was asked for and not yet handed over.
    if (m_pendingFrame && !m_underlays.empty()) {
        m_pendingUnderlay = std::move(m_underlays.front());
        m_underlays.pop_front();
    }
    return written && answered;
}

bool U7Muxer::WritePendingFrame()
{
    const std::optional<RenderImageBuffer::Image> frame = std::exchange(m_pendingFrame, std::nullopt);
    const PictureBelow below = std::exchange(m_pendingUnderlay, {});
    return !frame || m_encoder->WriteVideo(frame->rgba, frame->rows == RenderImageBuffer::RowOrder::BottomFirst,
                                           below.picture ? &below.picture : nullptr, below.insets, frame->within);
}

void U7Muxer::NoteUnread(const U7TrackClip& clip)
{
    m_unreadMedia = CloudMediaManager::ShownNameOf(&clip.GetMaterial());
    const auto* video = dynamic_cast<const U7VideoClip*>(&clip);
    m_unreadOnItsWay = video && video->AwaitsMedia();
}

bool U7Muxer::MixAudio(U7Time until)
{
    bool unread = false;
    // A clip whose media cannot be read ends the reading before its step, and the film there.
    const auto readable = [&](const U7TrackClip& clip) {
        if (!clip.MediaReadFailed())
            return true;
        NoteUnread(clip);
        unread = true;
        return false;
    };
    // A cancel asked for is taken at the step under way: a step of thousands of sounds takes a while, and the film is
    // given up.
    while (m_audioTime < until && !unread && !m_stopRequested) {
        // What sounds is read from the draft under short holds of the scene's lock, and the files are opened, decoded
        // and mixed without it: an edit or the autosave would otherwise wait for every track's sound.
        const int count = static_cast<int>((until - m_audioTime).frameNum());
        const std::vector<SoundStep> steps =
            PlanSound(m_cutter, m_audioTime, count, kSoundClipsReadAtOnce, {.check = readable, .silentClips = true});
        for (const SoundStep& step : steps) {
            if (m_stopRequested)
                break;
            const U7Audio mixed = m_voices->Play(step);
            // A voice left silent would pass for a whole film.
            if (!m_voices->UnreadFile().isEmpty()) {
                m_unreadMedia = m_voices->UnreadFile();
                m_unreadOnItsWay = false;
                unread = true;
                break;
            }
            if (!m_encoder->WriteAudio(mixed))
                return false;
            ++m_audioTime;
        }
    }
    if (!unread)
        return true;
    qWarning() << "U7Muxer: cannot read the sound of" << U7FileUtility::ShownFile(m_unreadMedia) << "for"
               << m_audioTime.toNormalTime() << "ms";
    return false;
}

bool U7Muxer::WriteAudio(U7Time end)
{
    if (!MixAudio(std::min(m_audioTime + kAudioPerStep, end)))
        return false;
    if (m_audioTime < end)
        return true;
    m_stage = Stage::Written;
    m_progress += kAudioProgressSpan;
    return m_encoder->WriteRemainAudio();
}

int U7Muxer::End(int result)
{
    m_encoder.reset();
    m_voices.reset();
    m_exportStage.reset();
    m_stage = Stage::Ended;
    // The frames of a large export leave the heap at a high-water mark that the rest of the day does not need.
    platform::GiveBackFreedMemory();
    return m_progress = result;
}
