#pragma once

#include "clipmodel/U7PreviewSetting.h"
#include "clipmodel/U7Track.h"
#include "editing/ClipAddress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClipSnapshot;
class U7Cutter;
class U7VideoClip;
struct Subtitle;
struct TransitionRecord;

/// Such a clip can be neither cut nor trimmed, as its curve spans whatever it plays.
bool HasSpeedCurve(const U7TrackClip* clip);

/// The inverse of every primitive edit of one command, oldest first.
using EditJournal = std::vector<std::function<bool()>>;

/// The primitive edits of the open draft. Each changes the scene, emits the facade's signals for that
/// change and notes its own inverse in the journal of the running `Transact`. Undo and the rollback of a
/// failed edit are the same thing: that journal played backwards. Owned by the facade; GUI thread.
class TimelineEditor {
public:
    explicit TimelineEditor(U7Cutter& cutter) : m_cutter(cutter) {}

    /// Runs the edit as a whole or not at all. Afterwards no track is empty, no transition is left
    /// between clips that do not touch, and none is longer than its clips allow. An edit after which a clip
    /// lies beyond what a draft can hold (`FitsADraft`) is taken back, and `timelinePrompt` says why.
    bool Transact(EditJournal& journal, const std::function<bool()>& edit);
    /// The same for an edit that enters no history.
    bool Transact(const std::function<bool()>& edit);
    /// Takes back what the journal holds, and empties it.
    bool Rewind(EditJournal& journal);
    /// The journal is about to go, with the step that held it: nothing edits through it afterwards.
    void ForgetJournal(const EditJournal& journal);

    /// @name Inverses of changes made to a clip directly
    /// @{
    /// `restore` gets whichever clip object is in this clip's place by then.
    void OnRewind(U7TrackClip* clip, std::function<void(U7TrackClip&)> restore);
    /// The clip returns to the state it has now.
    void RememberState(U7TrackClip* clip);
    /// Cheaper, for changes that leave the clip's times alone.
    void RememberParameters(U7TrackClip* clip);
    /// @}
    /// Puts the clip into that state; not journalled.
    void RestoreState(U7TrackClip& clip, const ClipSnapshot& state);
    /// Makes sure that nothing points at the clips inside a template clip, which are about to be replaced.
    void ForgetSubScene(U7TrackClip& clip);

    void ChangeRatio(U7PreviewSetting::RatioType ratio);
    /// A video or sticker added while its cloud file was on its way does, once the file has come, what its add would
    /// have done with the file at hand: a draft's first video turns the canvas to its shape, when the canvas was to
    /// take the shape of its first video, and a clip that took the whole file (a sticker, its own length) but was cut
    /// short at the clip after it takes the rest and pushes the clips behind. Both go into the add's undo step while
    /// that is the latest step. Once the user has gone on, the canvas stays as it is, and the rest is a step of its
    /// own. Called when the clip's file has been put in place, outside any edit.
    void FinishArrivedMedia(U7TrackClip& clip);
    /// Gives a clip whose file came after its add the `whole` length that the file gave it, pushing the clips behind as
    /// an add does; false when it has nothing more to take, or the draft could not hold it.
    bool DoTakeRestOfFile(U7TrackClip& clip, const U7Time& whole);

    /// @name Tracks
    /// @{
    /// The index is a wish: audio tracks stay in front of all others. A negative one appends.
    U7Track* InsertTrack(U7Track::TrackType type, int index);
    /// A track of the clip's kind right above its own.
    U7Track* InsertTrackAfter(const U7TrackClip& clip);
    /// Deletes the track with all it holds; neither journalled nor signalled.
    bool RemoveTrackInternal(U7Track* track);
    /// @}

