#pragma once

#include "clipmodel/ImageParam.h"
#include "editing/U7Cutter.h"

#include <QRect>

#include <map>
#include <string>
#include <vector>

/// Moves, turns, resizes and lines up pictures at the play head. The steps of a drag write the clips'
/// properties directly; the release takes those writes back and makes the whole drag one undo step.
/// Owned by the facade; GUI thread.
class CanvasTransformer {
public:
    /// A dragged clip and its placement when the drag began.
    struct Grip {
        U7TrackClip* clip;
        ImageParam start;
    };
    using Grips = std::vector<Grip>;

    explicit CanvasTransformer(U7Cutter& cutter) : m_cutter(cutter) {}

    /// Leaves out clips that are not in the draft; empty when the lists differ in length.
    Grips Grab(const std::vector<U7TrackClip*>& clips, const std::vector<ImageParam>& starts) const;
    /// False when a clip lies inside a template.
    bool AreTopLevel(const Grips& grips) const;

    /// `travel` is in window pixels, y upwards.
    void Move(const Grips& grips, QSize travel, bool commit);
    void Rotate(const Grips& grips, double delta, bool commit);
    void Scale(const Grips& grips, float factorX, float factorY, bool commit);
    bool Align(U7Cutter::ClipAlignType type);

    /// The box around the corners of the pictures, in window pixels.
    QRect BoundsOf(const std::vector<U7TrackClip*>& clips) const;

private:
    /// A value for one property of one clip.
    struct Change {
        U7TrackClip* clip;
        int propertyId;
        std::string startValue;
        std::string value;
    };
    /// A property's text before the drag's first write, and after its last.
    struct DragTrace {
        std::string origin;
        std::string latest;
    };

    void Write(U7TrackClip* clip, int propertyId, const std::string& value);
    void TakeBackWrites(const Change& change);
    void Show(const std::vector<Change>& changes);
    void RecordStep(const std::vector<Change>& changes, bool recordEmptyStep);
    /// Shows the changes, or with `commit` records them.
    void Finish(const std::vector<Change>& changes, bool commit, bool recordEmptyStep);

    QPoint ToCanvasTravel(U7TrackClip* clip, QSize travel) const;
    /// Pulls the positions onto the canvas centre when they come close to it.
    void ApplyCanvasCenterSnap(const Grips& grips, std::vector<QPoint>& positions);
    /// Writes the positions, and says how far their middle then lies from the canvas centre in the window.
    QPointF OffsetFromCenter(const Grips& grips, const std::vector<QPoint>& positions);

    U7Cutter& m_cutter;
    /// By clip id and property id.
    std::map<std::pair<QString, int>, DragTrace> m_traces;
};
