#pragma once

#include "clipmodel/ImageParam.h"
#include "properties/ClipPage.h"
#include "properties/video/Placement.h"

#include <QPoint>

#include <optional>
#include <vector>

/// The placement as the bound rows of a page read and write it: one coordinate, a scale in percent, and a move, for
/// every page that places clips with a picture. GUI thread, as they read the play head.
namespace PlacementValues {

/// The position becomes that point.
ClipChange MoveTo(const QPoint& position);
/// One coordinate, typed or dragged; the other stays at each clip's own value.
ClipValue Coordinate(int ImageParam::*axis);
/// A scale factor, shown in whole percent.
ClipValue ScalePercent(float ImageParam::*axis);
/// Scale X in percent, and scale Y along with it in a clip that keeps its ratio.
ClipChange ScaleWidth(U7TrackClip& clip, double percent);
/// The rotation at the play head, in whole degrees.
ClipValue Rotation();
/// Whether the clip's scale Y follows its scale X; false for a clip without a picture.
ClipValue KeepsRatio();

/// One button of a row that lines the clips up with the canvas: its object name, its picture and where it puts them.
struct AlignmentButton {
    const char* name;
    const char* icon;
    Placement::Alignment alignment;
};
/// Moves each clip against that edge or onto that centre line of the canvas. Clips that are there already are left
/// out, and with none to move there is no edit, so that a press leaves no empty undo step.
std::optional<PropertyBatchApply::Edit> AlignEdit(const std::vector<U7TrackClip*>& clips,
                                                  Placement::Alignment alignment);

} // namespace PlacementValues
