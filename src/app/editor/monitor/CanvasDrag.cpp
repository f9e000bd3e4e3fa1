/*
 * Turns pointer travel on the canvas into moves, scalings and rotations of clips, and into the
 * eraser's box. The factories at the end choose a drag class from what was pressed. A placement
 * drag keeps the clips' ids and image parameters from the press, and each step hands over the
 * whole change since then, so steps never add up and rounding does not build up. Move passes
 * commit as false and Release passes it as true, in one last step.
 */
#include "editor/monitor/CanvasDrag.h"

#include "clipmodel/ImageParam.h"
#include "clipmodel/U7TrackClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editor/EditorServices.h"
#include "shell/U7VideoApp.h"

#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace editor;

namespace {

constexpr double kCornerReach = 4;
constexpr double kRotationHandleReach = 10;
/// Nearer to the centre than this, the pointer has no useful direction.
constexpr double kDeadRadius = 5;
constexpr float kMinScaleFactor = 0.0001f;
// The release distance is the larger one, so a clip held by a line does not let go and catch again
// at the same spot.
constexpr int kSnapDistance = 6;
constexpr int kSnapReleaseDistance = 10;

using Clips = std::vector<U7TrackClip*>;

/// A drag that changes where clips lie, from where they lay at the press.
class PlacementDrag : public CanvasDrag {
protected:
    explicit PlacementDrag(const Clips& clips)
    {
        // Ids and starts are filled in step, so m_starts[i] belongs to m_ids[i]. Ids are kept
        // instead of pointers because a clip can vanish during the drag.
        for (const U7TrackClip* clip : clips) {
            m_ids.push_back(clip->GetIDString());
            m_starts.push_back(clip->GetImageParam(Cutter().GetCurTime()));
        }
    }

    bool IsSingle() const { return m_ids.size() == 1; }

    /// `change` answers whether the clips lie on the draft's own tracks.
    void Apply(const std::function<bool(const Clips&)>& change) const
    {
        Clips clips;
        for (const QString& id : m_ids)
            clips.push_back(Cutter().FindClipInTree(id));
        // One lost clip stops the step for all of them, since the list passed on must match
        // m_starts one to one and hold no null.
        if (clips.empty() || std::ranges::count(clips, nullptr) > 0)
            return;
        if (change(clips))
            Cutter().Repreview();
        else
            Controller().PreviewCutter(Cutter().GetCurTime());
    }

    std::vector<ImageParam> m_starts;

private:
    std::vector<QString> m_ids;
};

class MoveDrag : public PlacementDrag {
public:
    MoveDrag(const Clips& clips, const QPointF& press, int snapScale) : PlacementDrag(clips), m_press(press)
    {
        // State left by an earlier drag must not steer this one. A snapScale of 2 then gives
        // distances of 12 and 20; 0 turns snapping off.
        Cutter().GetOutput()->ResetCanvasAlignDrag();
        Cutter().GetOutput()->ConfigureCanvasAlignSnap(snapScale > 0, kSnapDistance * snapScale,
                                                       kSnapReleaseDistance * snapScale);
    }

    void Move(const QPointF& pointer) override
    {
        // Stays true once the pointer has left the press point, so dragging back there still
        // applies a step and returns the clips to their start. Until then the press counts as a
        // plain click.
        m_moved = m_moved || pointer != m_press;
        if (m_moved)
            Step(pointer, false);
    }

    void Release(const QPointF& pointer) override
    {
        if (!m_moved)
            return;
        // The commit comes before the reset, so the final place is worked out with the same
        // alignment state as the live steps. The last redraw follows the reset.
        Step(pointer, true);
        Cutter().GetOutput()->ResetCanvasAlignDrag();
        Cutter().Repreview();
    }

private:
    void Step(const QPointF& pointer, bool commit)
    {
        const int dx = static_cast<int>(pointer.x() - m_press.x());
        // Window y grows downwards but the offset counts upwards: a press at y = 200 and a pointer
        // at 150 give dy = 50.
        const int dy = static_cast<int>(m_press.y() - pointer.y());
        Apply([&](const Clips& clips) {
            return IsSingle() ? Cutter().MoveTrackClipPos(clips[0], m_starts[0], dx, dy, commit)
                              : Cutter().MoveSelectedTrackClipsPos(clips, m_starts, dx, dy, commit);
        });
    }

