// The commands that add, move and remove clips and transitions.

#include "clipmodel/U7TrackClip.h"
#include "clips/U7VideoClip.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AddClipCommand.h"
#include "editing/commands/U7AddTransitionCommand.h"
#include "editing/commands/U7InsertClipCommand.h"
#include "editing/commands/U7MoveClipCommand.h"
#include "editing/commands/U7RemoveClipCommand.h"
#include "editing/commands/U7RemoveClipSpaceCommand.h"
#include "editing/commands/U7RemoveTransitionCommand.h"
#include "editing/commands/U7SplitAudioFromVideoClipCommand.h"
#include "editing/commands/U7TakeRestOfFileCommand.h"
#include "plugins/U7Transition.h"

#include <algorithm>

namespace {

// A transition is remembered by the clip in front of it, and RemoveTransitionsAfter finds it again
// from that clip at run time. Null entries are skipped, so the result may be shorter than the
// input.
std::vector<ClipRef> FirstClipsOf(U7Cutter& cutter, const std::vector<U7Transition*>& transitions)
{
    std::vector<ClipRef> clips;
    for (const U7Transition* transition : transitions) {
        if (transition)
            clips.emplace_back(cutter, transition->FirstTrackClip());
    }
    return clips;
}

// Asks each clip for the transition behind it only now, so a redo works on the transition that
// exists then and not on the pointer the constructor was given.
void RemoveTransitionsAfter(TimelineEditor& editor, std::vector<ClipRef>& clips)
{
    for (const U7TrackClip* clip : TopLevelClips(clips))
        editor.DoRemoveTransition(clip->GetTransition(false));
}

// Inserts a track at every call, so call it only once the clip is known to exist and the new track
// will be used.
U7Track* NewTrackFor(TimelineEditor& editor, const U7TrackClip& clip, int index)
{
    return editor.InsertTrack(U7Track::toTrackType(clip.GetType()), index);
}

} // namespace

// The material is copied, since a redo may come long after the caller's object is gone. It is
// dereferenced here and must not be null.
U7AddClipCommand::U7AddClipCommand(U7Cutter* cutter, const U7Material* material, int trackIndex, bool newTrack,
                                   const U7Time& time, std::optional<U7NetWorkResourceUtil::LookupAnswers> cloudMedia)
    : TimelineCommand(cutter),
      m_material(*material),
      m_trackIndex(trackIndex),
      m_newTrack(newTrack),
      m_time(time),
      m_cloudMedia(std::move(cloudMedia))
{
}

bool U7AddClipCommand::Apply(TimelineEditor& editor)
{
    // Declared outside the if so that the batch lasts until DoAddClip has returned. It is built
    // from the stored answers, which stay in the command for the next redo.
    std::optional<U7NetWorkResourceUtil::LookupBatch> askedAhead;
    if (m_cloudMedia)
        askedAhead.emplace(*m_cloudMedia);
    return editor.DoAddClip(m_material, m_trackIndex, m_newTrack, m_time);
}

U7TakeRestOfFileCommand::U7TakeRestOfFileCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& whole)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_whole(whole)
{
}

bool U7TakeRestOfFileCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.TopLevel();
    return clip && editor.DoTakeRestOfFile(*clip, m_whole);
}

U7InsertClipCommand::U7InsertClipCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& time, int trackIndex)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_time(time), m_trackIndex(trackIndex)
{
}

bool U7InsertClipCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.TopLevel();
    // The null check comes first, so a missing clip fails without leaving an empty track behind. A
    // track is inserted even if one already has that index, unlike in U7MoveClipCommand.
    return clip && editor.DoMoveClip(clip, m_time, NewTrackFor(editor, *clip, m_trackIndex));
}

U7MoveClipCommand::U7MoveClipCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& time, int trackIndex)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_time(time), m_trackIndex(trackIndex)
{
}

bool U7MoveClipCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.TopLevel();
    // Index -1 asks for a new track; any other index means a track that already exists. With 2 the
    // clip goes to the track at index 2 when the command runs, with -1 a track is inserted first.
    return clip &&
           editor.DoMoveClip(clip, m_time,
                             m_trackIndex == -1 ? NewTrackFor(editor, *clip, -1) : m_cutter.GetTrack(m_trackIndex));
}

U7RemoveClipCommand::U7RemoveClipCommand(U7Cutter* cutter, const std::vector<U7TrackClip*>& clips,
                                         const std::vector<U7Transition*>& transitions)
    : TimelineCommand(cutter), m_transitions(FirstClipsOf(*cutter, transitions))
{
    for (const U7TrackClip* clip : clips)
        m_clips.emplace_back(*cutter, clip);
}

