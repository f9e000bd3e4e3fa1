/*
 * Keeps one scene of a tree: its tracks, its selection and the scenes nested in its composite
 * clips. Containers of a tree share the root's lock, and methods call each other while holding it,
 * so SceneLock must let the holding thread lock again. Tracks are appended and indexed first, then
 * LinkSubScenes() hangs the nested scenes below. For a frame or a stretch of sound, the preview
 * and play methods ask each track for its clip at that time; track order is drawing order, from
 * bottom to top.
 */
#include "clipmodel/SceneBaseContainer.h"

#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"

#include <QThread>

#include <algorithm>

namespace {

// Video and template tracks count for both pictures and sound, so an audio request reaches them as
// well as the audio tracks.
bool TakesPart(U7Track::TrackType type, PlayContent content)
{
    using enum U7Track::TrackType;
    if (content == PlayContent::Video)
        return type != Audio;
    if (content == PlayContent::Audio)
        return type == Audio || type == Video || type == Template;
    return true;
}

// A null clip is allowed: dynamic_cast gives null for it and nothing is prepared.
// PrepareWithNeighbor() relies on this when a clip has no neighbour to draw.
void PreparePicture(U7TrackClip* clip, const U7Time& time)
{
    if (auto* picture = dynamic_cast<U7ImageInterface*>(clip))
        picture->Preview(time);
}

/// A clip's picture at `time`, and that of the neighbour its transition draws with it.
void PrepareWithNeighbor(U7TrackClip* clip, const U7Time& time)
{
    PreparePicture(clip, time);
    U7Time neighborTime;
    U7TrackClip* neighbor = clip->RequiredNeighborClipPreview(time, neighborTime);
    PreparePicture(neighbor, neighborTime);
}

} // namespace

SceneBaseContainer::SceneBaseContainer(U7TrackClip* ownerClip) : m_ownerClip(ownerClip) {}

// Both calls lock through m_parent, so a parent that is still set must be alive here.
SceneBaseContainer::~SceneBaseContainer()
{
    RemoveFromScene();
    Clear();
}

// Follows the parents up to the root, so attaching a container to another tree also changes which
// lock guards it.
SceneLock& SceneBaseContainer::Mutex() const
{
    return m_parent ? m_parent->Mutex() : m_mutex;
}

// Gives an empty lock on the root's own thread, so that reads there never wait for a frame in
// progress. This holds only while that thread is the one that changes what is read; any other
// thread takes the tree's lock.
std::unique_lock<SceneLock> SceneBaseContainer::LockToRead() const
{
    const SceneBaseContainer* root = this;
    while (root->m_parent)
        root = root->m_parent;
    if (QThread::currentThread() == root->thread())
        return {};
    return std::unique_lock(Mutex());
}

std::string SceneBaseContainer::GetId() const
{
    // The position noted when attaching is a fallback. An owner clip that sits on a track gives
    // its present position, so the id follows the clip when it moves.
    auto [trackIndex, clipIndex] = m_attachedAt;
    if (const U7Track* track = m_ownerClip ? m_ownerClip->GetTrack() : nullptr) {
        trackIndex = track->GetIndex();
        clipIndex = track->GetClipIndex(m_ownerClip);
    }
    if (!m_parent || trackIndex < 0)
        return {};
    // The root's id is empty, so a scene at track 1, clip 2 below it is "_1_2", and one at track
    // 0, clip 3 within that is "_1_2_0_3".
    return m_parent->GetId() + '_' + std::to_string(trackIndex) + '_' + std::to_string(clipIndex);
}

void SceneBaseContainer::SetParent(SceneBaseContainer* parent)
{
    if (parent == m_parent)
        return;
    // Must come before m_parent changes, since it locks through the old parent and erases this
    // container from that parent's list.
    RemoveFromScene();
    m_parent = parent;
}

SceneBaseContainer* SceneBaseContainer::GetRootContainer()
{
    return m_parent ? m_parent->GetRootContainer() : this;
}

