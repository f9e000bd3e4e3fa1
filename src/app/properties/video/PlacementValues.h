#pragma once

#include "clipmodel/ImageParam.h"
#include "properties/ClipPage.h"

#include <QPoint>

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

} // namespace PlacementValues
