#include "foundation/ffmpeg/Scaler.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

const int* SwsCoefficients(ColorMatrix matrix)
{
    switch (matrix) {
    case ColorMatrix::Bt709: return sws_getCoefficients(SWS_CS_ITU709);
    case ColorMatrix::Fcc: return sws_getCoefficients(SWS_CS_FCC);
    case ColorMatrix::Smpte240m: return sws_getCoefficients(SWS_CS_SMPTE240M);
    case ColorMatrix::Bt2020: return sws_getCoefficients(SWS_CS_BT2020);
    case ColorMatrix::Bt601: break;
    }
    return sws_getCoefficients(SWS_CS_ITU601);
}

} // namespace

YuvCoefficients CoefficientsOf(ColorMatrix matrix)
{
    const auto value = [table = SwsCoefficients(matrix)](int index) {
        return static_cast<float>(table[index]) / 65536;
    };
    return {value(0), value(1), value(2), value(3)};
}

namespace u7video::av {
namespace {

constexpr int kFirstHdHeight = 720;
constexpr int kFixedOne = 1 << 16;
// swscale's vector code works on whole groups of pixels: rows of any other length need room behind them.
constexpr int kPixelGroup = 32;
constexpr std::uintptr_t kVectorAlignment = 16;

bool IsRgb(const AVFrame& frame)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    return format && (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

SwsPtr MakeContext(const AVFrame& source, ColorMatrix sourceMatrix, const AVFrame& target, ColorMatrix targetMatrix,
                   int flags)
{
    SwsPtr context(sws_alloc_context());
    if (!context)
        return nullptr;
    // The ranges must be known before initialisation, or a plain copy is chosen between equal formats.
    const std::pair<const char*, int> options[] = {
        {"srcw", source.width},
        {"srch", source.height},
        {"src_format", WithoutRange(static_cast<AVPixelFormat>(source.format))},
        {"src_range", IsFullRange(source)},
        {"dstw", target.width},
        {"dsth", target.height},
        {"dst_format", WithoutRange(static_cast<AVPixelFormat>(target.format))},
        {"dst_range", IsFullRange(target)},
        {"sws_flags", flags},
    };
    for (const auto& [name, value] : options) {
        if (av_opt_set_int(context.get(), name, value, 0) < 0)
            return nullptr;
    }
    if (sws_init_context(context.get(), nullptr, nullptr) < 0)
        return nullptr;
    sws_setColorspaceDetails(context.get(), SwsCoefficients(sourceMatrix), IsFullRange(source),
                             SwsCoefficients(targetMatrix), IsFullRange(target), 0, kFixedOne, kFixedOne);
    return context;
}

} // namespace

AVPixelFormat WithoutRange(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    default: return format;
    }
}

ColorMatrix MatrixOf(const AVFrame& frame)
{
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709: return ColorMatrix::Bt709;
    case AVCOL_SPC_FCC: return ColorMatrix::Fcc;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return ColorMatrix::Bt601;
    case AVCOL_SPC_SMPTE240M: return ColorMatrix::Smpte240m;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return ColorMatrix::Bt2020;
    default: return frame.height < kFirstHdHeight ? ColorMatrix::Bt601 : ColorMatrix::Bt709;
    }
}

bool IsFullRange(const AVFrame& frame)
{
    const auto format = static_cast<AVPixelFormat>(frame.format);
    return !IsRgb(frame) && (frame.color_range == AVCOL_RANGE_JPEG || WithoutRange(format) != format);
}

bool Scaler::Convert(const AVFrame& source, AVFrame& target)
{
    if (!source.data[0] || !target.data[0])
        return false;
    const ColorMatrix sourceMatrix = MatrixOf(IsRgb(source) ? target : source);
    const bool keepsMatrix = IsRgb(target) || target.colorspace == AVCOL_SPC_UNSPECIFIED;
    const ColorMatrix targetMatrix = keepsMatrix ? sourceMatrix : MatrixOf(target);

    const Key key{source.width, source.height, source.format, static_cast<int>(sourceMatrix), IsFullRange(source),
                  target.width, target.height, target.format, static_cast<int>(targetMatrix), IsFullRange(target)};
    if (!m_context || key != m_key) {
        m_context = MakeContext(source, sourceMatrix, target, targetMatrix, m_flags);
        m_key = key;
    }
    return m_context &&
           sws_scale(m_context.get(), source.data, source.linesize, 0, source.height, target.data, target.linesize) > 0;
}

bool Scaler::ToRgba(const AVFrame& source, int width, int height, std::uint8_t* pixels)
{
    const int rowBytes = width * 4;
    if (width % kPixelGroup == 0 && reinterpret_cast<std::uintptr_t>(pixels) % kVectorAlignment == 0) {
        const FramePtr view = MakeFrame();
        view->format = AV_PIX_FMT_RGBA;
        view->width = width;
        view->height = height;
        view->data[0] = pixels;
        view->linesize[0] = rowBytes;
        return Convert(source, *view);
    }
    if (!m_padded || m_padded->width != width || m_padded->height != height)
        m_padded = MakeVideoFrame(AV_PIX_FMT_RGBA, width, height);
    if (!m_padded || !Convert(source, *m_padded))
        return false;
    av_image_copy_plane(pixels, rowBytes, m_padded->data[0], m_padded->linesize[0], rowBytes, height);
    return true;
}

} // namespace u7video::av
