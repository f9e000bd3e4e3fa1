#include "foundation/ffmpeg/Scaler.h"

#include <algorithm>
#include <cmath>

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

bool RgbaToYuv420(const AVFrame& rgba, AVFrame& yuv)
{
    if (rgba.format != AV_PIX_FMT_RGBA || yuv.format != AV_PIX_FMT_YUV420P || IsFullRange(yuv) ||
        rgba.width != yuv.width || rgba.height != yuv.height || yuv.width % 2 != 0 || yuv.height % 2 != 0 ||
        !rgba.data[0] || !yuv.data[0] || !yuv.data[1] || !yuv.data[2])
        return false;

    // The drawing side: R = Y' + crv V, G = Y' - cgu U - cgv V, B = Y' + cbu U. Solved for Y', U and V.
    const YuvCoefficients to = CoefficientsOf(MatrixOf(yuv));
    const double toGreen = 1 + to.cgu / to.cbu + to.cgv / to.crv;
    const double kr = to.cgv / to.crv / toGreen, kg = 1 / toGreen, kb = to.cgu / to.cbu / toGreen;
    const auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * kFixedOne)); };
    const double lumaScale = 219.0 / 255.0;
    const std::int32_t yr = fixed(kr * lumaScale), yg = fixed(kg * lumaScale), yb = fixed(kb * lumaScale);
    const std::int32_t ur = fixed(-kr / to.cbu), ug = fixed(-kg / to.cbu), ub = fixed((1 - kb) / to.cbu);
    const std::int32_t vr = fixed((1 - kr) / to.crv), vg = fixed(-kg / to.crv), vb = fixed(-kb / to.crv);
    constexpr std::int32_t kLumaBase = (16 << 16) + (1 << 15);
    // Chroma is taken from sums of four pixels: two bits more to shift away.
    constexpr std::int32_t kChromaBase = (128 << 18) + (1 << 17);
    const auto sample = [](std::int32_t value, int shift) {
        return static_cast<std::uint8_t>(std::clamp(value >> shift, 0, 255));
    };

    for (int row = 0; row < yuv.height; row += 2) {
        const std::uint8_t* top = rgba.data[0] + std::ptrdiff_t{rgba.linesize[0]} * row;
        const std::uint8_t* bottom = top + rgba.linesize[0];
        std::uint8_t* lumaTop = yuv.data[0] + std::ptrdiff_t{yuv.linesize[0]} * row;
        std::uint8_t* lumaBottom = lumaTop + yuv.linesize[0];
        std::uint8_t* u = yuv.data[1] + std::ptrdiff_t{yuv.linesize[1]} * (row / 2);
        std::uint8_t* v = yuv.data[2] + std::ptrdiff_t{yuv.linesize[2]} * (row / 2);
        for (int column = 0; column < yuv.width; column += 2) {
            const std::uint8_t* pixels[4] = {top + 4 * column, top + 4 * column + 4, bottom + 4 * column,
                                             bottom + 4 * column + 4};
            std::uint8_t* luma[4] = {lumaTop + column, lumaTop + column + 1, lumaBottom + column,
                                     lumaBottom + column + 1};
            std::int32_t r = 0, g = 0, b = 0;
            for (int corner = 0; corner < 4; ++corner) {
                const std::int32_t pr = pixels[corner][0], pg = pixels[corner][1], pb = pixels[corner][2];
                *luma[corner] = sample(kLumaBase + yr * pr + yg * pg + yb * pb, 16);
                r += pr;
                g += pg;
                b += pb;
            }
            u[column / 2] = sample(kChromaBase + ur * r + ug * g + ub * b, 18);
            v[column / 2] = sample(kChromaBase + vr * r + vg * g + vb * b, 18);
        }
    }
    return true;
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
