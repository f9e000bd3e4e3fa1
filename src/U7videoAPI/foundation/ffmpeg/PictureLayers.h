#pragma once

#include "foundation/ffmpeg/Handles.h"

#include <vector>

class RowSlices;

namespace u7video::av {

/// A picture stretched over a rectangle of a frame. The edges are in the frame's pixels, x to the right and the top row
/// first; they may fall within pixels, and beyond the frame.
struct PlacedPicture {
    const AVFrame* picture = nullptr;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

/// Fills `yuv` with `base` and lays the pictures over it, bottom up, as a GPU draws opaque 4:2:0 pictures with linear
/// filtering and the frame is then taken back to 4:2:0 by the mean of each block's four pixels: a pixel whose centre
/// lies within a picture's rectangle takes the picture's luma filtered at that centre, and a chroma sample the mean
/// of the chroma of its four pixels, each filtered at its pixel's centre where the picture covers it and the sample
/// below where it does not. All are 8-bit 4:2:0 in the matrix and range of `yuv`; `base` and `yuv` are of one size,
/// which is even, and may be the same frame. False, and nothing written, for another format, size, matrix or range.
/// With `slices`, the rows are shared out between its threads.
bool LayPictures(const AVFrame& base, const std::vector<PlacedPicture>& pictures, AVFrame& yuv,
                 RowSlices* slices = nullptr);

} // namespace u7video::av
