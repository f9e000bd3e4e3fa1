// The facade's timeline queries and edits.

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/SceneEditScope.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AddClipCommand.h"
#include "editing/commands/U7AddTransitionCommand.h"
#include "editing/commands/U7BatchMoveClipCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editing/commands/U7CutClipCommand.h"
#include "editing/commands/U7InsertClipCommand.h"
#include "editing/commands/U7MarkClipCommand.h"
#include "editing/commands/U7MoveClipCommand.h"
#include "editing/commands/U7MultiCutClipCommand.h"
#include "editing/commands/U7RemoveClipCommand.h"
#include "editing/commands/U7RemoveTransitionCommand.h"
#include "editing/commands/U7SplitAudioFromVideoClipCommand.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/UserInputHold.h"
#include "plugins/U7Transition.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Callers hand over a command made with `new` and do not delete it; the result is what CallCommand
// returns.
bool Run(U7CommandBase* command)
{
    return U7CommandManager::Instance()->CallCommand(command);
}

/// The material of a new clip whose file the draft holds at `path`: the material itself when that is its own file.
U7Material InDraft(const U7Material& material, const QString& path)
{
    if (path == material.GetFilePath())
        return material;
    U7Material inDraft(material.GetType(), path, material.GetLabel(), material.GetSubType());
    // The preset path is not among the constructor's arguments, so it is carried over separately,
    // or the new material would lack it.
    inDraft.SetTextStylePresetPath(material.GetTextStylePresetPath());
    return inDraft;
}

/// The clip that a transition added at the time follows: where the time is the first frame of `clip` and a clip
/// ends there, the cut between the two, as a split leaves the play head there.
U7TrackClip* ClipBeforeJoint(U7TrackClip* clip, const U7Time& time)
{
    // A null clip passes through, and AddTransition then refuses it. With one clip ending at frame
    // 100 and the next starting there, time 100 yields the earlier clip and time 101 the later
    // one.
    if (!clip || clip->GetTrackPos() != time)
        return clip;
    U7TrackClip* previous = clip->GetTrack()->FindPreviousAdjacentItem(clip);
    return previous ? previous : clip;
}

// Text templates are composite clips too, but are left out here, so they go on to the ordinary
// checks for cutting.
bool IsVideoTemplate(const U7TrackClip* clip)
{
    return clip->IsCompositeClip() && clip->GetType() != ResourceType::TextTemplate;
}

QString CannotCutTemplate()
{
    return U7Cutter::tr("模板片段暂不支持分割");
}

QString CannotCutSpeedCurve()
{
    return U7Cutter::tr("使用曲线变速的视频轨道暂时不支持分割");
}

QString CutTooCloseToEdge()
{
    return U7Cutter::tr("分割位置过于靠近片段边缘，无法分割");
}

/// The first frame after the clip's first that shows material from `materialMs` on; the clip's end when none does.
U7Time FirstFrameShowing(const U7TrackClip& clip, std::int64_t materialMs)
{
    // Bisects over frame offsets within the clip, which needs material times that do not fall from
    // frame to frame. With 10 frames, of which offset 4 is the first to match, the range goes from
    // 1–10 to 1–5, 4–5 and 4–4. Offset 0 is left out, since a cut there would leave nothing before
    // it; a one-frame clip skips the loop and yields its end.
    std::int64_t low = 1;
    std::int64_t high = clip.GetDuration().frameNum();
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        // The offset is counted from the clip's reference start, then scaled back through the
        // clip's speed and added to the reference material position, which gives the material time
        // shown at that frame.
        const std::int64_t sinceReference = U7Time::FromFrame(middle + clip.GetRefStartPos()).toNormalTime();
        if (clip.ReverseTimeScale(sinceReference) + clip.GetRefMaterialPos() >= materialMs)
            high = middle;
        else
            low = middle + 1;
    }
    return clip.GetTrackPos() + U7Time::FromFrame(low);
}

} // namespace

