#pragma once

#include "foundation/ColorMatrix.h"
#include "foundation/ffmpeg/Handles.h"

namespace u7video::av {

/// Whether `ConvertPlanarYuv` takes the pair: a planar YUV source of 8 to 16 bits in 4:2:0, 4:2:2 or 4:4:4, and a
/// target of its size in 8-bit RGB (RGBA, BGRA, RGB24, BGR24) or 8-bit 4:2:0 YUV.
bool IsPlanarYuvPair(const AVFrame& source, const AVFrame& target);

/// Converts a frame of planar YUV of its matrix into the target of the same size as the drawing programs draw it:
/// each pixel takes its luma and its chroma filtered linearly at its centre, every colour is computed in floating
/// point with the levels of the source's depth and range, clipped to RGB and rounded once. Into 4:2:0 YUV each chroma
/// sample is that of the mean of its four pixels' colours, as a drawn frame is taken back. False, and nothing
/// written, for a pair that `IsPlanarYuvPair` refuses.
bool ConvertPlanarYuv(const AVFrame& source, ColorMatrix sourceMatrix, AVFrame& target, ColorMatrix targetMatrix);

} // namespace u7video::av
