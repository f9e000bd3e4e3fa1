/*
 * Keeps one timeline row consistent while its clips are edited, and plays what lies under a given
 * time. An edit sets a clip's position and then runs Adjust, which restores the order that the
 * neighbour lookups rely on. Clips leave through Unlist, which also cuts their links to
 * transitions, play state and scene. The track owns clips and transitions, which point at each
 * other with raw pointers, so both ends are linked and unlinked together. A seek raises a counter,
 * and Play compares it with the clip's own to rewind late.
 */
#include "clipmodel/U7Track.h"

#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "plugins/U7Transition.h"

#include <algorithm>

namespace {

using TrackType = U7Track::TrackType;

/// The first row of a track type is how a draft stores it.
constexpr std::pair<ResourceType, TrackType> kTrackOfResource[] = {
    {ResourceType::Video, TrackType::Video},          {ResourceType::Decal, TrackType::Video},
    {ResourceType::Audio, TrackType::Audio},          {ResourceType::Text, TrackType::Text},
    {ResourceType::Decoratedletter, TrackType::Text}, {ResourceType::TextTemplate, TrackType::Text},
    {ResourceType::Filter, TrackType::Filter},        {ResourceType::Effect, TrackType::Effect},
    {ResourceType::Template, TrackType::Template},
};

template <class Item>
Item* ItemAt(const std::vector<std::unique_ptr<Item>>& items, int index)
{
    return index >= 0 && index < std::ssize(items) ? items[index].get() : nullptr;
}

// Gives the first match or -1, which ItemAt turns into null, so a search and a fetch can be
// chained without a check between them.
template <class Item>
int IndexWhere(const std::vector<std::unique_ptr<Item>>& items, auto matches)
{
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return matches(item.get()); });
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// The clip must not be null. The virtual query comes first, so ordinary clips skip the cast.
U7CompositeClipInterface* AsComposite(U7TrackClip* clip)
{
    return clip->IsCompositeClip() ? dynamic_cast<U7CompositeClipInterface*>(clip) : nullptr;
}

} // namespace

TrackType U7Track::toTrackType(ResourceType type)
{
    for (const auto& [resource, track] : kTrackOfResource) {
        if (resource == type)
            return track;
    }
    return TrackType::None;
}

ResourceType U7Track::toResourceType(TrackType type)
{
    for (const auto& [resource, track] : kTrackOfResource) {
        if (track == type)
            return resource;
    }
    return ResourceType::None;
}

U7Track::U7Track(TrackType type) : m_type(type) {}

U7Track::U7Track(ResourceType type) : U7Track(toTrackType(type)) {}

// Defaulted here because the header only forward declares the clip and transition classes, and
// unique_ptr needs the complete types to delete them.
U7Track::~U7Track() = default;

U7TrackClip* U7Track::GetClipByIndex(int index) const
{
    return ItemAt(m_clips, index);
}

std::optional<std::int64_t> U7Track::RoomFor(const U7TrackClip* clip) const
{
    const int index = GetClipIndex(clip);
    const U7TrackClip* next = index < 0 ? nullptr : GetClipByIndex(index + 1);
    if (!next)
        return std::nullopt;
    // Rounded up, so that the length reaches the next clip's frame rather than stopping one short of it.
    const std::int64_t frames = (next->GetTrackPos() - clip->GetTrackPos()).frameNum();
    // At a frame rate of 30, for example, 10 frames are 333.3 ms: (10000 + 29) / 30 gives 334,
    // where plain division would give 333.
    return (frames * 1000 + U7Time::kFrameRate - 1) / U7Time::kFrameRate;
}

int U7Track::GetClipIndex(const U7TrackClip* clip) const
{
    return IndexWhere(m_clips, [clip](const U7TrackClip* candidate) { return candidate == clip; });
}

std::vector<U7TrackClip*> U7Track::GetClips() const
{
    std::vector<U7TrackClip*> clips;
    clips.reserve(m_clips.size());
    for (const auto& clip : m_clips)
        clips.push_back(clip.get());
    return clips;
}

U7TrackClip* U7Track::GetClip(std::int64_t timeMs) const
{
    // The end is exclusive, so at the edge shared by two touching clips the later one is found.
    // Both ends are compared in milliseconds, unlike the adjacency tests, which compare U7Time
    // values.
    return GetClipByIndex(IndexWhere(m_clips, [timeMs](const U7TrackClip* clip) {
        return timeMs < clip->GetEndPos().toNormalTime() && timeMs >= clip->GetTrackPos().toNormalTime();
    }));
}

