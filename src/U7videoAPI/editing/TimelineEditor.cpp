// The journal, and the edits of tracks and transitions.

#include "editing/TimelineEditor.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/SceneEditScope.h"
#include "editing/SceneInvariants.h"
#include "editing/TransitionRecord.h"
#include "plugins/U7Transition.h"

#include <QScopedValueRollback>

#include <algorithm>

// Runs an edit while the inverses of its steps are collected in `journal`. On success the journal
// can undo the edit later; on failure it has already been rewound and is empty.
bool TimelineEditor::Transact(EditJournal& journal, const std::function<bool()>& edit)
{
    const SceneEditScope scope(m_cutter);
    const QScopedValueRollback recording(m_journal, &journal);
    if (!edit()) {
        Rewind(journal);
        ForgetJournal(journal);
        return false;
    }
    // Runs while the journal is still recording, so the transitions and tracks it removes come
    // back on undo. It also brings the length up to date before the limit is checked.
    Tidy();
    // A draft that would run past what a draft can hold could not be opened again.
    if (!m_cutter.FitsADraft()) {
        Rewind(journal);
        ForgetJournal(journal);
        Q_EMIT m_cutter.timelinePrompt(U7Cutter::PastTheLongestDraft());
        return false;
    }
    return true;
}

// For an edit that needs no later undo: the journal serves only to roll back a failure. It dies
// with this call, so awaited media must not go on pointing to it.
bool TimelineEditor::Transact(const std::function<bool()>& edit)
{
    EditJournal journal;
    const bool done = Transact(journal, edit);
    ForgetJournal(journal);
    return done;
}

void TimelineEditor::ForgetJournal(const EditJournal& journal)
{
    // A clip made in a rolled-back edit is gone as well, and another may be made where it was.
    if (m_awaitedMedia.journal == &journal)
        m_awaitedMedia = {};
}

// Runs the inverses from the newest to the oldest, since each address holds only in the layout its
// step was noted in. The first one that returns false ends the run: of A, B and C, C runs first,
// and if B fails, A is not run.
bool TimelineEditor::Rewind(EditJournal& journal)
{
    const SceneEditScope scope(m_cutter);
    // The inverses use the same functions as the edits; without a journal, what these note is
    // dropped.
    const QScopedValueRollback<EditJournal*> silent(m_journal, nullptr);
    const EditJournal inverses = std::exchange(journal, {});
    const bool whole = std::all_of(inverses.rbegin(), inverses.rend(), [](const auto& inverse) { return inverse(); });
    RefreshStaleLength();
    return whole;
}

void TimelineEditor::Note(std::function<bool()> inverse)
{
    if (m_journal && inverse)
        m_journal->push_back(std::move(inverse));
}

ClipAddress TimelineEditor::AddressOf(const U7TrackClip* clip) const
{
    return ClipAddress::Of(m_cutter, clip);
}

// Clears up after an edit. Both loops run backwards because a removal shifts what lies behind it:
// when track 1 of 0 to 2 goes, the old track 2 becomes 1, and it has been visited already.
void TimelineEditor::Tidy()
{
    for (int index = m_cutter.GetTrackCount() - 1; index >= 0; --index) {
        U7Track* track = m_cutter.GetTrack(index);
        for (int i = track->GetTransitionCount() - 1; i >= 0; --i) {
            U7Transition* transition = track->GetTransitionByIndex(i);
            if (!SceneInvariants::JoinsTouchingClips(*transition))
                DoRemoveTransition(transition);
            else
                FitTransition(transition);
        }
        if (track->GetClipCount() == 0)
            RemoveEmptyTrack(track);
    }
    RefreshStaleLength();
}

void TimelineEditor::RefreshStaleLength()
{
    if (const U7Time stored = m_cutter.GetTimeLength(); stored != m_cutter.CountTimeLength())
        m_cutter.RefreshLength();
}

// Notes an inverse that finds its clip by address, not by pointer. Call it while the clip is on a
// track. If nothing lies at the address on rewind, it returns false and so stops the rewind.
void TimelineEditor::OnRewind(U7TrackClip* clip, std::function<void(U7TrackClip&)> restore)
{
    Note([this, address = AddressOf(clip), restore = std::move(restore)] {
        U7TrackClip* current = address.Resolve(m_cutter);
        if (current)
            restore(*current);
        return current != nullptr;
    });
}

