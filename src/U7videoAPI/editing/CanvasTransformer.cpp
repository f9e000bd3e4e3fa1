/*
 * Turns drags and alignment requests on the canvas into property changes of clips. Move, Rotate
 * and Scale build a list of changes from the placements in the grips and pass it to Finish. A drag
 * step goes on to Show and Write; a release restores the properties with TakeBackWrites and then
 * records commands in RecordStep. Align has no steps to take back and goes straight to RecordStep.
 * The traces that Write keeps between calls link a drag's steps to its release, which empties
 * them.
 */
#include "editing/CanvasTransformer.h"

#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/KeyPlace.h"
#include "editing/SceneEditScope.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "foundation/NumberText.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kCornerCount = 4;

std::string PositionText(QPoint position)
{
    return std::to_string(position.x()) + '|' + std::to_string(position.y());
}

QPoint PositionOf(const ImageParam& param)
{
    return {param.x, param.y};
}

int Rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

/// A distance in the window as canvas pixels.
int CanvasStep(double offset, int canvasSide, int windowSide)
{
    return Rounded(offset * canvasSide / windowSide);
}

bool Snaps(double offset, int threshold)
{
    // A threshold below 1 switches snapping off, even at an offset of 0.
    return threshold >= 1 && std::abs(offset) <= threshold;
}

/// Moves the positions against an offset in the window, whose y grows downwards.
void ShiftBack(std::vector<QPoint>& positions, QPoint step)
{
    // Positions count y upwards, hence the two signs: a step of (20, 10) takes (100, 50) to (80,
    // 60).
    for (QPoint& position : positions)
        position += QPoint(-step.x(), step.y());
}

/// What brings the box into line with the frame, in window pixels.
QSize AlignmentOffset(U7Cutter::ClipAlignType type, const QRect& frame, const QRect& box)
{
    using enum U7Cutter::ClipAlignType;
    switch (type) {
    case Left: return {frame.left() - box.left(), 0};
    case Right: return {frame.right() - box.right(), 0};
    case Top: return {0, frame.top() - box.top()};
    case Bottom: return {0, frame.bottom() - box.bottom()};
    // Halved as a double, since a box from 10 to 29 has its middle at 19.5; against a frame centre
    // of 49 that leaves 29.5, rounded to 30.
    case Column: return {Rounded(frame.center().x() - (box.left() + box.right()) / 2.0), 0};
    case Row: return {0, Rounded(frame.center().y() - (box.top() + box.bottom()) / 2.0)};
    }
    return {0, 0};
}

} // namespace

CanvasTransformer::Grips CanvasTransformer::Grab(const std::vector<U7TrackClip*>& clips,
                                                 const std::vector<ImageParam>& starts) const
{
    Grips grips;
    for (std::size_t i = 0; clips.size() == starts.size() && i < clips.size(); ++i) {
        // ToCanvasTravel dereferences the container of a clip, so clips without one must not get
        // into the grips.
        if (m_cutter.GetContainer(clips[i]))
            grips.push_back({clips[i], starts[i]});
    }
    return grips;
}

bool CanvasTransformer::AreTopLevel(const Grips& grips) const
{
    return std::all_of(grips.begin(), grips.end(), [this](const Grip& grip) { return m_cutter.HoldsClip(grip.clip); });
}

// The travel is the whole way since the grab, not since the last step: positions are worked out
// anew from the start placement, so rounding does not add up over a drag.
void CanvasTransformer::Move(const Grips& grips, QSize travel, bool commit)
{
    const SceneEditScope edit(m_cutter);
    std::vector<QPoint> positions;
    for (const Grip& grip : grips)
        positions.push_back(PositionOf(grip.start) + ToCanvasTravel(grip.clip, travel));
    if (U7VideoOutputBase* output = m_cutter.GetOutput()) {
        // Runs on the release as well, so that the recorded positions get the same pull as the
        // shown ones. It may turn guides on, so clearing them has to come after.
        ApplyCanvasCenterSnap(grips, positions);
        if (commit)
            output->ClearCanvasAlignGuides();
    }

    std::vector<Change> changes;
    for (std::size_t i = 0; i < grips.size(); ++i)
        changes.push_back({grips[i].clip, U7TrackClip::kPositionId, PositionText(PositionOf(grips[i].start)),
                           PositionText(positions[i])});
    Finish(changes, commit, grips.size() > 1);
}

void CanvasTransformer::Rotate(const Grips& grips, double delta, bool commit)
{
    std::vector<Change> changes;
    for (const auto& [clip, start] : grips)
        changes.push_back({clip, U7TrackClip::kRotationId, NumberText::Fixed(start.rotation),
                           NumberText::Fixed(start.rotation + delta)});
    Finish(changes, commit, grips.size() > 1);
}

