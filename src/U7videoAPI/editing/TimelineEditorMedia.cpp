// The edits that make new clips out of materials and subtitles.

#include "clipmodel/U7CompositeClipInterface.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "editing/SceneEditScope.h"
#include "editing/TextGroupsMuted.h"
#include "editing/TextPreset.h"
#include "editing/TimelineEditor.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7TakeRestOfFileCommand.h"
#include "foundation/SrtSubtitle.h"
#include "project/ClipFactory.h"
#include "text/U7TextClip.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

constexpr int kSubtitleFontSize = 40;
constexpr int kSubtitleOutlineWidth = 3;

std::unique_ptr<U7TextClip> MakeSubtitle(const QString& words, const QString& fontName, const U7PreviewSetting& canvas)
{
    const U7Material material(ResourceType::Text, {}, words);
    auto clip = std::make_unique<U7TextClip>(&material);
    clip->Initialize(canvas);
    clip->SetFont(fontName);
    clip->SetFontSize(kSubtitleFontSize);
    clip->SetText(words);
    clip->Play(0, PlayContent::All);
    clip->SetPosForSubtitle(canvas.width, canvas.height);
    clip->Style().SetBackgroundColor(QColor(0, 0, 0, 0));
    clip->Style().EnableOutLine(true);
    clip->Style().SetOutLineWidth(0, 0);
    clip->Style().SetOutLineWidth(1, 0);
    clip->Style().SetOutLineWidth(2, kSubtitleOutlineWidth);
    clip->Style().SetOutLineColor(2, QColor(0, 0, 255, 0));
    return clip;
}

/// Null when the file is missing or cannot be decoded.
std::unique_ptr<U7TrackClip> OpenReplacement(const QString& path, const QString& fallbackLabel,
                                             const U7PreviewSetting& canvas)
{
    static const QStringList kPictureSuffixes{"png", "jpg", "jpeg", "bmp", "webp", "gif"};
    const QFileInfo file(path);
    const bool isPicture = kPictureSuffixes.contains(file.suffix().trimmed().toLower());
    const QString name = file.completeBaseName();
    const U7Material material(isPicture ? ResourceType::Decal : ResourceType::Video, path,
                              name.isEmpty() ? fallbackLabel : name);
    std::unique_ptr<U7TrackClip> clip = GenerateTrackClip(&material);
    const auto* visual = dynamic_cast<const VisualClip*>(clip.get());
    if (!visual || !clip->Initialize(canvas) || visual->IsMaterialLost() || clip->GetDuration() <= U7Time())
        return nullptr;
    return clip;
}

/// Makes room for a clip that used to end at `oldEnd`. A sequence that was closed stays closed.
void ShiftFollowers(U7Track& track, const U7TrackClip& clip, const U7Time& oldEnd)
{
    std::vector<U7TrackClip*> followers = track.GetClips();
    followers.erase(followers.begin(), followers.begin() + track.GetClipIndex(&clip) + 1);
    const bool butted = !followers.empty() && followers.front()->GetTrackPos() == oldEnd;
    const U7Time growth = clip.GetEndPos() - oldEnd;
    U7Time bound = clip.GetEndPos();
    for (U7TrackClip* follower : followers) {
        const bool closesUp = butted && growth < U7Time();
        follower->SetTrackPos(closesUp ? follower->GetTrackPos() + growth : std::max(follower->GetTrackPos(), bound));
        bound = follower->GetEndPos();
    }
}

/// The length that a clip whose file came after its add took from that file, where the clip after it left less room
/// and it ends there: a video's whole file, a sticker's own length. Told once.
std::optional<U7Time> WholeLengthCutShort(U7TrackClip& clip)
{
    if (auto* video = dynamic_cast<U7VideoClip*>(&clip); video && video->TakeRestOfFileCut())
        return U7Time(video->GetMaxDuration() - video->GetMaterialStartPos());
    if (auto* sticker = dynamic_cast<U7DecalClip*>(&clip)) {
        if (const std::int64_t own = sticker->TakeOwnLengthCut(); own > 0)
            return U7Time(own);
    }
    return std::nullopt;
}

} // namespace

