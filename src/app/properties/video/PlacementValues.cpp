/*
 * Pairs a reader and a writer for each placement value, so that a page's rows can show it and turn
 * an entry into a ClipChange. Readers take the placement at the play head as numbers, and writers
 * give back stored texts under the clip's animated ids. AlignEdit decides first whether there is
 * anything to move, and then returns an edit that works out each clip's target by the same rule.
 */
#include "properties/video/PlacementValues.h"

#include "clipmodel/PlacementParams.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "foundation/NumberText.h"
#include "properties/video/Placement.h"

#include <algorithm>

using PlacementParam::kPercent;

namespace PlacementValues {

ClipChange MoveTo(const QPoint& position)
{
    return {.animated = {{U7TrackClip::kPositionId, Placement::PositionText(position.x(), position.y())}}};
}

ClipValue Coordinate(int ImageParam::*axis)
{
    return {[axis](U7TrackClip& clip) { return Placement::AtPlayHead(clip).*axis; },
            [axis](U7TrackClip& clip, double value) {
                // Both coordinates are stored in one text, so the other one is read from this clip
                // first: writing 50 to x at (30, 40) stores "50|40".
                ImageParam at = Placement::AtPlayHead(clip);
                at.*axis = static_cast<int>(value);
                return MoveTo({at.x, at.y});
            }};
}

ClipValue ScalePercent(float ImageParam::*axis)
{
    return {[axis](U7TrackClip& clip) { return Placement::Percent(Placement::AtPlayHead(clip).*axis); },
            [axis](U7TrackClip&, double percent) {
                // The member pointer tells which id to write; whatever is not scale X goes to
                // scale Y.
                const int id = axis == &ImageParam::scaleX ? U7TrackClip::kScaleXId : U7TrackClip::kScaleYId;
                return ClipChange{.animated = {{id, NumberText::Fixed(percent / kPercent)}}};
            }};
}

ClipChange ScaleWidth(U7TrackClip& clip, double percent)
{
    const double scale = percent / kPercent;
    ClipChange change{.animated = {{U7TrackClip::kScaleXId, NumberText::Fixed(scale)}}};
    if (Placement::KeepsRatio(clip)) {
        const ImageParam at = Placement::AtPlayHead(clip);
        // At scales 2 and 1, a new scale X of 1 writes a scale Y of 0.5 in the same change.
        change.animated[U7TrackClip::kScaleYId] =
            NumberText::Fixed(Placement::RatioKeptScale(scale, at.scaleX, at.scaleY));
    }
    return change;
}

ClipValue Rotation()
{
    // Only the write half of Animated is used; the reading comes from the placement at the play
    // head.
    return {[](U7TrackClip& clip) { return double(Placement::AtPlayHead(clip).rotation); },
            ClipValue::Animated(U7TrackClip::kRotationId, 0).write};
}

ClipValue KeepsRatio()
{
    return {[](U7TrackClip& clip) { return double(Placement::KeepsRatio(clip)); },
            ClipValue::Parameter(PlacementParam::kSameRatio.key, 0).write};
}

std::optional<PropertyBatchApply::Edit> AlignEdit(const std::vector<U7TrackClip*>& clips,
                                                  Placement::Alignment alignment)
{
    const U7PreviewSetting& canvas = U7Cutter::Instance().GetPreviewSettings();
    // The canvas size is copied in, because the returned edit runs after this function has ended.
    const auto moved = [alignment, width = canvas.width, height = canvas.height](const U7TrackClip& clip) {
        const ImageParam at = Placement::AtPlayHead(clip);
        const QPoint aligned = Placement::Aligned(alignment, at, width, height);
        return aligned == QPoint(at.x, at.y) ? std::nullopt : std::optional(aligned);
    };
    // An empty list also ends here, as none of its clips has to move.
    if (std::ranges::none_of(clips, [&](const U7TrackClip* clip) { return moved(*clip).has_value(); }))
        return std::nullopt;
    return [moved](U7TrackClip& clip) {
        const std::optional<QPoint> to = moved(clip);
        return to ? MoveTo(*to) : ClipChange{};
    };
}

} // namespace PlacementValues
