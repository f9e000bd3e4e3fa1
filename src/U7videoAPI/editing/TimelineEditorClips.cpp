// Putting clips on tracks, moving, cutting and removing them.

#include "Audio/U7MarkableClip.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/ClipSnapshot.h"
#include "editing/TextGroupsMuted.h"
#include "editing/TimelineEditor.h"
#include "editing/TransitionRecord.h"
#include "editing/U7Cutter.h"
#include "project/ClipFactory.h"

#include <algorithm>

namespace {

// Adds, moves, cuts and removes clips on their tracks. Adding, growing or moving a clip can push
// others aside: a PushWatch made before the change records where they stood, and the inverse asked
// of it afterwards puts them back. A removal is undone by adding the clip again from a snapshot,
// an addition by deleting the clip, a move by another move. A split shortens the clip and adds a
// duplicate behind the cut. As the journal is played backwards, the order in which inverses are
// noted matters.
void DropMarksFrom(U7TrackClip* clip, std::int64_t position)
{
    if (auto* markable = dynamic_cast<U7MarkableClip*>(clip)) {
        U7MarkableClip::MarkState state = markable->CaptureMarkState();
        // A mark exactly at the position goes too: of marks at 100, 200 and 300, position 200
        // leaves only 100.
        state.marks.erase(state.marks.lower_bound(position), state.marks.end());
        markable->RestoreMarkState(std::move(state));
    }
}

// Reads the start from the clip, so it must run after that start has moved.
void DropMarksBeforeStart(U7TrackClip* clip)
{
    if (auto* markable = dynamic_cast<U7MarkableClip*>(clip))
        markable->KeepMarksFrom(clip->GetMaterialStartPos(), clip->GetIDString().toStdString());
}

} // namespace

bool HasSpeedCurve(const U7TrackClip* clip)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(clip);
    return video && !video->GetPlaySpeedCurveTimes().empty();
}

/// Finds out which clips a track pushes aside to make room for another.
class TimelineEditor::PushWatch {
public:
    PushWatch(const U7Track& track, const U7TrackClip* arriving) : m_track(track)
    {
        for (const U7TrackClip* clip : track.GetClips()) {
            if (clip != arriving)
                m_positions.emplace_back(clip, clip->GetTrackPos());
        }
    }

    /// Puts the pushed clips back; null when none was pushed.
    std::function<bool()> Inverse(U7Cutter& cutter) const
    {
        // Indices count the arriving clip. With A at 0 s and B at 5 s, a clip put between them
        // that pushes B to 7 s gives the one entry (2, 5 s).
        std::vector<std::pair<int, U7Time>> pushed;
        int index = 0;
        for (const auto& [clip, position] : m_positions) {
            // A push keeps the order of the clips.
            while (m_track.GetClipByIndex(index) != clip)
                ++index;
            if (clip->GetTrackPos() != position)
                pushed.emplace_back(index, position);
        }
        if (pushed.empty())
            return {};
        // Holds indices rather than pointers, as an undo may have put another object in a clip's
        // place.
        return [&cutter, trackIndex = m_track.GetIndex(), pushed = std::move(pushed)] {
            // The indices rise, so when the last one exists, the others do too.
            if (!cutter.GetClip(trackIndex, pushed.back().first))
                return false;
            for (const auto& [clipIndex, position] : pushed)
                cutter.GetClip(trackIndex, clipIndex)->SetTrackPos(position);
            return true;
        };
    }

private:
    const U7Track& m_track;
    std::vector<std::pair<const U7TrackClip*, U7Time>> m_positions;
};

U7TrackClip* TimelineEditor::DoAddClip(U7Track* track, std::unique_ptr<U7TrackClip> clip)
{
    if (!track || !clip || clip->GetDuration() <= U7Time())
        return nullptr;
    Settle(*clip);
    const PushWatch pushes(*track, nullptr);
    const U7Time position = std::max(clip->GetTrackPos(), U7Time());
    U7TrackClip* added = track->InsertClip(std::move(clip), position);
    if (!added)
        return nullptr;
    OnRewind(added, [this](U7TrackClip& current) { DeleteClip(&current); });
    // Noted last and so played first, while the added clip is still on the track and the indices
    // still fit.
    Note(pushes.Inverse(m_cutter));

    m_cutter.RefreshLength();
    Q_EMIT m_cutter.clipAdded(track, added);
    m_cutter.RefreshScene();
    return added;
}

