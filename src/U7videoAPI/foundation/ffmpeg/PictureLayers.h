#pragma once

#include "foundation/ffmpeg/Handles.h"
#include "foundation/ffmpeg/PictureBlend.h"

#include <vector>

class RowSlices;

namespace u7video::av {

/// A picture stretched over a rectangle of a frame. The edges are in the frame's pixels, x to the right and the top row
/// first; they may fall within pixels, and beyond the frame. At an `opacity` below 1 the picture is mixed with what
/// lies below it by that share, the same over the whole picture; in a `blend` other than the normal one, it is the
/// blended colour that is mixed in.
struct PlacedPicture {
    const AVFrame* picture = nullptr;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double opacity = 1;
    PictureBlend blend = PictureBlend::Normal;
};

/// Fills `yuv` with `base` and lays the pictures over it, bottom up, as a GPU draws opaque 4:2:0 pictures with linear
/// filtering and the frame is then taken back to 4:2:0 by the mean of each block's four pixels: a pixel whose centre
/// lies within a picture's rectangle takes the picture's luma filtered at that centre, and a chroma sample the mean
/// of the chroma of its four pixels, each filtered at its pixel's centre where the picture covers it and the sample
/// below where it does not. A picture at an opacity below 1 is mixed into each sample by that share, as a GPU mixes
/// the picture's colour with the frame's and the frame is then taken back to 4:2:0: the matrix being affine, the mix of
/// two colours' samples is the samples of their mix. A picture in a blend mode is not affine in the colour, so it is
/// laid as a GPU draws it: each pixel it covers takes the picture's colour (luma and chroma filtered at its centre) and
/// the colour below (its luma and its block's chroma), each in 8-bit RGB, blends the two, mixes the result in by the
/// opacity and rounds it to 8 bits; each chroma sample of a block it covers in part or whole is then that of the mean
/// of its four pixels' RGB. All are 8-bit 4:2:0 in the matrix and range of `yuv`; `base` and `yuv` are of one size,
/// which is even, and may be the same frame. False, and nothing written, for another format, size, matrix or range,
/// an opacity outside 0 to 1 or a blend that is none of the modes.
/// With `slices`, the rows are shared out between its threads.
bool LayPictures(const AVFrame& base, const std::vector<PlacedPicture>& pictures, AVFrame& yuv,
                 RowSlices* slices = nullptr);

/// Fills `yuv` with the mix of two pictures of its size, sample by sample in each plane: `to` by the share `incoming`
/// and `from` by the rest, the share in the same fixed point as an opacity's above and the mix rounded once. The
/// matrix being affine, that is the samples of the two colours mixed, as a GPU mixes two opaque pictures over the
/// whole frame, up to rounding and with each picture's chroma as decoded. All are 8-bit 4:2:0 in the matrix and range
/// of `yuv`, whose size is even; `yuv` is neither of the others. False, and nothing written, for another format, size,
/// matrix or range, or a share outside 0 to 1. With `slices`, the rows are shared out between its threads.
bool MixPictures(const AVFrame& from, const AVFrame& to, double incoming, AVFrame& yuv, RowSlices* slices = nullptr);

} // namespace u7video::av