// Call it before the change, as the snapshot is taken right here. `RememberParameters` is enough
// where only parameters will change.
void TimelineEditor::RememberState(U7TrackClip* clip)
{
    OnRewind(clip, [this, state = ClipSnapshot(*clip)](U7TrackClip& current) { RestoreState(current, state); });
}

void TimelineEditor::RememberParameters(U7TrackClip* clip)
{
    OnRewind(clip,
             [parameters = ParametersOf(*clip)](U7TrackClip& current) { RestoreParameters(current, parameters); });
}

void TimelineEditor::RestoreState(U7TrackClip& clip, const ClipSnapshot& state)
{
    // Comes first, while the old inner clips still exist; restoring can replace them.
    ForgetSubScene(clip);
    state.Restore(clip);
    m_cutter.RefreshScene();
}

void TimelineEditor::ChangeRatio(U7PreviewSetting::RatioType ratio)
{
    RememberCanvas(true);
    m_cutter.ChangeResolutionRatio(ratio);
}

void TimelineEditor::SetCanvasSize(int width, int height)
{
    RememberCanvas(m_cutter.GetPreviewSettings() != U7PreviewSetting::FromSize(width, height));
    m_cutter.AdaptToResolution(width, height);
    Q_EMIT m_cutter.resolutionChanged();
}

// Must run before the canvas changes. As notes are undone in reverse, a rewind first restores rule
// and size, then the pictures' parameters for that canvas, and announces the canvas last, when all
// is in place.
void TimelineEditor::RememberCanvas(bool resizes)
{
    if (resizes) {
        Note([this] {
            m_cutter.AnnounceCanvas();
            return true;
        });
        // Placing a picture for another canvas rounds, so going back takes more than the old size.
        for (U7TrackClip* clip : m_cutter.GetClips()) {
            if (clip->HasImage())
                RememberParameters(clip);
        }
    }
    Note([this, rule = m_cutter.m_canvas, size = m_cutter.GetPreviewSettings()] {
        m_cutter.m_canvas = rule;
        m_cutter.AdaptToResolution(size.width, size.height);
        return true;
    });
}

// Keeps the audio tracks together at the front of the list. With 2 audio tracks among 5, an audio
// track asked for at 4 goes to 2, and a video track asked for at 0 also goes to 2. An index out of
// range means the end, before this rule is applied.
U7Track* TimelineEditor::InsertTrack(U7Track::TrackType type, int index)
{
    const auto& tracks = m_cutter.m_tracks;
    const auto isAudio = [](const auto& track) { return track->GetType() == U7Track::TrackType::Audio; };
    const auto audioCount = static_cast<int>(std::find_if_not(tracks.begin(), tracks.end(), isAudio) - tracks.begin());
    if (index < 0 || index > m_cutter.GetTrackCount())
        index = m_cutter.GetTrackCount();
    index = type == U7Track::TrackType::Audio ? std::min(index, audioCount) : std::max(index, audioCount);

    Note([this, index] {
        U7Track* track = m_cutter.GetTrack(index);
        // Clips that were put on the track later have been taken off by their own inverses by now;
        // a track that still has some is not the expected state.
        if (!track || track->GetClipCount() > 0)
            return false;
        RemoveEmptyTrack(track);
        return true;
    });
    return AttachTrack(std::make_unique<U7Track>(type), index);
}

U7Track* TimelineEditor::InsertTrackAfter(const U7TrackClip& clip)
{
    return InsertTrack(U7Track::toTrackType(clip.GetType()), clip.GetTrack()->GetIndex() + 1);
}

// Does not check `index`, so callers keep it between 0 and the track count. The tracks are
// renumbered before the signal, so receivers see valid indexes.
U7Track* TimelineEditor::AttachTrack(std::unique_ptr<U7Track> track, int index)
{
    U7Track* attached = m_cutter.m_tracks.insert(m_cutter.m_tracks.begin() + index, std::move(track))->get();
    m_cutter.TrackAssignIndex();
    Q_EMIT m_cutter.trackAdded(attached);
    return attached;
}

// Hands the track to the caller, who decides whether it lives on. It finds the track by its index,
// so the numbering must be current.
std::unique_ptr<U7Track> TimelineEditor::DetachTrack(U7Track* track)
{
    const auto place = m_cutter.m_tracks.begin() + track->GetIndex();
    std::unique_ptr<U7Track> detached = std::move(*place);
    m_cutter.m_tracks.erase(place);
    m_cutter.TrackAssignIndex();
    return detached;
}