QString U7Cutter::PastTheLongestDraft()
{
    return tr("草稿最长 %1 小时，此操作会超出，未执行").arg(kLongestDraftHours);
}

// The clips come in the order of the track indices; a track with nothing at this time adds no
// entry, so positions in the result are not track indices.
std::vector<U7TrackClip*> U7Cutter::GetClip(const U7Time& time) const
{
    std::vector<U7TrackClip*> clips;
    for (int index = 0; index < GetTrackCount(); ++index) {
        if (U7TrackClip* clip = GetClip(index, time))
            clips.push_back(clip);
    }
    return clips;
}

U7TrackClip* U7Cutter::GetClip(int trackIndex, int clipIndex) const
{
    const U7Track* track = GetTrack(trackIndex);
    return track ? track->GetClipByIndex(clipIndex) : nullptr;
}

U7TrackClip* U7Cutter::GetClip(int trackIndex, const U7Time& time) const
{
    const U7Track* track = GetTrack(trackIndex);
    return track ? track->GetClip(time.toNormalTime()) : nullptr;
}

std::vector<U7TrackClip*> U7Cutter::GetAllTrackFirstClips() const
{
    std::vector<U7TrackClip*> clips;
    for (int index = 0; index < GetTrackCount(); ++index) {
        // The literal 0 is an int and so picks the overload that takes a clip index, not the one
        // that takes a time.
        if (U7TrackClip* clip = GetClip(index, 0))
            clips.push_back(clip);
    }
    return clips;
}

// Returns -1 when there is no such track; otherwise the track answers for the play head's time.
int U7Cutter::HasClipSpace(int trackIndex) const
{
    const U7Track* track = GetTrack(trackIndex);
    return track ? track->HasClipSpace(GetCurTime().toNormalTime()) : -1;
}

bool U7Cutter::AddClip(const U7Material* material)
{
    if (!material)
        return false;
    // A transition is not fetched or given a track: it is attached to a clip of the first video
    // track, and the result is false when no live clip is found there.
    if (material->GetType() == ResourceType::Transition)
        return AddTransition(material, ClipBeforeJoint(GetClip(FirstVideoTrack(), GetCurTime()), GetCurTime()));
    // With `wait` set the file is obtained within this call, so the result says whether the clip
    // was really placed.
    return AddWhenFetched(*material, true, PlaceAtPlayHead(*material, GetCurTime()));
}

void U7Cutter::AddClip(const U7Material* material, int trackIndex, bool newTrack, std::int64_t timeMs)
{
    if (!material)
        return;
    AddWhenFetched(*material, true, PlaceAt(trackIndex, newTrack, timeMs));
}

void U7Cutter::FetchAndAddClip(const U7Material& material, std::function<void(bool added)> ended)
{
    FetchAndAddClipAt(material, GetCurTime(), std::move(ended));
}

// For a transition `ended` runs before this method returns; for other materials it may run later,
// once the file has come. An empty `ended` is allowed in both cases.
void U7Cutter::FetchAndAddClipAt(const U7Material& material, const U7Time& at, std::function<void(bool added)> ended)
{
    if (material.GetType() != ResourceType::Transition) {
        AddWhenFetched(material, false, PlaceAtPlayHead(material, at), std::move(ended));
        return;
    }
    const bool added = AddTransition(&material, ClipBeforeJoint(GetClip(FirstVideoTrack(), at), at));
    if (ended)
        ended(added);
}

void U7Cutter::FetchAndAddClip(const U7Material& material, int trackIndex, bool newTrack, std::int64_t timeMs,
                               std::function<void(bool added)> ended)
{
    AddWhenFetched(material, false, PlaceAt(trackIndex, newTrack, timeMs), std::move(ended));
}