void CanvasTransformer::Scale(const Grips& grips, float factorX, float factorY, bool commit)
{
    std::vector<Change> changes;
    for (const auto& [clip, start] : grips) {
        const auto* picture = dynamic_cast<const U7ImageInterface*>(clip);
        // With a locked ratio the height follows factorX: from a scaleY of 0.8, factors 1.5 and
        // 1.2 give 1.2 when locked and 0.96 otherwise.
        const float heightFactor = picture && picture->IsScaleSameRatio() ? factorX : factorY;
        // The two changes of a clip must stay next to each other, as Show counts on that to report
        // the clip once.
        changes.push_back({clip, U7TrackClip::kScaleYId, NumberText::Fixed(start.scaleY),
                           NumberText::Fixed(heightFactor * start.scaleY)});
        changes.push_back(
            {clip, U7TrackClip::kScaleXId, NumberText::Fixed(start.scaleX), NumberText::Fixed(factorX * start.scaleX)});
    }
    Finish(changes, commit, false);
}

bool CanvasTransformer::Align(U7Cutter::ClipAlignType type)
{
    const SceneEditScope edit(m_cutter);
    const std::vector<U7TrackClip*> clips = m_cutter.GetSelectImageClipsOnCurTime();
    if (clips.size() < 2)
        return false;
    const QRect frame = BoundsOf(clips);
    std::vector<Change> changes;
    for (U7TrackClip* clip : clips) {
        const QPoint position = PositionOf(clip->GetImageParam(m_cutter.GetCurTime()));
        const QPoint travel = ToCanvasTravel(clip, AlignmentOffset(type, frame, BoundsOf({clip})));
        // AlignmentOffset counts y downwards and positions count it upwards, so the vertical part
        // is subtracted.
        changes.push_back({clip, U7TrackClip::kPositionId, PositionText(position),
                           PositionText(position + QPoint(travel.x(), -travel.y()))});
    }
    RecordStep(changes, false);
    return true;
}

QRect CanvasTransformer::BoundsOf(const std::vector<U7TrackClip*>& clips) const
{
    QPolygon corners;
    for (const U7TrackClip* clip : clips) {
        QPoint points[U7TrackClip::kRectPointCount];
        m_cutter.GetClipRectPoints(clip, points);
        std::copy_n(points, kCornerCount, std::back_inserter(corners));
    }
    return corners.boundingRect();
}

void CanvasTransformer::Finish(const std::vector<Change>& changes, bool commit, bool recordEmptyStep)
{
    const SceneEditScope edit(m_cutter);
    if (!commit)
        return Show(changes);
    // All properties go back before the first command is made, so that the commands are built on
    // the state before the drag.
    for (const Change& change : changes)
        TakeBackWrites(change);
    m_traces.clear();
    RecordStep(changes, recordEmptyStep);
}

void CanvasTransformer::Show(const std::vector<Change>& changes)
{
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Write(changes[i].clip, changes[i].propertyId, changes[i].value);
        if (i + 1 == changes.size() || changes[i + 1].clip != changes[i].clip)
            m_cutter.onClipPropertyChanged(changes[i].clip);
    }
}

void CanvasTransformer::RecordStep(const std::vector<Change>& changes, bool recordEmptyStep)
{
    auto step = std::make_unique<U7CompositeCommand>();
    bool empty = true;
    for (const Change& change : changes) {
        if (change.value == change.startValue)
            continue;
        empty = false;
        new U7AnimPropChangeCommand(&m_cutter, change.clip, change.clip->GetAnimProperty(change.propertyId),
                                    m_cutter.GetCurTime(), change.value);
    }
    // The manager takes the step over. A group that was moved or turned back to its start still
    // records a step, with no changes in it; a single clip does not.
    if (!empty || recordEmptyStep)
        U7CommandManager::Instance()->CallCommand(step.release());
    // Also needed without a step, as the drag's writes may just have been taken back.
    m_cutter.Preview(m_cutter.GetCurTime());
}

void CanvasTransformer::Write(U7TrackClip* clip, int propertyId, const std::string& value)
{
    U7AnimPropertyInterface* property = clip->GetAnimProperty(propertyId);
    DragTrace& trace = m_traces[{clip->GetIDString(), propertyId}];
    // A text other than the one the last write left means that something else has changed the
    // property since, so its present state becomes the new origin. Otherwise the origin stays:
    // from 10|0, writes of 12|0 and 15|0 keep 10|0 as origin.
    if (std::string text = property->ToString(); text != trace.latest)
        trace.origin = std::move(text);
    const KeyPlace key(*clip, m_cutter.GetCurTime());
    property->SetValue(key.offset, key.clipTimeMs, value);
    trace.latest = property->ToString();
}

