// The commands that cut and trim clips.

#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editing/commands/U7CutClipCommand.h"
#include "editing/commands/U7MultiCutClipCommand.h"

#include <algorithm>

namespace {

// Asked at the first run only: locking a track is no undo step, and must not break the redo of earlier ones.
bool IsOnUnlockedTrack(ClipRef& ref)
{
    const U7TrackClip* clip = ref.TopLevel();
    return clip && clip->GetTrack()->GetEnable();
}

} // namespace

U7CutClipCommand::U7CutClipCommand(U7Cutter* cutter, const U7Time& time, U7TrackClip* clip, int mode)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_time(time), m_mode(mode)
{
}

bool U7CutClipCommand::DoIt()
{
    return IsOnUnlockedTrack(m_clip) && Redo();
}

bool U7CutClipCommand::Apply(TimelineEditor& editor)
{
    return editor.DoCutClip(m_time, m_clip.Get(), m_mode);
}

U7MultiCutClipCommand::U7MultiCutClipCommand(U7Cutter* cutter, U7TrackClip* clip, const std::vector<U7Time>& cutTimes,
                                             const std::vector<std::int64_t>& sourceTimes,
                                             const std::vector<std::int64_t>& boundaries)
    : TimelineCommand(cutter), m_clip(*cutter, clip)
{
    for (std::size_t i = 0; i < cutTimes.size(); ++i) {
        const std::int64_t source = i < sourceTimes.size() ? sourceTimes[i] : -1;
        m_cuts.push_back({cutTimes[i], source, i < boundaries.size() ? boundaries[i] : source});
    }
    std::stable_sort(m_cuts.begin(), m_cuts.end(), [](const Cut& a, const Cut& b) { return a.time > b.time; });
}

bool U7MultiCutClipCommand::DoIt()
{
    return IsOnUnlockedTrack(m_clip) && Redo();
}

bool U7MultiCutClipCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.Get();
    bool anyCut = false;
    for (const Cut& cut : m_cuts) {
        // A repeated time is by now the clip's end, and is refused like any other outside it.
        if (U7TrackClip* piece = editor.DoCutClip(cut.time, clip, U7Cutter::kCutSplit)) {
            editor.SnapShotSplitBoundary(clip, piece, cut.sourceTime, cut.boundary);
            anyCut = true;
        }
    }
    return anyCut;
}

U7AdjustClipPosCommand::U7AdjustClipPosCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& oldStart,
                                               const U7Time& oldDuration, bool startEdge)
    : TimelineCommand(cutter),
      m_clip(*cutter, clip),
      m_startEdge(startEdge),
      m_oldStart(oldStart),
      m_oldEnd(oldStart + oldDuration),
      m_newStart(m_oldStart),
      m_newEnd(m_oldEnd)
{
    const std::lock_guard lock(cutter->Mutex());
    if (cutter->HoldsClip(clip))
        m_before.emplace(*clip);
}

void U7AdjustClipPosCommand::SetNewPos(const U7Time& start, const U7Time& end)
{
    m_newStart = start;
    m_newEnd = end;
}

bool U7AdjustClipPosCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.TopLevel();
    if (!clip)
        return false;
    // Also when nothing is recorded, since the live steps of the drag may have left their marks.
    editor.OnRewind(clip, [this, &editor](U7TrackClip& current) { editor.RestoreState(current, *m_before); });
    if (m_after) {
        editor.RestoreState(*clip, *m_after);
        return true;
    }
    if (m_newStart == m_oldStart && m_newEnd == m_oldEnd)
        return false;
    m_cutter.SetClipDuration(clip, m_newStart, m_newEnd, m_startEdge, true);
    Settle(*clip);
    m_after.emplace(*clip);
    return clip->GetTrackPos() != m_oldStart || clip->GetEndPos() != m_oldEnd;
}

void U7AdjustClipPosCommand::Announce()
{
    m_cutter.onClipPropertyChanged(m_clip.Get());
}