void SceneBaseContainer::AddChildContainer(int trackIndex, int clipIndex, SceneBaseContainer* child)
{
    const std::lock_guard lock(Mutex());
    child->SetParent(this);
    child->m_attachedAt = {trackIndex, clipIndex};
    // A child taken out by RemoveFromScene() keeps its parent, so SetParent() does nothing for it
    // and this search decides whether it is listed again. It also keeps a child that is linked
    // twice from being listed twice.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.push_back(child);
}

void SceneBaseContainer::AddToScene(int trackIndex, int clipIndex)
{
    if (m_parent)
        m_parent->AddChildContainer(trackIndex, clipIndex, this);
}

// Leaves m_parent set, so AddToScene() can put the container back and Mutex() still gives the
// tree's lock. True means that there is a parent, not that the container was listed.
bool SceneBaseContainer::RemoveFromScene()
{
    const std::lock_guard lock(Mutex());
    if (m_parent)
        std::erase(m_parent->m_children, this);
    return m_parent != nullptr;
}

// Links one level: the scenes nested in a sub-scene are linked by a call on that sub-scene.
// Calling it again refreshes the noted positions.
void SceneBaseContainer::LinkSubScenes()
{
    for (U7TrackClip* clip : GetClips()) {
        // Asked first: the cast is dear, and most clips hold no scene.
        if (auto* composite = clip->IsCompositeClip() ? dynamic_cast<U7CompositeClipInterface*>(clip) : nullptr) {
            const U7Track* track = clip->GetTrack();
            AddChildContainer(track->GetIndex(), track->GetClipIndex(clip), composite->GetSubSceneContainer());
        }
    }
}

SceneBaseContainer* SceneBaseContainer::GetContainer(const std::string& id)
{
    if (GetId() == id)
        return this;
    for (SceneBaseContainer* child : m_children) {
        if (SceneBaseContainer* found = child->GetContainer(id))
            return found;
    }
    return nullptr;
}

SceneBaseContainer* SceneBaseContainer::GetContainer(const U7TrackClip* clip)
{
    if (HoldsClip(clip))
        return this;
    for (SceneBaseContainer* child : m_children) {
        if (SceneBaseContainer* found = child->GetContainer(clip))
            return found;
    }
    return nullptr;
}

// Subtracts the start of each container from the clip's own up to the root. With a sub-scene
// starting at 5 s in a root starting at 0, global 12 s is local 7 s. A clip found nowhere in this
// subtree leaves the time as it is.
U7Time SceneBaseContainer::localTimeFromGlobal(const U7TrackClip* clip, const U7Time& time)
{
    U7Time local = time;
    for (const SceneBaseContainer* container = GetContainer(clip); container; container = container->m_parent)
        local -= container->m_startTime;
    return local;
}

int SceneBaseContainer::GetTrackCount() const
{
    const auto lock = LockToRead();
    return static_cast<int>(m_tracks.size());
}

U7Track* SceneBaseContainer::GetTrack(int index) const
{
    const auto lock = LockToRead();
    return index >= 0 && index < GetTrackCount() ? m_tracks[index].get() : nullptr;
}

U7Track* SceneBaseContainer::AppendTrack(std::unique_ptr<U7Track> track)
{
    const std::lock_guard lock(Mutex());
    // The count before the insertion is the index that the new track gets.
    track->SetIndex(GetTrackCount());
    return m_tracks.emplace_back(std::move(track)).get();
}

void SceneBaseContainer::TrackAssignIndex()
{
    const std::lock_guard lock(Mutex());
    int index = 0;
    for (const auto& track : m_tracks)
        track->SetIndex(index++);
}

std::vector<U7TrackClip*> SceneBaseContainer::GetClips() const
{
    const auto lock = LockToRead();
    std::vector<U7TrackClip*> clips;
    for (const auto& track : m_tracks) {
        for (int index = 0; index < track->GetClipCount(); ++index)
            clips.push_back(track->GetClipByIndex(index));
    }
    return clips;
}

bool SceneBaseContainer::HoldsClip(const U7TrackClip* clip) const
{
    const auto lock = LockToRead();
    return clip && std::any_of(m_tracks.begin(), m_tracks.end(),
                               [clip](const auto& track) { return track->GetClipIndex(clip) >= 0; });
}

