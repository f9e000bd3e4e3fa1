#pragma once

#include "foundation/ColorMatrix.h"
#include "foundation/ffmpeg/Handles.h"

#include <algorithm>
#include <array>
#include <cstdint>

class RowSlices;

namespace u7video::av {

/// The one rule for a frame's matrix: what it is tagged with, else that of `UntaggedMatrix`.
ColorMatrix MatrixOf(const AVFrame& frame);
/// The matrix of a picture of that height that says nothing of its own: BT.601 under 720 lines, BT.709 from there on.
/// What the program writes, it writes in this matrix and tags.
ColorMatrix UntaggedMatrix(int height);
bool IsFullRange(const AVFrame& frame);
/// The plain twin of one of FFmpeg's "J" formats, which only imply full range; any other format as it is.
AVPixelFormat WithoutRange(AVPixelFormat format);

/// Turns RGBA into 8-bit 4:2:0 YUV of limited range at the same size, each chroma sample the mean of the four pixels
/// it stands for, with the exact inverse of the matrix that YUV pictures are drawn with. A picture drawn from 4:2:0
/// samples that each cover their 2 x 2 pixels so comes back with the samples it was drawn from, where no colour was
/// clipped. False, and nothing written, for another format, an odd size or full range. With `slices`, the rows are
/// shared out between its threads.
bool RgbaToYuv420(const AVFrame& rgba, AVFrame& yuv, RowSlices* slices = nullptr);
/// The same for RGBA that holds premultiplied colour over its coverage, as a frame drawn over transparent black does,
/// laid over `under`, 8-bit 4:2:0 YUV of limited range in the matrix of `yuv`: each sample is that of the colour drawn
/// over the colour below, and a bare pixel keeps the samples below as they are. `under` may be `yuv` itself. False, and
/// nothing written, for another format, matrix or size.
bool RgbaOverYuv420(const AVFrame& rgba, const AVFrame& under, AVFrame& yuv, RowSlices* slices = nullptr);

/// The fixed-point factors of 8-bit RGB for each of Y', U and V of limited range, in 16 fractional bits: the exact
/// inverse of the matrix that YUV pictures are drawn with.
struct YuvFactors {
    std::int32_t yr, yg, yb;
    std::int32_t ur, ug, ub;
    std::int32_t vr, vg, vb;

    /// One pixel's luma sample.
    std::uint8_t Luma(std::int32_t r, std::int32_t g, std::int32_t b) const
    {
        return Sample(kLumaBase + yr * r + yg * g + yb * b, 16);
    }
    /// A block's two chroma samples from the sums of its four pixels' red, green and blue.
    std::uint8_t U(std::int32_t r, std::int32_t g, std::int32_t b) const
    {
        return Sample(kChromaBase + ur * r + ug * g + ub * b, 18);
    }
    std::uint8_t V(std::int32_t r, std::int32_t g, std::int32_t b) const
    {
        return Sample(kChromaBase + vr * r + vg * g + vb * b, 18);
    }

    static constexpr std::int32_t kLumaBase = (16 << 16) + (1 << 15);
    // Chroma is taken from sums of four pixels: two bits more to shift away.
    static constexpr std::int32_t kChromaBase = (128 << 18) + (1 << 17);

    static std::uint8_t Sample(std::int32_t value, int shift)
    {
        return static_cast<std::uint8_t>(std::clamp(value >> shift, 0, 255));
    }
};

YuvFactors FactorsFor(ColorMatrix matrix);

/// Converts and scales pictures with the matrix and range of both frames honoured. The converter is rebuilt only
/// when a size, format or colour description changes. One thread at a time.
class Scaler {
public:
    explicit Scaler(int swsFlags = SWS_BILINEAR) : m_flags(swsFlags) {}

    /// Fills `target`, whose size, format and buffers are set. A YUV target gets the matrix and range it is tagged
    /// with (`colorspace`, `color_range`); an untagged one keeps the matrix of a YUV source.
    bool Convert(const AVFrame& source, AVFrame& target);

    /// Fills tightly packed RGBA rows of exactly width x height x 4 bytes.
    bool ToRgba(const AVFrame& source, int width, int height, std::uint8_t* pixels);

private:
    using Key = std::array<int, 10>;

    int m_flags;
    Key m_key{};
    SwsPtr m_context;
    FramePtr m_padded;
};

} // namespace u7video::av