std::function<bool(const U7Cutter::Placed& placed)> U7Cutter::PlaceAtPlayHead(const U7Material& material,
                                                                              const U7Time& at)
{
    // The track is chosen when the clip is placed: the tracks may have changed while its file came. The time is the
    // asker's, who may have moved the play head since.
    return [this, onVideoTrack = material.GetType() == ResourceType::Video, at](const Placed& placed) {
        // Only video looks for an existing track. Video with a first video track at index 2 goes
        // to track 2; other material, or video without such a track, gives -1 and so asks for a
        // new track.
        const int videoTrack = onVideoTrack ? FirstVideoTrack() : -1;
        return AddClipAt(placed, videoTrack, videoTrack < 0, at);
    };
}

// Track and time are fixed when the placing is asked for, and nothing is looked up again when it
// runs, in contrast to PlaceAtPlayHead.
std::function<bool(const U7Cutter::Placed& placed)> U7Cutter::PlaceAt(int trackIndex, bool newTrack,
                                                                      std::int64_t timeMs)
{
    return [this, trackIndex, newTrack, timeMs](const Placed& placed) {
        return AddClipAt(placed, trackIndex, newTrack, U7Time(timeMs));
    };
}

// When waiting, or when the answer comes at once, the result says whether the clip was placed.
// Otherwise true means merely that the fetch is under way, and the outcome is told through
// `ended`.
bool U7Cutter::AddWhenFetched(const U7Material& material, bool wait, std::function<bool(const Placed& placed)> place,
                              std::function<void(bool added)> ended)
{
    using CloudMedia = std::optional<U7NetWorkResourceUtil::LookupAnswers>;
    // Without a path, as when another draft has been opened meanwhile, nothing is placed.
    const auto placeFrom = [material, place = std::move(place), ended = std::move(ended)](
                               const std::optional<QString>& path, const CloudMedia& cloudMedia) {
        // An empty path skips `place` and counts as not added, but `ended` is still told.
        const bool added = path && place({InDraft(material, *path), cloudMedia});
        if (ended)
            ended(added);
        return added;
    };
    U7DraftResourceMgr& media = U7DraftResourceMgr::GetInstance();
    // On this path no cloud lookups are asked ahead, so the placing gets no answers along with the
    // material.
    if (wait)
        return placeFrom(media.ToDraftResource(&material), std::nullopt);

    // Cloud media may still be on their way. The window goes on meanwhile, but the user starts no other edit before
    // this one has been made; and none goes into another draft than the one it was meant for.
    struct Fetch {
        // Tells an answer that came during the request from one still to come; `added` has a
        // meaning only once this is true.
        bool answered = false;
        bool added = false;
        std::unique_ptr<UserInputHold> hold;
    };
    // Shared because the callbacks may run after this method has returned. The hold lives in it
    // too, so it cannot outlast the last callback that refers to it.
    const auto fetch = std::make_shared<Fetch>();
    const bool isTemplate = material.GetType() == ResourceType::Template;
    // The draft's path is captured now, at the time of asking, to be compared with the open
    // draft's when the media arrive. The template flag is captured as a value, since `material` is
    // a reference that may be gone by then.
    media.FetchDraftResource(
        &material, this, [this, fetch, placeFrom, isTemplate, draft = GetProjectPath()](const QString& path) {
            // Media that come while a worker reads the draft wait for its end.
            const auto put = [this, fetch, placeFrom, draft, path](const CloudMedia& cloudMedia) {
                // Every answer goes through here, with or without lookups, so the wait for a
                // worker and the check of the draft apply to both.
                DraftWorkHold::WhenFree(this, [this, fetch, placeFrom, draft, path, cloudMedia] {
                    // Input is released before the clip is placed; if the answer came at once, no
                    // hold was taken and this does nothing.
                    fetch->hold.reset();
                    fetch->answered = true;
                    fetch->added =
                        placeFrom(GetProjectPath() == draft ? std::optional(path) : std::nullopt, cloudMedia);
                });
            };
            // Templates alone can have lookups, and these can be listed only now that the
            // template's path is known.
            auto lookups =
                isTemplate ? U7TemplateClip::CloudLookups(path) : std::vector<U7NetWorkResourceUtil::Lookup>();
            if (lookups.empty())
                return put(std::nullopt);
            // The answers travel with the placed material to the add command, so a template is
            // placed after they have come.
            CloudMediaManager::GetInstance().AskAhead(
                std::move(lookups), this,
                [put](U7NetWorkResourceUtil::LookupAnswers answers) { put(std::move(answers)); });
        });
    // Answered during the request: the outcome is known, and no hold is needed.
    if (fetch->answered)
        return fetch->added;
    // Taken after the check above, as a hold is for a fetch still under way; the pending callback
    // drops it.
    fetch->hold = std::make_unique<UserInputHold>();
    return true;
}