void TimelineEditor::RemoveEmptyTrack(U7Track* track)
{
    const int index = track->GetIndex();
    // Records of clips that this build could not read stay in the draft, though the track goes.
    m_cutter.KeepUnreadRecordsOf(*track);
    // Sent while the track is still in the list.
    Q_EMIT m_cutter.trackRemoved(track);
    // The journal keeps the track itself, so that it comes back with its switches.
    Note([this, index, kept = std::make_shared<std::unique_ptr<U7Track>>(DetachTrack(track))] {
        // Moves the track out, so this inverse works once; `Rewind` empties the journal before it
        // runs.
        return index <= m_cutter.GetTrackCount() && AttachTrack(std::move(*kept), index);
    });
    m_cutter.RefreshScene();
}

// Removes a track with its clips and notes no inverse. `Forget` must see the clips first, because
// the track that `DetachTrack` returns is not kept and dies at once.
bool TimelineEditor::RemoveTrackInternal(U7Track* track)
{
    if (!track)
        return false;
    const SceneEditScope scope(m_cutter);
    for (U7TrackClip* clip : track->GetClips())
        Forget(clip);
    DetachTrack(track);
    m_cutter.CountTimeLength();
    return true;
}

// Returns null, with nothing noted or announced, when there is no clip or the track refuses. The
// inverse looks for the transition at the end of `clip`.
U7Transition* TimelineEditor::DoAddTransition(const TransitionRecord& record, U7TrackClip* clip)
{
    U7Transition* transition = clip ? clip->GetTrack()->AddTransition(&record.material, clip) : nullptr;
    if (!transition)
        return nullptr;
    record.ApplyTo(*transition);
    OnRewind(clip, [this](U7TrackClip& current) { DoRemoveTransition(current.GetTransition(false)); });
    Q_EMIT m_cutter.transitionAdded(transition);
    return transition;
}

// Takes null as nothing to do, so callers can pass the result of `GetTransition` directly.
void TimelineEditor::DoRemoveTransition(U7Transition* transition)
{
    if (!transition)
        return;
    U7Track* track = transition->GetTrack();
    // Record, list position and both addresses are taken before the removal, as the transition
    // will be gone when the inverse runs.
    Note([this, record = TransitionRecord::Of(*transition), listIndex = track->GetTransitionIndex(transition),
          firstAt = AddressOf(transition->FirstTrackClip()), secondAt = AddressOf(transition->SecondTrackClip())] {
        U7TrackClip* first = firstAt.Resolve(m_cutter);
        U7TrackClip* second = secondAt.Resolve(m_cutter);
        std::unique_ptr<U7Transition> revived = GenerateTransition(&record.material);
        // Refuses if either side already has a transition, so that no clip ends up with two at the
        // same end.
        if (!first || !second || !revived || first->GetTransition(false) || second->GetTransition(true))
            return false;
        record.ApplyTo(*revived);
        Q_EMIT m_cutter.transitionAdded(first->GetTrack()->Link(std::move(revived), first, second, listIndex));
        return true;
    });
    // The selection and the receivers of the signal let go of the transition while the pointer is
    // still valid.
    m_cutter.DropFromSelection({}, {transition});
    Q_EMIT m_cutter.transitionRemoved(transition);
    track->RemoveTransition(transition);
}

void TimelineEditor::FitTransition(U7Transition* transition)
{
    // Read before `FitToClips`, which may change it; if nothing changed, nothing is noted.
    const std::int64_t length = transition->GetTimeLen();
    if (!transition->FitToClips())
        return;
    Note([this, length, firstAt = AddressOf(transition->FirstTrackClip())] {
        const U7TrackClip* first = firstAt.Resolve(m_cutter);
        U7Transition* current = first ? first->GetTransition(false) : nullptr;
        if (!current)
            return false;
        current->SetTimeLen(length);
        m_cutter.onTransitonPropertyChanged(current);
        return true;
    });
    m_cutter.onTransitonPropertyChanged(transition);
}

void TimelineEditor::RemoveTransitionsOf(U7TrackClip* clip)
{
    DoRemoveTransition(clip->GetTransition(true));
    DoRemoveTransition(clip->GetTransition(false));
}