    /// @name Clips
    /// @{
    /// A new clip on the track of that index, or on a new track inserted there. Null when refused.
    U7TrackClip* DoAddClip(const U7Material& material, int trackIndex, bool newTrack, const U7Time& time);
    /// At the clip's own position, pushing later clips aside. Null when the track refuses it.
    U7TrackClip* DoAddClip(U7Track* track, std::unique_ptr<U7TrackClip> clip);
    /// A clip that changes track loses its transitions.
    bool DoMoveClip(U7TrackClip* clip, const U7Time& time, U7Track* target);
    void DoRemoveClip(const std::vector<U7TrackClip*>& clips);
    /// `mode` is a `U7Cutter::CutMode`. Returns the right piece of a split, else the clip; null when the
    /// time is not strictly inside the clip, or the clip has a speed curve.
    U7TrackClip* DoCutClip(const U7Time& time, U7TrackClip* clip, int mode);
    /// Lets a split of a video fall exactly on a shot change; times are milliseconds of the material.
    void SnapShotSplitBoundary(U7TrackClip* left, U7TrackClip* right, std::int64_t boundary, std::int64_t kept);
    /// Moves a clip that has grown into its successor onto a track of its own; false for one inside a template,
    /// which cannot take another track.
    bool RelieveOverlap(U7TrackClip* clip);
    /// Returns the new audio clip, on a new track.
    U7TrackClip* DoSplitAudioFromVideo(U7VideoClip* video);
    void SetAudioSplitted(U7VideoClip* video, bool splitted);
    /// Each entry keeps its times: one that overlaps an earlier one goes on a further new text track. Returns the
    /// first new text track; null when no entry falls within the clip or no text group is free.
    U7Track* DoAddSubtitles(const U7TrackClip& clip, const std::vector<Subtitle>& subtitles, const QString& fontName);
    /// Swaps the clip for one of another file; not journalled.
    bool DoReplaceMedia(U7TrackClip* clip, const QString& path);
    /// @}

    /// @name Transitions
    /// @{
    /// Between the clip and the one that touches its end. Null when refused.
    U7Transition* DoAddTransition(const TransitionRecord& record, U7TrackClip* clip);
    /// Does nothing when given null.
    void DoRemoveTransition(U7Transition* transition);
    void RemoveTransitionsOf(U7TrackClip* clip);
    /// Shortens a transition that is longer than its clips allow.
    void FitTransition(U7Transition* transition);
    /// @}

private:
    class PushWatch;

    void Note(std::function<bool()> inverse);
    ClipAddress AddressOf(const U7TrackClip* clip) const;
    void Tidy();
    void RefreshStaleLength();

    U7Track* AttachTrack(std::unique_ptr<U7Track> track, int index);
    std::unique_ptr<U7Track> DetachTrack(U7Track* track);
    void RemoveEmptyTrack(U7Track* track);

    void DeleteClip(U7TrackClip* clip);
    /// Makes sure that nothing points at the clip, which is about to be deleted.
    void Forget(U7TrackClip* clip);
    U7TrackClip* SplitClip(const U7Time& time, U7TrackClip* clip);

    std::unique_ptr<U7TrackClip> MakeClip(const U7Material& material);
    /// The canvas size, its rule and, where the size is to change, the placement of every picture.
    void RememberCanvas(bool resizes);
    void SetCanvasSize(int width, int height);

    /// Sets the canvas to the video's way up, if it has one; the video's aspect ratio, 0 when its shape is not known.
    float TurnCanvasTo(U7VideoClip& video);

    /// The latest video or sticker added while its file was on its way: while the history's count of changes is
    /// `atChange`, the add that made it is the latest step, and `journal` that step's. Cleared when the clip or the
    /// journal goes, as with an add that is rolled back, or a step that is not recorded: a count of changes says
    /// nothing of those.
    struct AwaitedMedia {
        const U7TrackClip* clip = nullptr;
        std::uint64_t atChange = 0;
        EditJournal* journal = nullptr;
        /// Whether its file is to shape the canvas.
        bool turnsCanvas = false;
    };

    U7Cutter& m_cutter;
    /// Null outside `Transact` and while rewinding.
    EditJournal* m_journal = nullptr;
    AwaitedMedia m_awaitedMedia;
};