    QPointF m_press;
    bool m_moved = false;
};

QPoint CentreOf(const CanvasDrag::Handles& handles)
{
    // Handles 0 and 2 are opposite corners, so their midpoint is the centre even of a turned
    // rectangle: (100, 100) and (300, 200) give (200, 150).
    return (QPointF(handles[0] + handles[2]) / 2).toPoint();
}

class ScaleDrag : public PlacementDrag {
public:
    ScaleDrag(const Clips& clips, const Handles& handles, const QPointF& press)
        : PlacementDrag(clips),
          m_press(static_cast<int>(press.x()), static_cast<int>(press.y())),
          m_arm(m_press - CentreOf(handles))
    {
    }

    void Move(const QPointF& pointer) override { Step(pointer, false); }
    void Release(const QPointF& pointer) override { Step(pointer, true); }

private:
    // Half the travel relative to the arm is added to 1: an arm of 100 with a travel of 50 gives
    // 1.25, and a travel of -200 gives 0, which IsUsable rejects. A press right on the centre
    // divides by 0 and yields infinity or NaN, rejected as well.
    static float Factor(double travel, int arm) { return static_cast<float>(travel / arm) * 0.5f + 1; }
    static bool IsUsable(float factor) { return std::isfinite(factor) && factor >= kMinScaleFactor; }

    void Step(const QPointF& pointer, bool commit)
    {
        const QPointF travel = pointer - m_press;
        // A corner of a turned clip can lie straight above or beside the centre, and then says nothing of one axis.
        const float x = m_arm.x() != 0 ? Factor(travel.x(), m_arm.x()) : Factor(travel.y(), m_arm.y());
        const float y = m_arm.y() != 0 ? Factor(travel.y(), m_arm.y()) : x;
        // The factors change only as a pair. Over an unusable point the last good pair stays, and
        // a release there commits that pair.
        if (IsUsable(x) && IsUsable(y)) {
            m_factorX = x;
            m_factorY = y;
        }
        Apply([&](const Clips& clips) {
            return IsSingle() ? Cutter().ScaleTrackClipSize(clips[0], m_starts[0], m_factorX, m_factorY, commit)
                              : Cutter().ScaleSelectedTrackClipsSize(clips, m_starts, m_factorX, m_factorY, commit);
        });
    }

    // Must stay declared before m_arm, whose initializer reads it.
    QPoint m_press;
    /// From the centre to the press.
    QPoint m_arm;
    float m_factorX = 1;
    float m_factorY = 1;
};

class RotateDrag : public PlacementDrag {
public:
    RotateDrag(const Clips& clips, const Handles& handles, const QPointF& press)
        : PlacementDrag(clips), m_centre(CentreOf(handles))
    {
        // A single clip takes the pointer's angle itself, so its start angle stays 0. Several
        // clips turn by the difference from the press: pressed at 10 degrees and dragged to 55,
        // each turns by 45.
        if (IsSingle())
            return;
        m_startAngle = PointerAngle(press).value_or(0);
        Cutter().GetOutput()->BeginMergedSelectRotationOverlay(handles.data(), m_centre);
    }

    void Move(const QPointF& pointer) override { Step(pointer, false); }

    void Release(const QPointF& pointer) override
    {
        Step(pointer, true);
        Cutter().GetOutput()->ClearMergedSelectRotationOverlay();
        Cutter().Repreview();
    }

private:
    /// Degrees counter-clockwise from straight below the centre.
    std::optional<float> PointerAngle(const QPointF& pointer) const
    {
        const QLineF ray(m_centre, pointer);
        if (ray.length() <= kDeadRadius)
            return std::nullopt;
        // With dx as the first argument, zero lies straight down on the screen. A pointer right of
        // the centre gives 90, one to the left gives -90, and one straight above gives 180.
        return static_cast<float>(qRadiansToDegrees(std::atan2(ray.dx(), ray.dy())));
    }