bool U7Cutter::AddClipAt(const Placed& placed, int trackIndex, bool newTrack, const U7Time& time)
{
    return Run(new U7AddClipCommand(this, &placed.inDraft, trackIndex, newTrack, time, placed.cloudMedia));
}

// Returns -1 without a video track, which PlaceAtPlayHead turns into a request for a new one.
int U7Cutter::FirstVideoTrack() const
{
    const auto isVideo = [](const auto& track) { return track->GetType() == U7Track::TrackType::Video; };
    const auto found = std::find_if(m_tracks.begin(), m_tracks.end(), isVideo);
    return found == m_tracks.end() ? -1 : (*found)->GetIndex();
}

void U7Cutter::InsertClip(U7TrackClip* clip, const U7Time& time, int trackIndex)
{
    Run(new U7InsertClipCommand(this, clip, time, trackIndex));
}

void U7Cutter::MoveClip(U7TrackClip* clip, const U7Time& time, int trackIndex)
{
    Run(new U7MoveClipCommand(this, clip, time, trackIndex));
}

void U7Cutter::BatchMoveClip(const std::vector<BatchMoveInfo>& moves, float dx, float dy)
{
    Run(new U7BatchMoveClipCommand(this, moves, dx, dy));
}

// Sorts the clips into those that can be cut and those that cannot, then cuts the former in one
// step. A refused clip does not keep the others from being cut.
void U7Cutter::CutClip(const U7Time& time, const std::vector<U7TrackClip*>& clips, int mode)
{
    // Keyed by track index, so at most one clip is cut per track, and the cuts are made in
    // ascending track order.
    std::map<int, U7TrackClip*> cuttableByTrack;
    bool metTemplate = false;
    bool metEdge = false;
    for (U7TrackClip* clip : clips) {
        // Clips no longer live and clips on disabled tracks are passed over without a prompt.
        if (!IsLiveClip(clip) || !clip->GetTrack()->GetEnable())
            continue;
        if (IsVideoTemplate(clip))
            metTemplate = true;
        else if (HasSpeedCurve(clip))
            Q_EMIT timelinePrompt(CannotCutSpeedCurve());
        else if (clip->GetTrackPos() < time && time < clip->GetEndPos())
            cuttableByTrack[clip->GetTrack()->GetIndex()] = clip;
        else
            metEdge = true;
    }
    // The template prompt comes before the edge prompt, and it appears even if other clips are
    // cut. The edge prompt appears only if nothing can be cut, as clips that merely do not span
    // the time are common in a larger selection.
    if (metTemplate)
        Q_EMIT timelinePrompt(CannotCutTemplate());
    else if (metEdge && cuttableByTrack.empty())
        Q_EMIT timelinePrompt(CutTooCloseToEdge());
    if (cuttableByTrack.empty())
        return;

    // Commands made while this composite is open join it, which is why the cut commands below are
    // created without being kept or run one by one.
    auto* step = new U7CompositeCommand;
    for (const auto& [trackIndex, clip] : cuttableByTrack)
        new U7CutClipCommand(this, time, clip, mode);
    Run(step);
}