U7TrackClip* U7Track::FindAdjacentItem(const U7TrackClip* clip) const
{
    const int index = GetClipIndex(clip);
    U7TrackClip* next = index < 0 ? nullptr : GetClipByIndex(index + 1);
    return next && next->GetTrackPos() == clip->GetEndPos() ? next : nullptr;
}

U7TrackClip* U7Track::FindPreviousAdjacentItem(const U7TrackClip* clip) const
{
    const int index = GetClipIndex(clip);
    U7TrackClip* previous = index < 0 ? nullptr : GetClipByIndex(index - 1);
    return previous && previous->GetEndPos() == clip->GetTrackPos() ? previous : nullptr;
}

int U7Track::HasClipSpace(std::int64_t timeMs) const
{
    if (!m_enable)
        return -1;
    // Relies on the time order for the first match to be the nearest. A clip that starts exactly
    // at the time does not count.
    return IndexWhere(m_clips,
                      [timeMs](const U7TrackClip* clip) { return clip->GetTrackPos().toNormalTime() > timeMs; });
}

U7Time U7Track::GetTrackLength() const
{
    U7Time length;
    for (const auto& clip : m_clips)
        length = std::max(length, clip->GetEndPos());
    return length;
}

bool U7Track::CanInsertResource(ResourceType type) const
{
    // The table sends decorated letters to text tracks; a template track takes them as well.
    return m_type == toTrackType(type) || (m_type == TrackType::Template && type == ResourceType::Decoratedletter);
}

bool U7Track::CanInsertClip(const U7TrackClip* clip) const
{
    return clip && CanInsertResource(clip->GetType());
}

U7TrackClip* U7Track::HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output) const
{
    U7TrackClip* clip = m_enableVideo ? GetClip(time.toNormalTime()) : nullptr;
    return clip && clip->HasImage() ? clip->HitTest(x, y, time, output) : nullptr;
}

// A clip does not block itself, so it can be moved to a time within its own present span. Only the
// covering clip is skipped; whatever already starts at the returned time is pushed back by Adjust.
U7Time U7Track::LandingTime(const U7TrackClip* clip, const U7Time& time) const
{
    const U7TrackClip* covering = GetClip(time.toNormalTime());
    return covering && covering != clip ? covering->GetEndPos() : time;
}

U7TrackClip* U7Track::InsertClip(std::unique_ptr<U7TrackClip>&& newClip, const U7Time& time)
{
    U7TrackClip* clip = newClip.get();
    if (!CanInsertClip(clip))
        return nullptr;
    clip->m_track = this;
    // Counts as having seen the latest seek, so its first Play does not rewind it.
    clip->m_seekCount = m_seekCount;
    clip->SetTrackPos(LandingTime(clip, time));
    // Ownership passes only here, after the check above, which is why a refused clip is still the
    // caller's.
    m_clips.push_back(std::move(newClip));
    Adjust(clip);
    // Only now, because the sub-scene is named after the clip's final index.
    if (auto* composite = AsComposite(clip))
        composite->AddToScene();
    return clip;
}

bool U7Track::MoveClip(U7TrackClip* clip, const U7Time& time)
{
    if (!clip || clip->GetTrack() != this)
        return false;
    clip->SetTrackPos(LandingTime(clip, time));
    Adjust(clip);
    return true;
}

bool U7Track::SetClipDuration(U7TrackClip* clip, U7Time start, U7Time end, bool changeStart, bool notify)
{
    const int index = GetClipIndex(clip);
    if (index < 0)
        return false;
    // Both edges are clamped before anything is changed. With a clip ending at 2 s before and one
    // starting at 9 s after, a request for 1 s to 10 s becomes 2 s to 9 s.
    start = std::max(start, U7Time());
    for (int before = 0; before < index; ++before)
        start = std::max(start, m_clips[before]->GetEndPos());
    for (int after = index + 1; after < GetClipCount(); ++after)
        end = std::min(end, m_clips[after]->GetTrackPos());
    if (end - start < clip->MinTimelineDuration())
        return false;

    // Without changeStart only the length is handed on, so the right edge lands on end only if
    // start is the clip's present start.
    const bool changed = changeStart ? clip->ChangeTrackPos(start, notify) : clip->SetDuration(end - start, notify);
    Adjust(clip);
    return changed;
}