bool U7RemoveClipCommand::Apply(TimelineEditor& editor)
{
    std::vector<U7TrackClip*> clips = TopLevelClips(m_clips);
    // From the back, so that the places reported for them are those they had before.
    std::sort(clips.begin(), clips.end(), [](const U7TrackClip* a, const U7TrackClip* b) {
        // Compares the track index first and the position second, both descending. Clips at (track
        // 0, 5 s), (track 1, 2 s) and (track 1, 8 s) are removed in the order (1, 8 s), (1, 2 s),
        // (0, 5 s).
        return std::pair(a->GetTrack()->GetIndex(), a->GetTrackPos()) >
               std::pair(b->GetTrack()->GetIndex(), b->GetTrackPos());
    });
    // Must come before DoRemoveClip: a transition is reached through its first clip, which may
    // itself be among the clips removed next.
    RemoveTransitionsAfter(editor, m_transitions);
    editor.DoRemoveClip(clips);
    // A selection of transitions alone also counts as a change; only one with neither clips nor
    // transitions fails.
    return !clips.empty() || !m_transitions.empty();
}

// The clip behind the gap is looked up once, here, and a negative index means there is none. A
// redo meets the same timeline, so the stored index still names the same clip.
U7RemoveClipSpaceCommand::U7RemoveClipSpaceCommand(U7Cutter* cutter, bool allGaps, int trackIndex)
    : TimelineCommand(cutter),
      m_allGaps(allGaps),
      m_trackIndex(trackIndex),
      m_clipIndex(cutter->HasClipSpace(trackIndex))
{
}

bool U7RemoveClipSpaceCommand::Apply(TimelineEditor& editor)
{
    U7Track* track = m_cutter.GetTrack(m_trackIndex);
    // Closing all gaps needs no clip index, so a negative one matters only when a single gap was
    // meant.
    if (!track || (!m_allGaps && m_clipIndex < 0))
        return false;
    // Starts at time zero, so that empty space before the first clip counts as a gap too.
    U7Time previousEnd;
    // Going by index while moving clips works because a clip only moves left, up to the end of the
    // one before it, and so never changes the order.
    for (int index = 0; index < track->GetClipCount(); ++index) {
        U7TrackClip* clip = track->GetClipByIndex(index);
        // With all gaps, clips at 2–5 s and 7–9 s end up at 0–3 s and 3–5 s. With a single gap
        // only the clip at m_clipIndex is moved.
        if ((m_allGaps || index == m_clipIndex) && clip->GetTrackPos() > previousEnd)
            editor.DoMoveClip(clip, previousEnd, track);
        // Read after the move, so that the next clip is measured against the new end: 3 s in the
        // example, not 5 s.
        previousEnd = clip->GetEndPos();
    }
    return true;
}

U7AddTransitionCommand::U7AddTransitionCommand(U7Cutter* cutter, const U7Material* material, U7TrackClip* clip,
                                               int duration)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_transition{*material, duration}
{
}

bool U7AddTransitionCommand::Apply(TimelineEditor& editor)
{
    return editor.DoAddTransition(m_transition, m_clip.TopLevel());
}

void U7AddTransitionCommand::Announce()
{
    m_cutter.Preview(m_cutter.GetCurTime());
}

U7RemoveTransitionCommand::U7RemoveTransitionCommand(U7Cutter* cutter, const std::vector<U7Transition*>& transitions)
    : TimelineCommand(cutter), m_transitions(FirstClipsOf(*cutter, transitions))
{
}

bool U7RemoveTransitionCommand::Apply(TimelineEditor& editor)
{
    RemoveTransitionsAfter(editor, m_transitions);
    return true;
}

void U7RemoveTransitionCommand::Announce()
{
    m_cutter.Preview(m_cutter.GetCurTime());
}

// Picks one direction for the whole selection. If a clip still has its own sound, all such clips
// are split and the others left out; otherwise those already split are marked as joined again.
// With A unsplit, B split and C silent, only A is taken; with B and C alone, B is.
U7SplitAudioFromVideoClipCommand::U7SplitAudioFromVideoClipCommand(U7Cutter* cutter,
                                                                   const std::vector<U7VideoClip*>& clips)
    : TimelineCommand(cutter)
{
    const auto hasOwnSound = [](const U7VideoClip* clip) { return clip && clip->HasAudio() && !clip->AudioSplitted(); };
    m_split = std::any_of(clips.begin(), clips.end(), hasOwnSound);
    for (const U7VideoClip* clip : clips) {
        if (m_split ? hasOwnSound(clip) : clip && clip->AudioSplitted())
            m_clips.emplace_back(*cutter, clip);
    }
}

bool U7SplitAudioFromVideoClipCommand::Apply(TimelineEditor& editor)
{
    const std::vector<U7TrackClip*> clips = TopLevelClips(m_clips);
    for (U7TrackClip* clip : clips) {
        auto* video = dynamic_cast<U7VideoClip*>(clip);
        // One clip that cannot be split fails the whole command, and the splits already made in
        // this loop are rolled back with it.
        if (!video || (m_split && !editor.DoSplitAudioFromVideo(video)))
            return false;
        if (!m_split)
            editor.SetAudioSplitted(video, false);
    }
    return !clips.empty();
}