// `sourceTimes` and `boundaries` are times in the material, not on the timeline. Each pair that
// lies inside the clip gives one cut, and all cuts go into a single command.
void U7Cutter::CutClipAtTimes(U7TrackClip* clip, const std::vector<std::int64_t>& sourceTimes,
                              const std::vector<std::int64_t>& boundaries)
{
    if (!IsLiveClip(clip) || !clip->GetTrack()->GetEnable())
        return;
    if (IsVideoTemplate(clip) || HasSpeedCurve(clip)) {
        Q_EMIT timelinePrompt(IsVideoTemplate(clip) ? CannotCutTemplate() : CannotCutSpeedCurve());
        return;
    }

    std::vector<U7Time> cutTimes;
    std::vector<std::int64_t> cutSources;
    std::vector<std::int64_t> cutBoundaries;
    const std::int64_t start = clip->GetMaterialStartPos();
    for (std::size_t i = 0; i < sourceTimes.size(); ++i) {
        const std::int64_t source = sourceTimes[i];
        // `boundaries` may be shorter than `sourceTimes`; a missing entry falls back to the source
        // time itself.
        const std::int64_t boundary = i < boundaries.size() ? boundaries[i] : source;
        // The boundary decides the frame of the cut on the timeline, while the range check below
        // is made on the source time.
        const U7Time time = FirstFrameShowing(*clip, boundary);
        // Both ends are excluded. With a material start of 1000 and a raw duration of 5000,
        // sources from 1001 to 5999 pass; one whose frame is already the clip's end is dropped all
        // the same.
        if (source <= start || source >= start + clip->GetRawDuration() || time >= clip->GetEndPos())
            continue;
        // The three lists grow together, so one index means the same cut in each.
        cutTimes.push_back(time);
        cutSources.push_back(source);
        cutBoundaries.push_back(boundary);
    }
    // Tells apart an empty input, where there was nothing to cut at, from times that were all
    // rejected above.
    if (cutTimes.empty())
        Q_EMIT timelinePrompt(sourceTimes.empty() ? tr("未检测到镜头切换") : CutTooCloseToEdge());
    else
        Run(new U7MultiCutClipCommand(this, clip, cutTimes, cutSources, cutBoundaries));
}

void U7Cutter::RemoveClip(const std::vector<U7TrackClip*>& clips, std::vector<U7Transition*> transitions)
{
    // `transitions` is a copy, so dropping those no longer live leaves the caller's list alone. If
    // nothing remains and no clips were given, no command is made.
    std::erase_if(transitions, [this](const U7Transition* transition) { return !IsLiveTransition(transition); });
    if (clips.empty() && transitions.empty())
        return;
    // Asked before the command is created. Inside an open composite the new command becomes part
    // of it and is run with it, so running it here as well would be wrong.
    const bool joinsComposite = U7CompositeCommand::HasActiveRoot();
    U7CommandBase* command = nullptr;
    if (clips.empty())
        command = new U7RemoveTransitionCommand(this, transitions);
    else
        command = new U7RemoveClipCommand(this, clips, transitions);
    if (!joinsComposite)
        Run(command);
}

bool U7Cutter::AddTransition(const U7Material* material, U7TrackClip* clip)
{
    if (!material || !IsLiveClip(clip))
        return false;
    // A clip that already has a transition gets it replaced; with none, the add command receives a
    // length of 0.
    U7Transition* old = clip->GetTransition(false);
    if (!old)
        return Run(new U7AddTransitionCommand(this, material, clip, 0));
    // Removal and addition form one step, with the removal first. The new transition takes over
    // the old one's length, which is read before the step runs: an old length of 800 is passed on
    // as 800.
    auto* step = new U7CompositeCommand;
    new U7RemoveTransitionCommand(this, {old});
    new U7AddTransitionCommand(this, material, clip, static_cast<int>(old->GetTimeLen()));
    return Run(step);
}

void U7Cutter::SplitAudioFromVideo()
{
    std::vector<U7VideoClip*> videos;
    for (U7TrackClip* clip : GetSelectedClips(ResourceType::Video))
        videos.push_back(dynamic_cast<U7VideoClip*>(clip));
    Run(new U7SplitAudioFromVideoClipCommand(this, videos));
}

void U7Cutter::MarkClip(const U7Time& time, const std::vector<U7MarkableClip*>& clips)
{
    Run(new U7MarkClipCommand(this, time, clips));
}