U7TrackClip* TimelineEditor::DoAddClip(const U7Material& material, int trackIndex, bool newTrack, const U7Time& time)
{
    U7Track* track = newTrack ? nullptr : m_cutter.GetTrack(trackIndex);
    if (!newTrack && (!track || !track->CanInsertResource(material.GetType())))
        return nullptr;
    std::unique_ptr<U7TrackClip> clip = MakeClip(material);
    if (!clip || clip->GetDuration() <= U7Time())
        return nullptr;

    const bool opensDraft = clip->HasImage() && m_cutter.GetTrackCount() == 0;
    clip->SetTrackPos(opensDraft ? U7Time() : time);
    if (opensDraft && m_cutter.m_canvas.changeResolutionInFirstVideo) {
        RememberCanvas(false);
        m_cutter.m_canvas.original = m_cutter.GetPreviewSettings();
        m_cutter.DisableChangeResolutionInFirstVideo();
    }
    return DoAddClip(newTrack ? InsertTrack(U7Track::toTrackType(material.GetType()), trackIndex) : track,
                     std::move(clip));
}

std::unique_ptr<U7TrackClip> TimelineEditor::MakeClip(const U7Material& material)
{
    // A decorated letter is a text clip in that style.
    const U7Material plainText(ResourceType::Text, {}, material.GetLabel());
    std::unique_ptr<U7TrackClip> clip =
        GenerateTrackClip(material.GetType() == ResourceType::Decoratedletter ? &plainText : &material);
    if (!clip)
        return nullptr;

    const bool setsCanvas = m_cutter.m_canvas.changeResolutionInFirstVideo;
    auto* firstVideo = setsCanvas ? dynamic_cast<U7VideoClip*>(clip.get()) : nullptr;
    // A cloud file on its way has no shape yet: its clip turns the canvas when it comes.
    const bool shapeUnknown = firstVideo && firstVideo->HasImage() && TurnCanvasTo(*firstVideo) <= 0;

    auto* composite = dynamic_cast<U7CompositeClipInterface*>(clip.get());
    if (composite)
        composite->SetIsFirstVideo(setsCanvas);
    if (!clip->Initialize(m_cutter.GetPreviewSettings()))
        return nullptr;
    // A cloud file that the cache gave up waiting for is still on its way: the clip waits for it at a length of its
    // own, and the file gives it its length when it comes.
    if (auto* video = dynamic_cast<U7VideoClip*>(clip.get()))
        video->TakeWholeFileWhenItComes();
    if (auto* video = dynamic_cast<U7VideoClip*>(clip.get()); video && video->AwaitsMedia() && m_journal)
        m_awaitedMedia = {clip.get(), U7CommandManager::Instance()->Changes() + 1, m_journal, shapeUnknown};
    else if (auto* sticker = dynamic_cast<U7DecalClip*>(clip.get());
             sticker && sticker->TakeOwnLengthWhenItComes() && m_journal)
        m_awaitedMedia = {clip.get(), U7CommandManager::Instance()->Changes() + 1, m_journal, false};
    if (composite) {
        composite->SetParentSceneContainer(&m_cutter);
        const U7PreviewSetting own = composite->GetSubSceneContainer()->GetPreviewSettings();
        if (setsCanvas && material.GetType() == ResourceType::Template)
            SetCanvasSize(own.width, own.height);
    }
    ApplyTextPreset(*clip, material);
    return clip;
}

float TimelineEditor::TurnCanvasTo(U7VideoClip& video)
{
    const U7PreviewSetting canvas = m_cutter.GetPreviewSettings();
    const auto [shortSide, longSide] = std::minmax(canvas.width, canvas.height);
    // A square picture is neither way up: the canvas stays as it is.
    const float aspect = video.GetAspectRatio();
    if (aspect > 1)
        SetCanvasSize(longSide, shortSide);
    else if (aspect > 0 && aspect < 1)
        SetCanvasSize(shortSide, longSide);
    return aspect;
}

