#include "foundation/ffmpeg/PlanarYuv.h"

#include "foundation/ffmpeg/Scaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace u7video::av {
namespace {

/// The byte positions of red, green, blue and alpha (-1 for none) in a pixel of the 8-bit RGB targets.
struct RgbLayout {
    AVPixelFormat format;
    int bytes;
    std::array<int, 4> at;
};

constexpr RgbLayout kRgbLayouts[] = {
    {AV_PIX_FMT_RGBA, 4, {0, 1, 2, 3}},
    {AV_PIX_FMT_BGRA, 4, {2, 1, 0, 3}},
    {AV_PIX_FMT_RGB24, 3, {0, 1, 2, -1}},
    {AV_PIX_FMT_BGR24, 3, {2, 1, 0, -1}},
};

const RgbLayout* RgbLayoutOf(int format)
{
    const auto* found = std::ranges::find(kRgbLayouts, static_cast<AVPixelFormat>(format), &RgbLayout::format);
    return found == std::end(kRgbLayouts) ? nullptr : found;
}

bool IsPlanarYuv(const AVFrame& frame)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format || !(format->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_PAL)) ||
        format->nb_components < 3 || format->log2_chroma_w > 1 || format->log2_chroma_h > 1)
        return false;
    const int depth = format->comp[0].depth;
    for (int component = 0; component < 3; ++component) {
        const AVComponentDescriptor& c = format->comp[component];
        if (c.plane != component || c.depth != depth || c.shift != 0 || c.offset != 0 || c.step != (depth > 8 ? 2 : 1))
            return false;
    }
    return depth >= 8 && depth <= 16 && frame.data[0] && frame.data[1] && frame.data[2];
}

/// Linear filtering of chroma at each pixel's centre along one axis: the first sample, the next and its weight.
struct Taps {
    std::vector<int> first;
    std::vector<int> second;
    std::vector<float> weight;

    Taps(int pixels, int shift, int samples)
    {
        for (int pixel = 0; pixel < pixels; ++pixel) {
            const double at = (pixel + 0.5) / (1 << shift) - 0.5;
            const double whole = std::floor(at);
            const int lower = static_cast<int>(whole);
            first.push_back(std::clamp(lower, 0, samples - 1));
            second.push_back(std::clamp(lower + 1, 0, samples - 1));
            weight.push_back(static_cast<float>(at - whole));
        }
    }
};

/// One source's planes, drawn a row at a time.
class Source {
public:
    Source(const AVFrame& frame, ColorMatrix matrix) : m_frame(frame)
    {
        const AVPixFmtDescriptor& format = *av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
        m_shiftX = format.log2_chroma_w;
        m_shiftY = format.log2_chroma_h;
        m_depth = format.comp[0].depth;
        m_chromaWidth = AV_CEIL_RSHIFT(frame.width, m_shiftX);
        m_chromaHeight = AV_CEIL_RSHIFT(frame.height, m_shiftY);
        m_factors = CoefficientsOf(matrix);
        m_levels = LevelsOf(m_depth, IsFullRange(frame));
        m_scale = 1.0F / static_cast<float>((1 << m_depth) - 1);
    }

    const YuvLevels& Levels() const { return m_levels; }
    float Scale() const { return m_scale; }
    int ChromaShiftX() const { return m_shiftX; }
    int ChromaShiftY() const { return m_shiftY; }
    int ChromaWidth() const { return m_chromaWidth; }
    int ChromaHeight() const { return m_chromaHeight; }

    /// The clipped colours of one row, in 0..1, into `rgb`.
    void Row(int row, const Taps& across, const Taps& down, std::array<std::vector<float>, 3>& rgb) const
    {
        const auto index = static_cast<std::size_t>(row);
        const float w = down.weight[index];
        const int upper = down.first[index];
        const int lower = down.second[index];
        for (int x = 0; x < m_frame.width; ++x) {
            const auto column = static_cast<std::size_t>(x);
            const int left = across.first[column];
            const int right = across.second[column];
            const float h = across.weight[column];
            const auto filtered = [&](int plane) {
                const float topLeft = Code(plane, upper, left);
                const float bottomLeft = Code(plane, lower, left);
                const float top = topLeft + h * (Code(plane, upper, right) - topLeft);
                const float bottom = bottomLeft + h * (Code(plane, lower, right) - bottomLeft);
                return (top + w * (bottom - top)) * m_scale;
            };
            const float y = (Code(0, row, x) * m_scale - m_levels.black) * m_levels.lumaGain;
            const float u = (filtered(1) - m_levels.neutral) * m_levels.chromaGain;
            const float v = (filtered(2) - m_levels.neutral) * m_levels.chromaGain;
            rgb[0][column] = std::clamp(y + m_factors.crv * v, 0.0F, 1.0F);
            rgb[1][column] = std::clamp(y - m_factors.cgu * u - m_factors.cgv * v, 0.0F, 1.0F);
            rgb[2][column] = std::clamp(y + m_factors.cbu * u, 0.0F, 1.0F);
        }
    }

