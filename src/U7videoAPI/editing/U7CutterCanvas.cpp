// The facade's doors for dragging pictures on the canvas.

#include "editing/CanvasTransformer.h"
#include "editing/U7Cutter.h"

// Passes the one clip on as a group of one, so single and group moves share one path. Like the
// rotating and scaling methods below, that path grabs the clips together with their start values,
// applies the change to the grips, and then returns what AreTopLevel says of those same grips.
bool U7Cutter::MoveTrackClipPos(U7TrackClip* clip, const ImageParam& start, int dx, int dy, bool commit)
{
    return MoveSelectedTrackClipsPos({clip}, {start}, dx, dy, commit);
}

bool U7Cutter::MoveSelectedTrackClipsPos(const std::vector<U7TrackClip*>& clips, const std::vector<ImageParam>& starts,
                                         int dx, int dy, bool commit)
{
    const auto grips = m_transformer->Grab(clips, starts);
    m_transformer->Move(grips, {dx, dy}, commit);
    return m_transformer->AreTopLevel(grips);
}

bool U7Cutter::RotateTrackClip(U7TrackClip* clip, const ImageParam& start, float angle, bool commit)
{
    const auto grips = m_transformer->Grab({clip}, {start});
    // `angle` is where the clip shall end up, while Rotate takes a turn, so the start rotation is
    // subtracted: from 30 to 45 the grips turn by 15.
    m_transformer->Rotate(grips, double{angle} - start.rotation, commit);
    return m_transformer->AreTopLevel(grips);
}

// Here `delta` is already a turn and is passed on as it is, unlike the target angle of
// RotateTrackClip.
bool U7Cutter::RotateSelectedTrackClips(const std::vector<U7TrackClip*>& clips, const std::vector<ImageParam>& starts,
                                        float delta, bool commit)
{
    const auto grips = m_transformer->Grab(clips, starts);
    m_transformer->Rotate(grips, delta, commit);
    return m_transformer->AreTopLevel(grips);
}

bool U7Cutter::ScaleTrackClipSize(U7TrackClip* clip, const ImageParam& start, float factorX, float factorY, bool commit)
{
    return ScaleSelectedTrackClipsSize({clip}, {start}, factorX, factorY, commit);
}

bool U7Cutter::ScaleSelectedTrackClipsSize(const std::vector<U7TrackClip*>& clips,
                                           const std::vector<ImageParam>& starts, float factorX, float factorY,
                                           bool commit)
{
    const auto grips = m_transformer->Grab(clips, starts);
    m_transformer->Scale(grips, factorX, factorY, commit);
    return m_transformer->AreTopLevel(grips);
}

bool U7Cutter::AlignSelectedTrackClips(ClipAlignType type)
{
    return m_transformer->Align(type);
}