U7TrackClip* SceneBaseContainer::FindClip(const QString& id) const
{
    const auto lock = LockToRead();
    for (U7TrackClip* clip : GetClips()) {
        if (clip->GetIDString() == id)
            return clip;
    }
    return nullptr;
}

U7TrackClip* SceneBaseContainer::FindClipInTree(const QString& id) const
{
    U7TrackClip* clip = FindClip(id);
    for (auto child = m_children.begin(); !clip && child != m_children.end(); ++child)
        clip = (*child)->FindClipInTree(id);
    return clip;
}

// The longest track decides: lengths of 4 s and 9 s give 9 s. The result is kept for
// GetTimeLength(), which does not follow later changes to the tracks until this runs again.
U7Time SceneBaseContainer::CountTimeLength()
{
    const std::lock_guard lock(Mutex());
    U7Time length;
    for (const auto& track : m_tracks)
        length = std::max(length, track->GetTrackLength());
    m_length = length;
    return length;
}

bool SceneBaseContainer::FitsADraft() const
{
    const std::lock_guard lock(Mutex());
    // Sub-scenes are reached through their clips, not through m_children, so one that is not
    // linked yet is checked too. A scene without tracks fits.
    return std::ranges::all_of(m_tracks, [](const auto& track) {
        return std::ranges::all_of(track->GetClips(), [](U7TrackClip* clip) {
            auto* composite = dynamic_cast<U7CompositeClipInterface*>(clip);
            return clip->FitsADraft() && (!composite || composite->GetSubSceneContainer()->FitsADraft());
        });
    });
}

U7Time SceneBaseContainer::GetTimeLength() const
{
    return m_length;
}

void SceneBaseContainer::Clear()
{
    const std::lock_guard lock(Mutex());
    // The list is empty before the first clip dies, in case its destructor looks at the scene.
    static_cast<void>(TakeTracks());
}

std::vector<std::unique_ptr<U7Track>> SceneBaseContainer::TakeTracks()
{
    const std::lock_guard lock(Mutex());
    // Must run before the children are erased below, as it clears the selections of the sub-scenes
    // through m_children.
    ClearSelectClip();
    std::vector<std::unique_ptr<U7Track>> taken = std::exchange(m_tracks, {});
    m_unreadTracks.clear();
    m_length = U7Time();
    // The sub-scenes of the clips taken are no longer part of this tree, even while those clips live on.
    std::erase_if(m_children, [&taken](const SceneBaseContainer* child) {
        // Reads the owner clips, which are still alive because `taken` holds their tracks. A child
        // without an owner clip, or whose clip is on no track, stays linked.
        const U7Track* track = child->m_ownerClip ? child->m_ownerClip->GetTrack() : nullptr;
        return track && std::ranges::any_of(taken, [track](const auto& owned) { return owned.get() == track; });
    });
    return taken;
}

bool SceneBaseContainer::SelectTrackClip(U7TrackClip* clip)
{
    const std::lock_guard lock(Mutex());
    // Clearing from the root leaves at most this one selection in the whole tree.
    GetRootContainer()->ClearSelectClip();
    m_selection = {clip};
    return true;
}

void SceneBaseContainer::ClearSelectClip()
{
    const std::lock_guard lock(Mutex());
    m_selection.clear();
    for (SceneBaseContainer* child : m_children)
        child->ClearSelectClip();
}

U7TrackClip* SceneBaseContainer::GetSelectTrackClip() const
{
    // The selection changes only on the thread that edits, which reads it without waiting for a frame or the sound:
    // the monitor's menu is built on it at a key pressed during playback.
    const auto lock = LockToRead();
    return m_selection.empty() ? nullptr : m_selection.back();
}

// Gives at most one clip per track, in track order, so the bottom picture comes first.
std::vector<U7TrackClip*> SceneBaseContainer::GetClipPreview(const U7Time& time) const
{
    const std::lock_guard lock(Mutex());
    std::vector<U7TrackClip*> clips;
    for (const auto& track : m_tracks) {
        U7TrackClip* clip = track->GetEnableVideo() ? track->GetClip(time.toNormalTime()) : nullptr;
        if (clip && clip->HasPreview())
            clips.push_back(clip);
    }
    return clips;
}

