#include "editing/commands/U7BatchMoveClipCommand.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/TransitionRecord.h"
#include "editing/U7Cutter.h"
#include "plugins/U7Transition.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace {

/// A group with its indices turned into objects, which the tracks inserted on the way cannot shift.
struct Group {
    /// In the order in which they move.
    std::vector<std::pair<U7TrackClip*, U7Time>> moves;
    bool needsTrack = false;
    /// The target; for a group that needs a track, the one in front of which that goes, or null for the end.
    U7Track* track = nullptr;
};

struct CarriedTransition {
    U7TrackClip* first;
    U7TrackClip* second;
    TransitionRecord record;
};

std::optional<Group> Bind(const U7Cutter& cutter, const BatchMoveInfo& info, bool movingLeft)
{
    std::map<int, U7Time> timesByIndex;
    for (std::size_t i = 0; i < info.clipIndices.size(); ++i)
        timesByIndex[info.clipIndices[i]] = i < info.targetTimes.size() ? info.targetTimes[i] : U7Time();

    Group group{{}, !info.toExistingTrack || info.dstTrackIndex < 0, cutter.GetTrack(info.dstTrackIndex)};
    for (const auto& [index, time] : timesByIndex) {
        U7TrackClip* clip = cutter.GetClip(info.srcTrackIndex, index);
        if (!clip)
            return std::nullopt;
        group.moves.emplace_back(clip, time);
    }
    if (!movingLeft)
        std::reverse(group.moves.begin(), group.moves.end());
    return group.moves.empty() ? std::nullopt : std::optional(group);
}

bool Move(TimelineEditor& editor, const Group& group)
{
    U7Track* target = group.track;
    if (group.needsTrack)
        target = editor.InsertTrack(U7Track::toTrackType(group.moves.front().first->GetType()),
                                    target ? target->GetIndex() : -1);
    return std::all_of(group.moves.begin(), group.moves.end(),
                       [&](const auto& move) { return editor.DoMoveClip(move.first, move.second, target); });
}

/// Joins the two clips again if they are still in a row, closing a gap that the move has opened between them.
void Rejoin(TimelineEditor& editor, const CarriedTransition& carried, const std::set<U7TrackClip*>& moved)
{
    U7Track* track = carried.first->GetTrack();
    const int next = track->GetClipIndex(carried.first) + 1;
    if (track->GetClipByIndex(next) != carried.second)
        return;
    const U7Time gap = carried.second->GetTrackPos() - carried.first->GetEndPos();
    for (int index = next; gap > U7Time() && moved.contains(track->GetClipByIndex(index)); ++index) {
        U7TrackClip* clip = track->GetClipByIndex(index);
        editor.DoMoveClip(clip, clip->GetTrackPos() - gap, track);
    }
    editor.DoAddTransition(carried.record, carried.first);
}

} // namespace

U7BatchMoveClipCommand::U7BatchMoveClipCommand(U7Cutter* cutter, const std::vector<BatchMoveInfo>& moves, float dx,
                                               float)
    : TimelineCommand(cutter), m_groups(moves), m_movingLeft(dx < 0)
{
    // Groups for existing tracks first, then those for new tracks from the top down.
    const auto rank = [](const BatchMoveInfo& group) {
        if (group.toExistingTrack)
            return std::pair(0, 0);
        return std::pair(1, group.dstTrackIndex < 0 ? INT_MIN : -group.dstTrackIndex);
    };
    std::stable_sort(m_groups.begin(), m_groups.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
}

bool U7BatchMoveClipCommand::Apply(TimelineEditor& editor)
{
    std::vector<Group> groups;
    std::set<U7TrackClip*> moved;
    for (const BatchMoveInfo& info : m_groups) {
        std::optional<Group> group = Bind(m_cutter, info, m_movingLeft);
        if (!group)
            return false;
        for (const auto& [clip, time] : group->moves)
            moved.insert(clip);
        groups.push_back(std::move(*group));
    }

    std::vector<CarriedTransition> carried;
    for (U7TrackClip* clip : m_cutter.GetClips()) {
        if (!moved.contains(clip))
            continue;
        if (const U7Transition* out = clip->GetTransition(false); out && moved.contains(out->SecondTrackClip()))
            carried.push_back({clip, out->SecondTrackClip(), TransitionRecord::Of(*out)});
        editor.RemoveTransitionsOf(clip);
    }

    if (!std::all_of(groups.begin(), groups.end(), [&](const Group& group) { return Move(editor, group); }))
        return false;
    for (const CarriedTransition& transition : carried)
        Rejoin(editor, transition, moved);
    return !groups.empty();
}

void U7BatchMoveClipCommand::Announce()
{
    Q_EMIT m_cutter.undoBatchMove();
}