    float Code(int plane, int row, int column) const
    {
        const std::uint8_t* line = m_frame.data[plane] + std::ptrdiff_t{m_frame.linesize[plane]} * row;
        if (m_depth == 8)
            return line[column];
        std::uint16_t value = 0;
        std::memcpy(&value, line + std::ptrdiff_t{2} * column, sizeof value);
        return value;
    }

private:
    const AVFrame& m_frame;
    int m_shiftX = 1;
    int m_shiftY = 1;
    int m_depth = 8;
    int m_chromaWidth = 0;
    int m_chromaHeight = 0;
    YuvCoefficients m_factors{};
    YuvLevels m_levels{};
    float m_scale = 1;
};

std::uint8_t Rounded(float value)
{
    return static_cast<std::uint8_t>(std::clamp(std::floor(value + 0.5F), 0.0F, 255.0F));
}

using RowColours = std::array<std::vector<float>, 3>;

RowColours RowOf(int width)
{
    RowColours row;
    for (auto& channel : row)
        channel.resize(static_cast<std::size_t>(width));
    return row;
}

void ToRgb(const Source& source, const Taps& across, const Taps& down, const RgbLayout& layout, AVFrame& target)
{
    RowColours rgb = RowOf(target.width);
    for (int row = 0; row < target.height; ++row) {
        source.Row(row, across, down, rgb);
        std::uint8_t* out = target.data[0] + std::ptrdiff_t{target.linesize[0]} * row;
        for (std::size_t x = 0; x < rgb[0].size(); ++x, out += layout.bytes) {
            for (std::size_t channel = 0; channel < 3; ++channel)
                out[layout.at[channel]] = Rounded(255 * rgb[channel][x]);
            if (layout.at[3] >= 0)
                out[layout.at[3]] = 255;
        }
    }
}

/// 8-bit YUV samples of colours in 0..1, in a matrix and range: the exact inverse of the drawing.
class Encoder {
public:
    Encoder(ColorMatrix matrix, bool fullRange)
    {
        const YuvCoefficients to = CoefficientsOf(matrix);
        const float toGreen = 1 + to.cgu / to.cbu + to.cgv / to.crv;
        m_kr = to.cgv / to.crv / toGreen;
        m_kg = 1 / toGreen;
        m_kb = to.cgu / to.cbu / toGreen;
        const YuvLevels levels = LevelsOf(8, fullRange);
        m_black = levels.black * 255;
        m_lumaSteps = 255 / levels.lumaGain;
        // U and V in 8-bit steps of the difference of two colours in 0..1.
        m_blueSteps = 255 / (to.cbu * levels.chromaGain);
        m_redSteps = 255 / (to.crv * levels.chromaGain);
    }

    float Luma(float r, float g, float b) const { return m_kr * r + m_kg * g + m_kb * b; }
    /// Of Y' in 0..1, and of chroma already taken over its span.
    std::uint8_t LumaOf(float luma) const { return Rounded(m_black + m_lumaSteps * luma); }
    std::uint8_t ChromaOf(float chroma) const { return Rounded(128 + 255 * chroma); }
    std::uint8_t LumaSample(float r, float g, float b) const { return Rounded(m_black + m_lumaSteps * Luma(r, g, b)); }
    std::uint8_t U(float r, float g, float b) const { return Rounded(128 + m_blueSteps * (b - Luma(r, g, b))); }
    std::uint8_t V(float r, float g, float b) const { return Rounded(128 + m_redSteps * (r - Luma(r, g, b))); }

private:
    float m_kr = 0;
    float m_kg = 0;
    float m_kb = 0;
    float m_black = 0;
    float m_lumaSteps = 1;
    float m_blueSteps = 0;
    float m_redSteps = 0;
};