    void Step(const QPointF& pointer, bool commit)
    {
        // Inside the dead radius the last angle holds. If the pointer has not yet had a direction,
        // nothing is applied, not even on release.
        if (const auto angle = PointerAngle(pointer))
            m_angle = *angle - m_startAngle;
        if (!m_angle)
            return;
        if (!IsSingle())
            Cutter().GetOutput()->UpdateMergedSelectRotationOverlay(*m_angle);
        Apply([&](const Clips& clips) {
            return IsSingle() ? Cutter().RotateTrackClip(clips[0], m_starts[0], *m_angle, commit)
                              : Cutter().RotateSelectedTrackClips(clips, m_starts, *m_angle, commit);
        });
    }

    QPointF m_centre;
    float m_startAngle = 0;
    /// One clip takes this angle; several each turn by it.
    std::optional<float> m_angle;
};

class EraserBoxDrag : public CanvasDrag {
public:
    explicit EraserBoxDrag(const QPointF& press) : m_press(press) {}

    void Move(const QPointF& pointer) override
    {
        U7VideoOutputBase& output = *Cutter().GetOutput();
        const QRect picture = output.GetOutputRect();
        const QPointF from = m_press - picture.topLeft();
        const QPointF to = pointer - picture.topLeft();
        // Works in coordinates of the shown picture. With a picture 640 wide starting at x = 20, a
        // press at 120 and a pointer at 720 give left 100 and right 640. Right and bottom are
        // clamped from left and top, so dragging up or left of the press leaves a box without
        // extent.
        const int left = std::clamp(static_cast<int>(from.x()), 0, picture.width());
        const int top = std::clamp(static_cast<int>(from.y()), 0, picture.height());
        const int right = std::clamp(static_cast<int>(to.x()), left, picture.width());
        const int bottom = std::clamp(static_cast<int>(to.y()), top, picture.height());
        // Mind the order: this call takes left, right, top, bottom, while the signal below carries
        // left, top, right, bottom.
        output.SetRectOnWindow(left, right, top, bottom);
        Q_EMIT U7VideoApp::GetU7VideoApp()->drawRectBboxChanged({left, top, right, bottom}, picture.size());
        Cutter().Repreview();
    }

    // The box stays as the last Move set it.
    void Release(const QPointF& /*pointer*/) override { Cutter().Repreview(); }

private:
    QPointF m_press;
};

} // namespace

std::optional<CanvasDrag::Handles> CanvasDrag::SelectionHandles()
{
    const Clips clips = Cutter().GetSelectImageClipsOnCurTime();
    if (clips.empty())
        return std::nullopt;
    Handles handles;
    if (clips.size() == 1)
        Cutter().GetClipRectPoints(clips[0], handles.data());
    else
        Cutter().GetMergedSelectClipRectPoints(handles.data());
    return handles;
}

int CanvasDrag::HandleAt(const Handles& handles, const QPointF& pointer)
{
    // Corners are tried before the rotation handle, so a corner wins where their reaches overlap.
    for (int i = 0; i <= kRotationHandle; ++i) {
        if (QLineF(handles[i], pointer).length() < (i == kRotationHandle ? kRotationHandleReach : kCornerReach))
            return i;
    }
    return -1;
}

std::unique_ptr<CanvasDrag> CanvasDrag::OfHandle(const Handles& handles, int handle, const QPointF& press)
{
    const Clips clips = Cutter().GetSelectImageClipsOnCurTime();
    // Every index except kRotationHandle scales, even -1, so a miss from HandleAt has to be sorted
    // out before this call.
    if (handle == kRotationHandle)
        return std::make_unique<RotateDrag>(clips, handles, press);
    return std::make_unique<ScaleDrag>(clips, handles, press);
}

std::unique_ptr<CanvasDrag> CanvasDrag::OfClip(U7TrackClip* clip, const QPointF& press, int snapScale)
{
    const Clips selection = Cutter().GetSelectImageClipsOnCurTime();
    return std::make_unique<MoveDrag>(std::ranges::count(selection, clip) > 0 ? selection : Clips{clip}, press,
                                      snapScale);
}

std::unique_ptr<CanvasDrag> CanvasDrag::OfEraserBox(const QPointF& press)
{
    return std::make_unique<EraserBoxDrag>(press);
}
