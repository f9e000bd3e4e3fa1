/*
 * Lets the user reshape the path of a text clip by dragging its points on the canvas. A press
 * takes the nearest point or inserts one on the curve, and the PathPointDrag it returns moves that
 * point live. The points are encoded before the first change, and the release records one command
 * from that state to the final one. Distances to points are measured in the window, while changes
 * are made in path coordinates, with ToWindow and ToPath converting between them.
 */
#include "editor/monitor/TextPathEditing.h"

#include "compositor/U7VideoOutputBase.h"
#include "editing/SceneEditScope.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editor/EditorServices.h"
#include "text/TextParams.h"
#include "text/TextPathSpline.h"
#include "text/U7TextClip.h"

#include <QLineF>

#include <algorithm>

using namespace editor;

namespace {

constexpr double kPointReach = 12;
constexpr double kCurveReach = 10;
constexpr auto kPointsKey = TextParam::kPathPointsKey;

U7TextClip* SelectedPathClip()
{
    // Path editing needs exactly one selected picture, and it must be a text with its path turned
    // on.
    const auto clips = Cutter().GetSelectImageClipsOnCurTime();
    auto* text = clips.size() == 1 ? dynamic_cast<U7TextClip*>(clips[0]) : nullptr;
    return text && text->IsPathTextEnabled() ? text : nullptr;
}

QPointF ToWindow(const U7TextClip& clip, const QPointF& point)
{
    return Cutter().GetOutput()->ClipImageToWindow(clip.GetImageParam(Cutter().GetCurTime()), clip.PathToImage(point));
}

QPointF ToPath(const U7TextClip& clip, const QPointF& pointer)
{
    return clip.ImageToPath(
        Cutter().GetOutput()->WindowToClipImage(clip.GetImageParam(Cutter().GetCurTime()), pointer));
}

std::string EncodedPoints(const U7TextClip& clip)
{
    return TextPathSpline::EncodePointsStd(clip.GetPathPoints());
}

void RecordChange(U7TextClip& clip, const std::string& before)
{
    // A click on an existing point changes nothing and so adds no undo step.
    const std::string after = EncodedPoints(clip);
    if (after == before)
        return;
    auto* command = new U7ClipPropertyChangeCommand(&Cutter(), &clip);
    command->SetInitProperty(kPointsKey, before);
    command->SetProperty(kPointsKey, after);
    U7CommandManager::Instance()->CallCommand(command);
}

/// -1 when none is within reach.
int NearestPoint(const U7TextClip& clip, const QPointF& pointer)
{
    int nearest = -1;
    double reach = kPointReach;
    for (int i = 0; i < std::ssize(clip.GetPathPoints()); ++i) {
        const double distance = QLineF(ToWindow(clip, clip.GetPathPoints()[i]), pointer).length();
        // The reach shrinks to each hit: points at 8 and then 5 pixels leave the second. At equal
        // distance the later point wins.
        if (distance <= reach) {
            reach = distance;
            nearest = i;
        }
    }
    return nearest;
}

/// The new point's index, or -1.
int InsertPointOnCurve(U7TextClip& clip, const QPointF& pointer)
{
    constexpr double kProbe = 100;
    // The curve is searched in path units, so the reach in pixels is converted by measuring 100
    // units in the window. If they span 50 pixels, a reach of 10 pixels becomes 20 units. The
    // floor of 0.01 avoids a division by zero and limits the reach to 1000 units.
    const double pixelsPerUnit = QLineF(ToWindow(clip, {0, 0}), ToWindow(clip, {kProbe, 0})).length() / kProbe;
    TextPathSpline curve;
    QPointF closest;
    double arc = 0;
    if (!curve.SetPoints(clip.GetPathPoints()) ||
        !curve.ClosestOnCurve(ToPath(clip, pointer), kCurveReach / std::max(pixelsPerUnit, 0.01), &closest, &arc))
        return -1;
    const int index = curve.InsertIndexForArc(arc);
    return clip.InsertPathPoint(index, closest, false) ? index : -1;
}

class PathPointDrag : public CanvasDrag {
public:
    PathPointDrag(const U7TextClip& clip, int index, std::string before)
        : m_clipId(clip.GetIDString()), m_index(index), m_before(std::move(before))
    {
    }

    void Move(const QPointF& pointer) override
    {
        const SceneEditScope edit(Cutter());
        if (U7TextClip* clip = Clip())
            clip->MovePathPoint(m_index, ToPath(*clip, pointer), false);
        Cutter().Repreview();
    }

    void Release(const QPointF& /*pointer*/) override
    {
        const SceneEditScope edit(Cutter());
        if (U7TextClip* clip = Clip()) {
            // The point keeps the place of the last Move, as the release position is not used. An
            // inserted point falls into the same undo step, because m_before dates from before the
            // insertion.
            RecordChange(*clip, m_before);
            clip->EndPathEdit();
        }
        Cutter().Repreview();
    }

private:
    U7TextClip* Clip() const { return dynamic_cast<U7TextClip*>(Cutter().FindClipInTree(m_clipId)); }

    QString m_clipId;
    int m_index;
    std::string m_before;
};

} // namespace

std::unique_ptr<CanvasDrag> TryBeginTextPathEdit(const QPointF& pointer)
{
    U7TextClip* clip = SelectedPathClip();
    if (!clip)
        return nullptr;
    const SceneEditScope edit(Cutter());
    // Must be taken before InsertPointOnCurve, which already changes the clip.
    const std::string before = EncodedPoints(*clip);
    int index = NearestPoint(*clip, pointer);
    if (index < 0)
        index = InsertPointOnCurve(*clip, pointer);
    if (index < 0)
        return nullptr;
    // This is also the point that RemoveSelectedTextPathPoint deletes later.
    clip->SetPathSelectedIndex(index);
    clip->BeginPathEdit();
    Cutter().Repreview();
    return std::make_unique<PathPointDrag>(*clip, index, before);
}

bool RemoveSelectedTextPathPoint()
{
    U7TextClip* clip = SelectedPathClip();
    if (!clip)
        return false;
    const SceneEditScope edit(Cutter());
    const std::string before = EncodedPoints(*clip);
    // When the clip refuses the removal, nothing is recorded.
    if (!clip->RemovePathPoint(clip->GetPathSelectedIndex()))
        return false;
    RecordChange(*clip, before);
    return true;
}
