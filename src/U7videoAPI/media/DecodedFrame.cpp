/*
 * Offers a decoded picture in two forms. Planes describes the frame's own memory for drawing
 * without conversion and passes the turn on as a rotation, while RgbaConverter scales into an
 * image and turns the pixels itself. An unsupported format or row layout makes Planes return an
 * empty result.
 */
#include "media/DecodedFrame.h"

#include "clipmodel/U7Image.h"

#include <algorithm>

namespace av = u7video::av;

namespace {

VideoFramePlanes::Layout GpuLayoutOf(AVPixelFormat format)
{
    switch (av::WithoutRange(format)) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUV420P10LE:
    case AV_PIX_FMT_YUV422P10LE:
    case AV_PIX_FMT_YUV444P10LE:
    case AV_PIX_FMT_YUV420P12LE:
    case AV_PIX_FMT_YUV422P12LE:
    case AV_PIX_FMT_YUV444P12LE: return VideoFramePlanes::Layout::Yuv;
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_RGBA64LE: return VideoFramePlanes::Layout::Rgba;
    default: return VideoFramePlanes::Layout::None;
    }
}

/// Writes `source` turned clockwise by 90, 180 or 270 degrees.
void Turn(const std::vector<std::uint32_t>& source, QSize size, int turn, std::uint32_t* target)
{
    if (turn == 180) {
        std::ranges::reverse_copy(source, target);
        return;
    }
    const std::ptrdiff_t width = size.width();
    const std::ptrdiff_t height = size.height();
    // Writes the target row by row, each made from one source column. Rows abc and def become da,
    // eb, fc at 90 degrees and cf, be, ad at 270.
    for (std::ptrdiff_t x = 0; x < width; ++x) {
        for (std::ptrdiff_t y = 0; y < height; ++y)
            *target++ = turn == 90 ? source[(height - 1 - y) * width + x] : source[y * width + width - 1 - x];
    }
}

} // namespace

VideoFramePlanes DecodedFrame::Planes() const
{
    const auto format = pixels ? static_cast<AVPixelFormat>(pixels->format) : AV_PIX_FMT_NONE;
    VideoFramePlanes result;
    result.layout = GpuLayoutOf(format);
    if (!result)
        return {};

    const AVPixFmtDescriptor& description = *av_pix_fmt_desc_get(format);
    for (int index = 0; index < av_pix_fmt_count_planes(format); ++index) {
        const int stride = pixels->linesize[index];
        // FFmpeg gives bottom-up pictures a negative stride. A row must also hold whole steps
        // between samples: 2 bytes in a 10-bit plane, 4 in RGBA.
        if (stride <= 0 || stride % description.comp[0].step != 0)
            return {};
        const bool chroma = index > 0;
        // Subsampled sizes round up, so a 1919 x 1079 picture in 4:2:0 has chroma planes of 960 x
        // 540.
        result.planes[index] = {pixels->data[index], stride,
                                AV_CEIL_RSHIFT(pixels->width, chroma ? description.log2_chroma_w : 0),
                                AV_CEIL_RSHIFT(pixels->height, chroma ? description.log2_chroma_h : 0)};
    }
    result.width = pixels->width;
    result.height = pixels->height;
    result.bitsPerSample = description.comp[0].depth;
    result.matrix = av::MatrixOf(*pixels);
    result.fullRange = av::IsFullRange(*pixels);
    result.rotation = clockwiseTurn;
    result.serial = serial;
    result.owner = pixels;
    return result;
}

// The size is that of the upright image, and the frame must have pixels.
bool RgbaConverter::Convert(const DecodedFrame& frame, QSize size, U7Image& image)
{
    image.Initialize(size.width(), size.height());
    if (image.IsEmpty())
        return false;
    if (frame.clockwiseTurn == 0)
        return m_scaler.ToRgba(*frame.pixels, size.width(), size.height(), image.Data());

    // The scaler works before the turn: an upright 1080 x 1920 at 90 degrees is first made as 1920
    // x 1080.
    if (frame.clockwiseTurn != 180)
        size.transpose();
    // One 32-bit element holds the four bytes of a pixel, and Turn expects rows without padding.
    m_unturned.resize(static_cast<std::size_t>(size.width()) * size.height());
    if (!m_scaler.ToRgba(*frame.pixels, size.width(), size.height(),
                         reinterpret_cast<std::uint8_t*>(m_unturned.data())))
        return false;
    Turn(m_unturned, size, frame.clockwiseTurn, reinterpret_cast<std::uint32_t*>(image.Data()));
    return true;
}