void SceneBaseContainer::PreviewClip(const U7Time& time)
{
    const std::lock_guard lock(Mutex());
    for (U7TrackClip* clip : GetClipPreview(time)) {
        if (!clip->HasImage())
            continue;
        PrepareWithNeighbor(clip, time);
    }
}

std::vector<U7TrackClip*>
SceneBaseContainer::PreviewVisibleClips(const U7Time& time, const std::function<bool(const U7TrackClip&)>& hidesBelow)
{
    const std::lock_guard lock(Mutex());
    std::vector<U7TrackClip*> clips = GetClipPreview(time);
    // The last track is drawn on top.
    auto shown = clips.rbegin();
    while (shown != clips.rend()) {
        U7TrackClip* clip = *shown++;
        if (!clip->HasImage())
            continue;
        PrepareWithNeighbor(clip, time);
        // Asked after the clip is prepared, so the answer can depend on its picture at this time.
        if (hidesBelow(*clip))
            break;
    }
    // `shown` is already past the clip that hides the rest, so its base() points at that clip.
    // With A, B, C from the bottom and B hiding, A is erased and B and C remain. If nothing hides,
    // base() is begin() and nothing is erased. Clips without an image above the hiding one stay in
    // the list.
    clips.erase(clips.begin(), shown.base());
    return clips;
}

std::vector<U7TrackClip*> SceneBaseContainer::GetPlayClips() const
{
    const std::lock_guard lock(Mutex());
    std::vector<U7TrackClip*> clips;
    for (const auto& track : m_tracks) {
        if (U7TrackClip* clip = track->GetPlayTrackClip())
            clips.push_back(clip);
    }
    return clips;
}

void SceneBaseContainer::SetPlayPos(const U7Time& time)
{
    const std::lock_guard lock(Mutex());
    for (const auto& track : m_tracks)
        track->SetPlayPos(time);
}

void SceneBaseContainer::Play(std::int64_t ms, PlayContent content)
{
    const std::lock_guard lock(Mutex());
    for (const auto& track : m_tracks) {
        // A muted track's sound is not mixed, and reading it would hold a stream open for nothing.
        const bool silent = content == PlayContent::Audio && !track->GetEnableAudio();
        if (TakesPart(track->GetType(), content) && !silent)
            track->Play(ms, content);
    }
}

std::vector<U7TrackClip*>
SceneBaseContainer::PlayVisiblePictures(std::int64_t ms, const std::function<bool(const U7TrackClip&)>& hidesBelow)
{
    const std::lock_guard lock(Mutex());
    std::vector<U7TrackClip*> clips;
    // The last track is drawn on top.
    for (auto track = m_tracks.rbegin(); track != m_tracks.rend(); ++track) {
        if (!TakesPart((*track)->GetType(), PlayContent::Video))
            continue;
        (*track)->Play(ms, PlayContent::Video);
        // Asked after Play(), which moves the track to `ms`; tracks below a hiding clip are not
        // played at all.
        U7TrackClip* clip = (*track)->GetPlayTrackClip();
        if (!clip)
            continue;
        clips.push_back(clip);
        if (hidesBelow(*clip))
            break;
    }
    // Collected from the top down, but returned from the bottom up, as the other clip lists are.
    std::ranges::reverse(clips);
    return clips;
}

bool SceneBaseContainer::PlayEnd(std::int64_t ms)
{
    const std::lock_guard lock(Mutex());
    // A scene without tracks has ended. The search stops at the first track still playing, so
    // later ones are not asked.
    return std::all_of(m_tracks.begin(), m_tracks.end(), [ms](const auto& track) { return track->PlayEnd(ms); });
}

std::pair<int, int> SceneBaseContainer::AdaptToResolution(int width, int height)
{
    const std::lock_guard lock(Mutex());
    const std::pair previous{m_previewSettings.width, m_previewSettings.height};
    // Replaced before the clips are told; they get the previous size as well, to convert their
    // layout from it. Child containers are not visited here.
    m_previewSettings = U7PreviewSetting::FromSize(width, height);
    for (U7TrackClip* clip : GetClips()) {
        if (clip->HasImage())
            clip->AdaptToResolution(previous, width, height);
    }
    return previous;
}