void ToYuv420(const Source& source, const Taps& across, const Taps& down, const Encoder& encoder, AVFrame& target)
{
    std::array<RowColours, 2> rows{RowOf(target.width), RowOf(target.width)};
    for (int row = 0; row < target.height; row += 2) {
        const int pair = std::min(2, target.height - row);
        for (int half = 0; half < pair; ++half) {
            RowColours& rgb = rows[static_cast<std::size_t>(half)];
            source.Row(row + half, across, down, rgb);
            std::uint8_t* luma = target.data[0] + std::ptrdiff_t{target.linesize[0]} * (row + half);
            for (std::size_t x = 0; x < rgb[0].size(); ++x)
                luma[x] = encoder.LumaSample(rgb[0][x], rgb[1][x], rgb[2][x]);
        }
        std::uint8_t* u = target.data[1] + std::ptrdiff_t{target.linesize[1]} * (row / 2);
        std::uint8_t* v = target.data[2] + std::ptrdiff_t{target.linesize[2]} * (row / 2);
        for (int x = 0; x < target.width; x += 2) {
            std::array<float, 3> mean{};
            int count = 0;
            for (int half = 0; half < pair; ++half) {
                for (int column = x; column < std::min(x + 2, target.width); ++column) {
                    for (std::size_t channel = 0; channel < 3; ++channel)
                        mean[channel] +=
                            rows[static_cast<std::size_t>(half)][channel][static_cast<std::size_t>(column)];
                    ++count;
                }
            }
            for (float& channel : mean)
                channel /= static_cast<float>(count);
            u[x / 2] = encoder.U(mean[0], mean[1], mean[2]);
            v[x / 2] = encoder.V(mean[0], mean[1], mean[2]);
        }
    }
}

/// Between two codings of one matrix, 4:2:0 to 4:2:0, each sample is only brought to the other depth and range.
void Requantise(const Source& source, const Encoder& encoder, AVFrame& target)
{
    const YuvLevels& levels = source.Levels();
    for (int row = 0; row < target.height; ++row) {
        std::uint8_t* luma = target.data[0] + std::ptrdiff_t{target.linesize[0]} * row;
        for (int x = 0; x < target.width; ++x)
            luma[x] = encoder.LumaOf((source.Code(0, row, x) * source.Scale() - levels.black) * levels.lumaGain);
    }
    const YuvLevels eight = LevelsOf(8, IsFullRange(target));
    for (int plane = 1; plane < 3; ++plane) {
        for (int row = 0; row < source.ChromaHeight(); ++row) {
            std::uint8_t* out = target.data[plane] + std::ptrdiff_t{target.linesize[plane]} * row;
            for (int x = 0; x < source.ChromaWidth(); ++x) {
                const float chroma = (source.Code(plane, row, x) * source.Scale() - levels.neutral) * levels.chromaGain;
                out[x] = encoder.ChromaOf(chroma / eight.chromaGain);
            }
        }
    }
}

bool IsYuv420Target(const AVFrame& frame)
{
    return (frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P) && frame.data[0] &&
           frame.data[1] && frame.data[2];
}

} // namespace

bool IsPlanarYuvPair(const AVFrame& source, const AVFrame& target)
{
    return source.width == target.width && source.height == target.height && source.width > 0 && source.height > 0 &&
           IsPlanarYuv(source) && ((RgbLayoutOf(target.format) && target.data[0]) || IsYuv420Target(target));
}

bool ConvertPlanarYuv(const AVFrame& source, ColorMatrix sourceMatrix, AVFrame& target, ColorMatrix targetMatrix)
{
    if (!IsPlanarYuvPair(source, target))
        return false;
    const Source planes(source, sourceMatrix);
    const Taps across(source.width, planes.ChromaShiftX(), planes.ChromaWidth());
    const Taps down(source.height, planes.ChromaShiftY(), planes.ChromaHeight());
    if (const RgbLayout* layout = RgbLayoutOf(target.format)) {
        ToRgb(planes, across, down, *layout, target);
        return true;
    }
    const Encoder encoder(targetMatrix, IsFullRange(target));
    if (sourceMatrix == targetMatrix && planes.ChromaShiftX() == 1 && planes.ChromaShiftY() == 1)
        Requantise(planes, encoder, target);
    else
        ToYuv420(planes, across, down, encoder, target);
    return true;
}

} // namespace u7video::av