bool TimelineEditor::DoTakeRestOfFile(U7TrackClip& clip, const U7Time& whole)
{
    U7Track* track = clip.GetTrack();
    const U7Time growth = whole - clip.GetDuration();
    if (!track || growth <= U7Time())
        return false;
    // Reckons with the whole growth, as if no gap behind the clip took up part of it: a track of
    // 60 s whose clip grows by 15 s must fit as 75 s. Refused before anything changes.
    if (!FitsADraft((track->GetTrackLength() + growth).toNormalTime())) {
        Q_EMIT m_cutter.timelinePrompt(U7Cutter::PastTheLongestDraft());
        return false;
    }
    const PushWatch pushes(*track, &clip);
    RememberState(&clip);
    clip.SetDuration(whole, false);
    // Where it stands, so that the clips behind it move by as much as it overlaps them.
    track->MoveClip(&clip, clip.GetTrackPos());
    Note(pushes.Inverse(m_cutter));
    m_cutter.RefreshLength();
    return true;
}

bool TimelineEditor::DoMoveClip(U7TrackClip* clip, const U7Time& time, U7Track* target)
{
    if (!target || !target->CanInsertClip(clip))
        return false;
    U7Track* source = clip->GetTrack();
    const int sourceIndex = source->GetIndex();
    const int oldClipIndex = source->GetClipIndex(clip);
    const U7Time oldPosition = clip->GetTrackPos();
    const U7Time position = std::max(time, U7Time());

    const PushWatch pushes(*target, clip);
    if (target == source) {
        target->MoveClip(clip, position);
    } else {
        // Goes before the move, so that an undo first brings the clip back to its old track and
        // only then restores its transitions there.
        RemoveTransitionsOf(clip);
        target->InsertClip(source->TakeClip(clip), position);
    }
    // The old track is looked up by index, since a track left empty does not outlast the edit.
    // While rewinding there is no journal, so this move notes nothing.
    OnRewind(clip, [this, oldPosition, sourceIndex](U7TrackClip& current) {
        DoMoveClip(&current, oldPosition, m_cutter.GetTrack(sourceIndex));
    });
    Note(pushes.Inverse(m_cutter));

    m_cutter.RefreshLength();
    Q_EMIT m_cutter.clipMoved(sourceIndex, oldClipIndex, clip, target != source);
    m_cutter.RefreshScene();
    return true;
}

bool TimelineEditor::RelieveOverlap(U7TrackClip* clip)
{
    const U7Track* track = clip->GetTrack();
    const U7TrackClip* next = track->GetClipByIndex(track->GetClipIndex(clip) + 1);
    // Touching is no overlap: a clip that ends at 10 s may stay before one that starts at 10 s.
    if (!next || next->GetTrackPos() >= clip->GetEndPos())
        return true;
    // A template's tracks are its own layout, with no room for another: there the change is refused.
    return m_cutter.HoldsClip(clip) && DoMoveClip(clip, clip->GetTrackPos(), InsertTrackAfter(*clip));
}

void TimelineEditor::DoRemoveClip(const std::vector<U7TrackClip*>& clips)
{
    m_cutter.DropFromSelection(clips, {});
    for (U7TrackClip* clip : clips) {
        // Comes before the snapshot, so that an undo has the clip back on its track before its
        // transitions return.
        RemoveTransitionsOf(clip);
        Note([this, trackIndex = clip->GetTrack()->GetIndex(), state = ClipSnapshot(*clip)] {
            return DoAddClip(m_cutter.GetTrack(trackIndex), state.Revive(m_cutter)) != nullptr;
        });
        DeleteClip(clip);
    }
}

// Notes no inverse itself: DoRemoveClip notes one beforehand, and for DoAddClip this is the
// inverse. An emptied track stays, so track indices hold while several clips are removed.
void TimelineEditor::DeleteClip(U7TrackClip* clip)
{
    U7Track* track = clip->GetTrack();
    const int clipIndex = track->GetClipIndex(clip);
    Forget(clip);
    track->RemoveClip(clip);
    m_cutter.RefreshLength();
    Q_EMIT m_cutter.clipRemoved(track->GetIndex(), clipIndex);
    m_cutter.RefreshScene();
}