void CanvasTransformer::TakeBackWrites(const Change& change)
{
    // Writing the start value back instead would leave a keyframed property with a key it did not have.
    U7AnimPropertyInterface* property = change.clip->GetAnimProperty(change.propertyId);
    const auto trace = m_traces.find({change.clip->GetIDString(), change.propertyId});
    // Restores only what the drag itself wrote last; a property changed elsewhere since, or never
    // written, keeps its state.
    if (trace != m_traces.end() && trace->second.latest == property->ToString())
        property->FromString(trace->second.origin);
}

QPoint CanvasTransformer::ToCanvasTravel(U7TrackClip* clip, QSize travel) const
{
    if (const U7VideoOutputBase* output = m_cutter.GetOutput())
        travel = output->ConverToClipLength(travel);
    const SceneBaseContainer* container = m_cutter.GetContainer(clip);
    if (container == &m_cutter)
        return {travel.width(), travel.height()};
    const ImageParam param = clip->GetImageParam(m_cutter.GetCurTime());
    if (param.width == 0 || param.height == 0)
        return {};
    const U7PreviewSetting& canvas = container->GetPreviewSettings();
    // Inside another container the travel is scaled by that container's canvas over the clip's
    // size: 50 with a canvas of 1920 and a width of 960 becomes 100.
    return {travel.width() * canvas.width / param.width, travel.height() * canvas.height / param.height};
}

QPointF CanvasTransformer::OffsetFromCenter(const Grips& grips, const std::vector<QPoint>& positions)
{
    // The corner points depend on the clips' properties, so the positions have to be written
    // before measuring. On a release TakeBackWrites undoes these writes too.
    for (std::size_t i = 0; i < grips.size(); ++i)
        Write(grips[i].clip, U7TrackClip::kPositionId, PositionText(positions[i]));
    // Unrounded, as a window pixel spans more than one canvas pixel.
    const U7VideoOutputBase& output = *m_cutter.GetOutput();
    const std::int64_t timeMs = m_cutter.GetCurTime().toNormalTime();
    const QPointF shownCenter = QRectF(output.GetOutputRect()).center();
    QPointF points[U7TrackClip::kRectPointCount];
    if (grips.size() == 1) {
        grips.front().clip->GetExactRectPoints(timeMs, points, &output);
        // The middle of a diagonal is the centre of a turned picture as well.
        return (points[0] + points[2]) / 2 - shownCenter;
    }
    QPointF low(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    QPointF high = -low;
    for (const Grip& grip : grips) {
        grip.clip->GetExactRectPoints(timeMs, points, &output);
        for (int corner = 0; corner < kCornerCount; ++corner) {
            low = QPointF(std::min(low.x(), points[corner].x()), std::min(low.y(), points[corner].y()));
            high = QPointF(std::max(high.x(), points[corner].x()), std::max(high.y(), points[corner].y()));
        }
    }
    return (low + high) / 2 - shownCenter;
}

void CanvasTransformer::ApplyCanvasCenterSnap(const Grips& grips, std::vector<QPoint>& positions)
{
    U7VideoOutputBase& output = *m_cutter.GetOutput();
    auto snap = output.CanvasAlignSnap();
    const QRect shown = output.GetOutputRect();
    const auto canvas = output.GetOutputParam();
    // These tests keep the divisors below from being zero and OffsetFromCenter from getting an
    // empty list; the positions then stay unsnapped.
    if (!snap.enabled || grips.empty() || !AreTopLevel(grips) || shown.isEmpty() || canvas.width < 1 ||
        canvas.height < 1)
        return output.ResetCanvasAlignDrag();

    const QPointF offset = OffsetFromCenter(grips, positions);
    // The old lock is read before it is overwritten, and picks the threshold: with a snap distance
    // of 8 and a release distance of 12, an offset of 10 leaves a free axis free and a locked one
    // locked.
    snap.lockedX = snap.showVerticalGuide = Snaps(offset.x(), snap.lockedX ? snap.releaseDistance : snap.snapDistance);
    snap.lockedY = snap.showHorizontalGuide =
        Snaps(offset.y(), snap.lockedY ? snap.releaseDistance : snap.snapDistance);
    output.SetCanvasAlignSnap(snap);
    // The offset was measured at the unsnapped positions, so it has to be taken off in full; an
    // axis that is not locked gets 0.
    ShiftBack(positions, QPoint(snap.lockedX ? CanvasStep(offset.x(), canvas.width, shown.width()) : 0,
                                snap.lockedY ? CanvasStep(offset.y(), canvas.height, shown.height()) : 0));
}
