#pragma once

#include "clipmodel/ImageParam.h"

#include <QPoint>

#include <string>
#include <vector>

class U7ImageInterface;
class U7TrackClip;

/// The arithmetic of placing a clip's picture on the canvas, shared by every page that moves, scales or aligns clips.
/// Plain functions of values; the pages turn their results into commands. GUI thread, as they read the play head.
namespace Placement {

enum class Alignment { Left, HorizontalCentre, Right, Top, VerticalCentre, Bottom };

/// The clip's placement at the play head, or at its nearest frame when the play head lies outside it.
ImageParam AtPlayHead(const U7TrackClip& clip);

/// The stored form of a position: "x|y" in canvas pixels from its centre, y upwards.
std::string PositionText(int x, int y);

/// Where the picture goes: against one edge of the canvas, or onto its centre line, by its own scaled size; the
/// coordinate of the other axis stays. The clip's rotation is not counted, and halves are cut toward zero.
QPoint Aligned(Alignment alignment, const ImageParam& at, int canvasWidth, int canvasHeight);

/// The scale Y that keeps the ratio of the two scales when scale X becomes `scaleX`. A clip whose scale X is 0 has
/// no ratio, and takes `scaleX` itself.
double RatioKeptScale(double scaleX, double oldScaleX, double oldScaleY);

/// A factor as the pages show it, rounded to the nearest percent: 1.05 is 105.
int Percent(double factor);

/// True when the clip has a picture whose scale Y follows its scale X.
bool KeepsRatio(const U7TrackClip& clip);

/// The position, rotation, scale X and scale Y of the picture's default placement, as stored texts, for a reset.
std::vector<std::string> DefaultTexts(U7ImageInterface& picture, int canvasWidth, int canvasHeight);

} // namespace Placement
