/*
 * Turns a Qt video frame into an RGBA image. Three small tables translate Qt's pixel layout,
 * matrix and range into FFmpeg's terms; a layout without an entry goes to Qt's own conversion. For
 * the others the frame is mapped, an FFmpeg frame is pointed at the mapped planes without copying
 * them, and a scaler writes the image. The mapping must therefore last until the scaler is done.
 */
#include "media/VideoFramePicture.h"

#include "foundation/ffmpeg/Scaler.h"

#include <QVideoFrame>

#include <optional>
#include <utility>

namespace av = u7video::av;

namespace {

struct Layout {
    AVPixelFormat format;
    /// YV12 keeps V before U.
    bool swapsChroma = false;
};

// A format may be added here only if its planes come in FFmpeg's order, or differ from it just by
// the swapped chroma planes that the flag describes. No value sends the frame to Qt.
std::optional<Layout> LayoutOf(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P: return Layout{AV_PIX_FMT_YUV420P};
    case QVideoFrameFormat::Format_YV12: return Layout{AV_PIX_FMT_YUV420P, true};
    case QVideoFrameFormat::Format_YUV422P: return Layout{AV_PIX_FMT_YUV422P};
    case QVideoFrameFormat::Format_YUV420P10: return Layout{AV_PIX_FMT_YUV420P10LE};
    case QVideoFrameFormat::Format_NV12: return Layout{AV_PIX_FMT_NV12};
    case QVideoFrameFormat::Format_NV21: return Layout{AV_PIX_FMT_NV21};
    case QVideoFrameFormat::Format_P010: return Layout{AV_PIX_FMT_P010LE};
    case QVideoFrameFormat::Format_P016: return Layout{AV_PIX_FMT_P016LE};
    case QVideoFrameFormat::Format_UYVY: return Layout{AV_PIX_FMT_UYVY422};
    case QVideoFrameFormat::Format_YUYV: return Layout{AV_PIX_FMT_YUYV422};
    default: return std::nullopt;
    }
}

AVColorSpace MatrixOf(QVideoFrameFormat::ColorSpace space)
{
    switch (space) {
    case QVideoFrameFormat::ColorSpace_BT601: return AVCOL_SPC_SMPTE170M;
    case QVideoFrameFormat::ColorSpace_BT709: return AVCOL_SPC_BT709;
    case QVideoFrameFormat::ColorSpace_BT2020: return AVCOL_SPC_BT2020_NCL;
    // Any other tag counts as untagged, which leaves the choice of matrix to the scaler.
    default: return AVCOL_SPC_UNSPECIFIED;
    }
}

AVColorRange RangeOf(QVideoFrameFormat::ColorRange range)
{
    switch (range) {
    // FFmpeg's JPEG range is the full one, 0 to 255 in 8 bits; its MPEG range is the limited one,
    // with luma from 16 to 235.
    case QVideoFrameFormat::ColorRange_Full: return AVCOL_RANGE_JPEG;
    case QVideoFrameFormat::ColorRange_Video: return AVCOL_RANGE_MPEG;
    default: return AVCOL_RANGE_UNSPECIFIED;
    }
}

} // namespace

QImage PictureOf(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return {};
    const std::optional<Layout> layout = LayoutOf(frame.pixelFormat());
    // Qt's own conversion of YUV gets the matrix wrong for some tags (BT.709 among them), so it is kept for the
    // formats that need no matrix.
    if (!layout)
        return frame.toImage();

    // Mapping changes the frame object, and the parameter is const, so a copy is mapped; it shares
    // the pixels.
    QVideoFrame mapped(frame);
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    const av::FramePtr source = av::MakeFrame();
    source->format = layout->format;
    source->width = mapped.width();
    source->height = mapped.height();
    // The number of planes follows the layout: three for YUV420P, two for NV12, one for UYVY. The
    // source only borrows these pointers and owns no pixels, so freeing it leaves them alone.
    for (int plane = 0; plane < mapped.planeCount() && plane < AV_NUM_DATA_POINTERS; ++plane) {
        source->data[plane] = mapped.bits(plane);
        source->linesize[plane] = mapped.bytesPerLine(plane);
    }
    if (layout->swapsChroma) {
        // Pointers and strides are swapped together, as each stride belongs to its plane.
        std::swap(source->data[1], source->data[2]);
        std::swap(source->linesize[1], source->linesize[2]);
    }
    const QVideoFrameFormat format = mapped.surfaceFormat();
    source->colorspace = MatrixOf(format.colorSpace());
    source->color_range = RangeOf(format.colorRange());

    // Four bytes a pixel leave no padding at the end of a row, so the scaler can be given the bare
    // pointer: a width of 1918 makes rows of exactly 7672 bytes.
    QImage picture(source->width, source->height, QImage::Format_RGBA8888);
    // Frames come one after another at one size, so the converter is kept.
    thread_local av::Scaler scaler;
    const bool converted =
        !picture.isNull() && scaler.ToRgba(*source, picture.width(), picture.height(), picture.bits());
    mapped.unmap();
    return converted ? picture : QImage();
}
