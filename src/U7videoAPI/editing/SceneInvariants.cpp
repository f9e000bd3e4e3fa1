/*
 * Walks a scene's tracks and collects a line of text for each rule that does not hold, so an empty
 * list means that all of them do. `CheckTracks` and `CheckTrack` call each other to descend into
 * video templates, and `where` carries the path down. `Check` holds the scene lock for the whole
 * walk, so the tracks and the length it compares belong to one state.
 */
#include "editing/SceneInvariants.h"

#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "plugins/U7Transition.h"

namespace {

QStringList CheckTracks(SceneBaseContainer& scene, const QString& where);

QStringList CheckTrack(SceneBaseContainer& scene, int index, const QString& where)
{
    QStringList faults;
    // Notes the fault and goes on, so one pass can report several. With a path of "track 0 clip 2:
    // ", an empty track 1 gives "track 0 clip 2: track 1: empty".
    const auto require = [&](bool holds, const char* fault) {
        if (!holds)
            faults << QString("%1track %2: %3").arg(where).arg(index).arg(fault);
    };
    const U7Track& track = *scene.GetTrack(index);
    require(track.GetIndex() == index, "wrong index");
    require(track.GetClipCount() > 0, "empty");

    // Starts at zero, so a first clip that lies before the start of the timeline is reported as an
    // overlap too.
    U7Time previousEnd;
    for (U7TrackClip* clip : track.GetClips()) {
        require(clip->GetTrack() == &track && track.CanInsertClip(clip), "foreign clip");
        require(clip->GetDuration() > U7Time(), "clip without length");
        // Clips may touch: after one that ends at 2000 ms the next may start at 2000 ms, but not
        // at 1999 ms.
        require(clip->GetTrackPos() >= previousEnd, "clips overlap");
        require(clip->FitsADraft(), "clip beyond what a draft can hold");
        previousEnd = clip->GetEndPos();
        if (auto* composite = dynamic_cast<U7CompositeClipInterface*>(clip)) {
            SceneBaseContainer* subScene = composite->GetSubSceneContainer();
            // `ClipAddress` finds inner clips through this lookup, so undo depends on it.
            require(scene.GetContainer(subScene->GetId()) == subScene, "sub-scene cannot be found by its id");
            // A video template's own tracks hold the same of their clips. A text template's texts are layers of one
            // picture, shown all at once.
            if (clip->GetType() == ResourceType::Template)
                faults << CheckTracks(
                    *subScene, QString("%1track %2 clip %3: ").arg(where).arg(index).arg(track.GetClipIndex(clip)));
        }
    }
    for (int i = 0; i < track.GetTransitionCount(); ++i) {
        const U7Transition* transition = track.GetTransitionByIndex(i);
        require(SceneInvariants::JoinsTouchingClips(*transition), "transition between clips that do not touch");
        require(transition->GetTimeLen() <= transition->GetLongestTimeLen(), "transition longer than a clip it joins");
        // The link must hold from both sides: it is the transition at the end of the first clip
        // and the one at the start of the second.
        require(transition->FirstTrackClip()->GetTransition(false) == transition &&
                    transition->SecondTrackClip()->GetTransition(true) == transition,
                "transition unknown to its clips");
    }
    return faults;
}

QStringList CheckTracks(SceneBaseContainer& scene, const QString& where)
{
    QStringList faults;
    for (int index = 0; index < scene.GetTrackCount(); ++index)
        faults << CheckTrack(scene, index, where);
    return faults;
}

} // namespace

// Also decides in `TimelineEditor::Tidy` which transitions an edit leaves in place, so the edits
// and the check follow one rule.
bool SceneInvariants::JoinsTouchingClips(const U7Transition& transition)
{
    const U7TrackClip* first = transition.FirstTrackClip();
    const U7TrackClip* second = transition.SecondTrackClip();
    return first->GetTrack() == second->GetTrack() && first->GetEndPos() == second->GetTrackPos();
}

QStringList SceneInvariants::Check(SceneBaseContainer& scene)
{
    const std::lock_guard lock(scene.Mutex());
    U7Time length;
    QStringList faults = CheckTracks(scene, {});
    // The scene is as long as its longest track. Only the root's length is compared, not that of a
    // sub-scene.
    for (int index = 0; index < scene.GetTrackCount(); ++index)
        length = std::max(length, scene.GetTrack(index)->GetTrackLength());
    if (length != scene.GetTimeLength())
        faults << "stale length";
    return faults;
}