void TimelineEditor::FinishArrivedMedia(U7TrackClip& clip)
{
    const AwaitedMedia awaited = m_awaitedMedia.clip == &clip ? std::exchange(m_awaitedMedia, {}) : AwaitedMedia();
    const auto* visual = dynamic_cast<const VisualClip*>(&clip);
    if (!visual || visual->IsMaterialLost() || m_journal || !m_cutter.GetContainer(&clip))
        return;
    const std::optional<U7Time> whole = WholeLengthCutShort(clip);
    // The add's command, and with it its journal, lives while it is the latest step.
    if (awaited.clip && U7CommandManager::Instance()->Changes() == awaited.atChange) {
        // An edit as any other: the play thread and an export read the draft under its lock.
        const SceneEditScope edit(m_cutter);
        m_journal = awaited.journal;
        if (auto* video = dynamic_cast<U7VideoClip*>(&clip); video && awaited.turnsCanvas) {
            TurnCanvasTo(*video);
            // The draft's own size, to which the ratio "original" returns, is the one its first video gave it.
            m_cutter.m_canvas.original = m_cutter.GetPreviewSettings();
        }
        if (whole)
            DoTakeRestOfFile(clip, *whole);
        m_journal = nullptr;
        return;
    }
    if (whole)
        U7CommandManager::Instance()->CallCommand(new U7TakeRestOfFileCommand(&m_cutter, &clip, *whole));
}

U7Track* TimelineEditor::DoAddSubtitles(const U7TrackClip& clip, const std::vector<Subtitle>& subtitles,
                                        const QString& fontName)
{
    const int group = U7TextGroupManager::GetInstance()->GetNewGroupIndex();
    if (group < 0)
        return nullptr;
    const TextGroupsMuted muted;
    // A track holds no two clips at once, so a line that overlaps the one before goes on a track of its own rather
    // than after it, out of step with what it subtitles. Each text track made here, with where its last line ends.
    std::vector<std::pair<U7Track*, U7Time>> lanes;
    for (const Subtitle& subtitle : subtitles) {
        const U7Time start = clip.GetTrackPos() + std::max(subtitle.start, U7Time());
        const U7Time end = std::min(clip.GetTrackPos() + subtitle.end, clip.GetEndPos());
        if (end <= start)
            continue;
        auto text = MakeSubtitle(subtitle.text, fontName.isEmpty() ? "黑体" : fontName, m_cutter.GetPreviewSettings());
        text->SetTrackPos(start);
        text->SetDuration(end - start, false);
        text->SetGroupIndex(group);
        auto lane = std::ranges::find_if(lanes, [&start](const auto& used) { return used.second <= start; });
        if (lane == lanes.end())
            lane = lanes.insert(lanes.end(), {InsertTrack(U7Track::TrackType::Text, -1), U7Time()});
        DoAddClip(lane->first, std::move(text));
        lane->second = end;
    }
    return lanes.empty() ? nullptr : lanes.front().first;
}

bool TimelineEditor::DoReplaceMedia(U7TrackClip* clip, const QString& path)
{
    std::unique_ptr<U7TrackClip> replacement = OpenReplacement(path, clip->GetLabel(), m_cutter.GetPreviewSettings());
    if (!replacement)
        return false;
    U7Track* track = clip->GetTrack();
    const int clipIndex = track->GetClipIndex(clip);
    const U7Time oldEnd = clip->GetEndPos();
    const U7Time ownDuration = replacement->GetDuration();
    // Not journalled, so refused before it is made: the clip and the clips that it pushes must fit a draft.
    replacement->SetTrackPos(clip->GetTrackPos());
    const U7Time growth = std::max(clip->GetTrackPos() + ownDuration - oldEnd, U7Time());
    if (!replacement->FitsADraft() || !FitsADraft((track->GetTrackLength() + growth).toNormalTime())) {
        Q_EMIT m_cutter.timelinePrompt(U7Cutter::PastTheLongestDraft());
        return false;
    }

    Forget(clip);
    U7TrackClip* added = track->ReplaceClip(clip, std::move(replacement));
    added->SetDuration(ownDuration, false);
    ShiftFollowers(*track, *added, oldEnd);

    m_cutter.RefreshLength();
    Q_EMIT m_cutter.clipRemoved(track->GetIndex(), clipIndex);
    Q_EMIT m_cutter.clipAdded(track, added);
    m_cutter.RefreshScene();
    return true;
}