U7TrackClip* U7Track::ReplaceClip(U7TrackClip* oldClip, std::unique_ptr<U7TrackClip>&& newClip)
{
    const int index = GetClipIndex(oldClip);
    if (index < 0 || !CanInsertClip(newClip.get()))
        return nullptr;
    if (newClip->GetMaxDuration() >= oldClip->GetDuration().toNormalTime())
        newClip->SetDuration(oldClip->GetDuration(), true);
    // The transitions must change hands before Unlist, which deletes those that the old clip still
    // holds. Swapping the clip's pointers is half the work; each transition is then told its new
    // clip, as the second one for a start transition and the first one for an end transition.
    std::swap(newClip->m_startTransition, oldClip->m_startTransition);
    std::swap(newClip->m_endTransition, oldClip->m_endTransition);
    if (newClip->m_startTransition)
        newClip->m_startTransition->SetTrackClip(newClip.get(), false);
    if (newClip->m_endTransition)
        newClip->m_endTransition->SetTrackClip(newClip.get(), true);

    // The old clip lives until the end of this statement, long enough to read its position. It has
    // to be off the list before InsertClip, or it would cover that position: replacing a clip at 3
    // s to 5 s would land the new one at 5 s.
    const U7Time position = Unlist(index)->GetTrackPos();
    return InsertClip(std::move(newClip), position);
}

bool U7Track::RemoveClip(U7TrackClip* clip)
{
    return TakeClip(clip) != nullptr;
}

std::unique_ptr<U7TrackClip> U7Track::TakeClip(U7TrackClip* clip)
{
    const int index = GetClipIndex(clip);
    return index < 0 ? nullptr : Unlist(index);
}

// The index must be valid; callers check it. The local pointer keeps the clip alive while its
// transitions, which still refer to it, are unlinked.
std::unique_ptr<U7TrackClip> U7Track::Unlist(int index)
{
    std::unique_ptr<U7TrackClip> clip = std::move(m_clips[index]);
    m_clips.erase(m_clips.begin() + index);
    RemoveTransition(clip->m_startTransition);
    RemoveTransition(clip->m_endTransition);
    // The caller may delete the clip, so the play pointer must not outlive its place on the track.
    if (m_playClip == clip.get())
        m_playClip = nullptr;
    // Runs while the clip still points to this track; m_track is cleared afterwards.
    if (auto* composite = AsComposite(clip.get()))
        composite->RemoveFromScene();
    clip->m_track = nullptr;
    return clip;
}

void U7Track::Adjust(const U7TrackClip* first)
{
    // False sorts before true, so at equal start times the clip passed as first wins. The one it
    // displaces is then the one pushed back.
    const auto earlier = [first](const auto& a, const auto& b) {
        return std::pair(a->GetTrackPos(), a.get() != first) < std::pair(b->GetTrackPos(), b.get() != first);
    };
    // An edit leaves at most one clip out of order, for which an insertion sort is a single pass.
    for (auto clip = m_clips.begin(); clip != m_clips.end(); ++clip) {
        // With starts 0, 4, 2 the last clip is found to be earlier than its neighbour and is
        // rotated in front of the 4, giving 0, 2, 4.
        if (clip != m_clips.begin() && earlier(*clip, *std::prev(clip)))
            std::rotate(std::upper_bound(m_clips.begin(), clip, *clip, earlier), clip, std::next(clip));
    }

    // Clips only move later; gaps are not closed. Take clips at 0 to 5, 3 to 6, 7 to 9 and 20 to
    // 22: the overlap is 2, so the second moves to 5 to 8 and the third, now reached, to 9 to 11,
    // still 1 behind. The fourth stays. The overlap is measured before the first move, so the
    // whole run shifts by the same amount.
    for (std::size_t index = 1; index < m_clips.size(); ++index) {
        const U7Time overlap = m_clips[index - 1]->GetEndPos() - m_clips[index]->GetTrackPos();
        if (overlap <= U7Time())
            continue;
        // The clips behind move by as much, keeping their gaps, as long as the push reaches them.
        for (std::size_t pushed = index;
             pushed < m_clips.size() && m_clips[pushed]->GetTrackPos() <= m_clips[pushed - 1]->GetEndPos(); ++pushed)
            m_clips[pushed]->SetTrackPos(m_clips[pushed]->GetTrackPos() + overlap);
    }
}