bool U7Cutter::SetClipDuration(U7TrackClip* clip, const U7Time& start, const U7Time& end, bool moveStart, bool notify)
{
    // A live trim is no command, yet it changes the timeline as one does.
    StopIfPlaying();
    if (!clip || !clip->GetTrack())
        return false;
    // Refused before the edit scope is opened, so the timeline stays as it is, although playback
    // has already stopped.
    if (HasSpeedCurve(clip)) {
        Q_EMIT timelinePrompt(tr("使用曲线变速的视频轨道暂时不支持改变时间范围"));
        return false;
    }
    // Lives until the return, so the trim and both refreshes fall within one edit.
    const SceneEditScope edit(*this);
    // As the neighbours bound the edges, so does the longest draft the right one.
    const U7Time last = std::min(end, U7Time(kLongestDraftMs));
    // The start is bounded by the already limited end, so it cannot lie behind it: with a start of
    // 500 and an end of 300, both become 300.
    const bool trimmed = clip->GetTrack()->SetClipDuration(clip, std::min(start, last), last, moveStart, notify);
    // Runs even if the track reports no trim.
    RefreshLength();
    RefreshScene();
    return trimmed;
}

bool U7Cutter::RemoveTrack(int index)
{
    return m_editor->RemoveTrackInternal(GetTrack(index));
}

bool U7Cutter::RemoveClipsWithTrack(int index)
{
    StopPlay();
    const U7Track* track = GetTrack(index);
    // Without such a track no transaction is begun and the result is false, though playback has
    // been stopped by then.
    return track && m_editor->Transact([&] {
        std::vector<U7TrackClip*> clips = track->GetClips();
        // Works on a copy of the list, turned round so that the track's last clip is handed over
        // first.
        std::reverse(clips.begin(), clips.end());
        m_editor->DoRemoveClip(clips);
        // An empty track counts as success too.
        return true;
    });
}

bool U7Cutter::ReplaceClip(int trackIndex, int clipIndex, const QString& media, const QString&)
{
    U7TrackClip* clip = GetClip(trackIndex, clipIndex);
    // A missing clip becomes type None, which the check further down rejects before playback is
    // stopped.
    const ResourceType type = clip ? clip->GetType() : ResourceType::None;
    if (type == ResourceType::Text) {
        auto* command = new U7ClipPropertyChangeCommand(this, clip);
        // For a text clip `media` is the new text itself rather than a path, and the change runs
        // as a property command instead of a media replacement.
        command->SetProperty("text", media.toStdString());
        return Run(command);
    }
    if (type != ResourceType::Video && type != ResourceType::Decal)
        return false;
    StopPlay();
    return m_editor->Transact([&] { return m_editor->DoReplaceMedia(clip, media); });
}

int U7Cutter::AddSubtitleForClip(int trackIndex, int clipIndex, const std::vector<Subtitle>& subtitles,
                                 const QString& fontName)
{
    const U7TrackClip* clip = GetClip(trackIndex, clipIndex);
    // Declared outside the transaction so that the track it yields can still be read afterwards. A
    // missing clip or a failed addition leaves it null, which makes the transaction return false
    // and this method -1.
    const U7Track* track = nullptr;
    m_editor->Transact([&] {
        track = clip ? m_editor->DoAddSubtitles(*clip, subtitles, fontName) : nullptr;
        return track != nullptr;
    });
    return track ? track->GetIndex() : -1;
}

bool U7Cutter::RelinkClipFile(U7TrackClip* clip, const U7Material& material)
{
    // Held over both the relinking and the clearing of the cache, so that no one else taking this
    // mutex sees the new material beside the old cache.
    const std::lock_guard lock(Mutex());
    if (!clip || !clip->RelinkMaterial(material, m_previewSettings))
        return false;
    // There may be no output yet, and then there is no cache to clear. A failed relink returns
    // earlier and leaves the cache in place.
    if (m_output)
        m_output->ClearClipCache(clip);
    return true;
}