void TimelineEditor::Forget(U7TrackClip* clip)
{
    ForgetSubScene(*clip);
    // FinishArrivedMedia compares only addresses, and a later clip could be given the address of
    // this one.
    if (m_awaitedMedia.clip == clip)
        m_awaitedMedia = {};
    m_cutter.DropFromSelection({clip}, {clip->GetTransition(true), clip->GetTransition(false)});
    if (m_cutter.m_pendingPropertyClip == clip)
        m_cutter.m_pendingPropertyClip = nullptr;
    if (U7VideoOutputBase* output = m_cutter.GetOutput())
        output->ClearClipCache(clip);
    // An undo brings the clip back with its analysis in its records.
    U7FacePrivacyAnalyzer::Instance()->ForgetClip(clip->GetIDString());
}

void TimelineEditor::ForgetSubScene(U7TrackClip& clip)
{
    auto* composite = dynamic_cast<U7CompositeClipInterface*>(&clip);
    if (!composite)
        return;
    SceneBaseContainer* subScene = composite->GetSubSceneContainer();
    if (subScene->GetSelectTrackClip()) {
        subScene->ClearSelectClip();
        Q_EMIT m_cutter.clipSelected(m_cutter.GetSelectTrackClip());
    }
    for (U7TrackClip* inner : subScene->GetClips())
        Forget(inner);
}

U7TrackClip* TimelineEditor::DoCutClip(const U7Time& time, U7TrackClip* clip, int mode)
{
    // A cut at either end would leave a piece without length: for a clip from 10 s to 20 s, both
    // 10 s and 20 s are refused.
    if (!clip || time <= clip->GetTrackPos() || time >= clip->GetEndPos() || HasSpeedCurve(clip))
        return nullptr;
    if (mode == U7Cutter::kCutSplit)
        return SplitClip(time, clip);
    RememberState(clip);
    if (mode == U7Cutter::kCutRemoveBefore) {
        clip->ChangeTrackPos(time, true);
        DropMarksBeforeStart(clip);
    } else {
        clip->SetDuration(time - clip->GetTrackPos(), true);
        // The 1 spares a mark exactly on the new end: with material start 1000 and raw duration
        // 4000, a mark at 5000 stays and one at 5001 goes. In a split, the left piece gives up the
        // mark on the cut.
        DropMarksFrom(clip, clip->GetMaterialStartPos() + clip->GetRawDuration() + 1);
    }
    Settle(*clip);
    m_cutter.RefreshScene();
    return clip;
}

U7TrackClip* TimelineEditor::SplitClip(const U7Time& time, U7TrackClip* clip)
{
    const TextGroupsMuted muted;
    std::unique_ptr<U7TrackClip> piece = DuplicateClip(clip, m_cutter.GetPreviewSettings());
    if (!piece)
        return nullptr;
    AdoptIntoScene(*piece, m_cutter);
    // The end of the clip passes to the right piece, and the transition with it. Its record is
    // kept until that piece is on the track.
    std::optional<TransitionRecord> transitionOut;
    if (U7Transition* transition = clip->GetTransition(false)) {
        transitionOut = TransitionRecord::Of(*transition);
        DoRemoveTransition(transition);
    }

    RememberState(clip);
    const U7Time offset = time - clip->GetTrackPos();
    clip->SetDuration(offset, true);
    Settle(*clip);
    piece->SetTrackPos(time);
    piece->MoveMaterialStartPos(offset);
    DropMarksFrom(clip, piece->GetMaterialStartPos());
    DropMarksBeforeStart(piece.get());

    U7TrackClip* right = DoAddClip(clip->GetTrack(), std::move(piece));
    if (transitionOut)
        DoAddTransition(*transitionOut, right);
    return right;
}

void TimelineEditor::SnapShotSplitBoundary(U7TrackClip* left, U7TrackClip* right, std::int64_t boundary,
                                           std::int64_t kept)
{
    if (left->GetType() != ResourceType::Video || boundary < 0)
        return;
    const std::int64_t leftStart = left->GetMaterialStartPos();
    const std::int64_t rightFirstFrame = right->ConvertToClipTime(right->GetTrackPos());
    const std::int64_t end = right->GetMaterialStartPos() + right->GetRawDuration();
    // Strictly inside, so that neither piece ends up with an empty range.
    if (boundary <= leftStart || boundary >= end || rightFirstFrame < 0)
        return;
    left->SetMaterialRange(leftStart, boundary - leftStart);
    right->SetMaterialRange(boundary, end - boundary);
    // The piece keeps its place on the track while the material shifts beneath it. With boundary
    // 5000, kept 4960 and a first frame of 4980, the reference moves by 20.
    right->SetTrackRefPos(right->GetRefStartPos(),
                          right->GetRefMaterialPos() + std::max(boundary, kept) - rightFirstFrame);
}