U7Transition* U7Track::GetTransitionByIndex(int index) const
{
    return ItemAt(m_transitions, index);
}

int U7Track::GetTransitionIndex(const U7Transition* transition) const
{
    return IndexWhere(m_transitions, [transition](const U7Transition* candidate) { return candidate == transition; });
}

U7Transition* U7Track::AddTransition(const U7Material* material, U7TrackClip* clip, int listIndex)
{
    // A clip that is null or on another track has index -1, hence no adjacent item, and is refused
    // here.
    U7TrackClip* next = m_type == TrackType::Video && material ? FindAdjacentItem(clip) : nullptr;
    return next ? Link(GenerateTransition(material), clip, next, listIndex) : nullptr;
}

U7Transition* U7Track::Link(std::unique_ptr<U7Transition> transition, U7TrackClip* first, U7TrackClip* second,
                            int listIndex)
{
    // Each clip has one slot per side, so an occupied slot refuses the link. The refused
    // transition is destroyed with the parameter.
    if (!transition || first->m_endTransition || second->m_startTransition)
        return nullptr;
    transition->SetTrackClip(first, true);
    transition->SetTrackClip(second, false);
    first->m_endTransition = second->m_startTransition = transition.get();
    // An index outside the list, such as the default -1, finds nothing and means the end.
    const auto place = GetTransitionByIndex(listIndex) ? m_transitions.begin() + listIndex : m_transitions.end();
    return m_transitions.insert(place, std::move(transition))->get();
}

bool U7Track::RemoveTransition(U7Transition* transition)
{
    const int index = transition ? GetTransitionIndex(transition) : -1;
    if (index < 0)
        return false;
    // Both clips must let go before the erase below, which destroys the transition. Link has set
    // both ends of any transition it listed.
    transition->FirstTrackClip()->m_endTransition = nullptr;
    transition->SecondTrackClip()->m_startTransition = nullptr;
    m_transitions.erase(m_transitions.begin() + index);
    return true;
}

void U7Track::Play(std::int64_t timeMs, PlayContent content)
{
    m_playClip = GetClip(timeMs);
    if (!m_playClip)
        return;
    // A clip with nothing to give for this content is dropped as the play clip too, so
    // GetPlayTrackClip and GetPlayFrame then report nothing.
    if ((content == PlayContent::Audio && !m_playClip->HasAudio()) ||
        (content == PlayContent::Video && m_playClip->GetType() == ResourceType::Audio)) {
        m_playClip = nullptr;
        return;
    }

    RewindIfStale(m_playClip);
    if (content == PlayContent::Audio) {
        m_playClip->PlayAudio(timeMs);
        return;
    }
    m_playClip->Play(timeMs, content);
    U7Time neighborTime;
    // A clip may need a picture from a neighbour as well, at a time it supplies itself. The
    // neighbour is rewound if stale but does not become the play clip.
    if (U7TrackClip* neighbor = m_playClip->RequiredNeighborClipPreview(U7Time(timeMs, true), neighborTime)) {
        RewindIfStale(neighbor);
        neighbor->Play(neighborTime.toNormalTime(), content);
    }
}

void U7Track::SetPlayPos(const U7Time& time)
{
    // Raised even when the time falls in a gap, so clips not under it become stale without being
    // visited.
    ++m_seekCount;
    m_playClip = GetClip(time.toNormalTime());
    if (!m_playClip)
        return;
    m_playClip->m_seekCount = m_seekCount;
    m_playClip->SetPlayPos(time);
}

void U7Track::RewindIfStale(U7TrackClip* clip)
{
    // The exchange stamps the clip while testing it, so it rewinds once per seek. After a seek
    // from count 4 to 5, a clip still at 4 rewinds and becomes 5; its next Play finds 5 and
    // continues.
    if (std::exchange(clip->m_seekCount, m_seekCount) != m_seekCount)
        clip->SetPlayPos(U7Time());
}

U7Image U7Track::GetPlayFrame() const
{
    // Decals share the video track but have their own type, so they give an empty image here.
    const bool isVideo = m_playClip && m_playClip->GetType() == ResourceType::Video;
    auto* image = isVideo ? dynamic_cast<U7ImageInterface*>(m_playClip) : nullptr;
    return image ? image->GetPlayFrame() : U7Image();
}
