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

using RowColours = std::array<std::vector<float>, 3>;

/// One source's planes, drawn a row at a time. Each code's level is looked up in a table of the source's depth and
/// range, and each row of chroma is filtered across once for the rows of pixels that lie against it, so that a picture
/// of 1080 lines is converted in a few milliseconds.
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
        const int peak = (1 << m_depth) - 1;
        const float scale = 1.0F / static_cast<float>(peak);
        m_luma.resize(static_cast<std::size_t>(peak) + 1);
        m_chroma.resize(m_luma.size());
        for (int code = 0; code <= peak; ++code) {
            const float sample = static_cast<float>(code) * scale;
            m_luma[static_cast<std::size_t>(code)] = (sample - m_levels.black) * m_levels.lumaGain;
            m_chroma[static_cast<std::size_t>(code)] = (sample - m_levels.neutral) * m_levels.chromaGain;
        }
        m_lumaRow.resize(static_cast<std::size_t>(frame.width));
        m_chromaCodes.resize(static_cast<std::size_t>(m_chromaWidth));
    }

    int Depth() const { return m_depth; }
    int ChromaShiftX() const { return m_shiftX; }
    int ChromaShiftY() const { return m_shiftY; }
    int ChromaWidth() const { return m_chromaWidth; }
    int ChromaHeight() const { return m_chromaHeight; }
    /// Y' of each code, and U or V of each code before the matrix's factors.
    const std::vector<float>& LumaLevels() const { return m_luma; }
    const std::vector<float>& ChromaLevels() const { return m_chroma; }

    /// The clipped colours of one row, in 0..1, into `rgb`.
    void Row(int row, const Taps& across, const Taps& down, RowColours& rgb)
    {
        const auto index = static_cast<std::size_t>(row);
        const float w = down.weight[index];
        const FilteredChroma& upper = Across(down.first[index], across);
        const FilteredChroma& lower = Across(down.second[index], across);
        Levels(0, row, m_frame.width, m_luma, m_lumaRow.data());
        const float crv = m_factors.crv, cgu = m_factors.cgu, cgv = m_factors.cgv, cbu = m_factors.cbu;
        const float* luma = m_lumaRow.data();
        const float* uTop = upper.u.data();
        const float* uBottom = lower.u.data();
        const float* vTop = upper.v.data();
        const float* vBottom = lower.v.data();
        float* r = rgb[0].data();
        float* g = rgb[1].data();
        float* b = rgb[2].data();
        const auto count = static_cast<std::size_t>(m_frame.width);
        // One plain loop, which the compiler takes several pixels at a time.
        for (std::size_t x = 0; x < count; ++x) {
            const float y = luma[x];
            const float u = uTop[x] + w * (uBottom[x] - uTop[x]);
            const float v = vTop[x] + w * (vBottom[x] - vTop[x]);
            r[x] = std::clamp(y + crv * v, 0.0F, 1.0F);
            g[x] = std::clamp(y - cgu * u - cgv * v, 0.0F, 1.0F);
            b[x] = std::clamp(y + cbu * u, 0.0F, 1.0F);
        }
    }

    /// The codes of `count` samples of a row of a plane, each turned into its entry of `table`. A code beyond the
    /// depth, which only a damaged stream holds, counts as the peak.
    void Levels(int plane, int row, int count, const std::vector<float>& table, float* out) const
    {
        const std::uint8_t* line = m_frame.data[plane] + std::ptrdiff_t{m_frame.linesize[plane]} * row;
        if (m_depth == 8) {
            for (int x = 0; x < count; ++x)
                out[x] = table[line[x]];
            return;
        }
        const std::size_t peak = table.size() - 1;
        for (int x = 0; x < count; ++x) {
            std::uint16_t value = 0;
            std::memcpy(&value, line + std::ptrdiff_t{2} * x, sizeof value);
            out[x] = table[std::min<std::size_t>(value, peak)];
        }
    }

private:
    /// U and V of one row of chroma, filtered across at each pixel's centre.
    struct FilteredChroma {
        int row = -1;
        std::vector<float> u;
        std::vector<float> v;
    };

    /// The two rows a row of pixels reads are neighbours, or one row twice at an edge, so each finds its own slot.
    const FilteredChroma& Across(int chromaRow, const Taps& across)
    {
        FilteredChroma& slot = m_filtered[static_cast<std::size_t>(chromaRow & 1)];
        if (slot.row == chromaRow)
            return slot;
        slot.row = chromaRow;
        const auto pixels = across.first.size();
        for (auto [plane, out] : {std::pair{1, &slot.u}, std::pair{2, &slot.v}}) {
            out->resize(pixels);
            Levels(plane, chromaRow, m_chromaWidth, m_chroma, m_chromaCodes.data());
            for (std::size_t x = 0; x < pixels; ++x) {
                const float left = m_chromaCodes[static_cast<std::size_t>(across.first[x])];
                const float right = m_chromaCodes[static_cast<std::size_t>(across.second[x])];
                (*out)[x] = left + across.weight[x] * (right - left);
            }
        }
        return slot;
    }

    const AVFrame& m_frame;
    int m_shiftX = 1;
    int m_shiftY = 1;
    int m_depth = 8;
    int m_chromaWidth = 0;
    int m_chromaHeight = 0;
    YuvCoefficients m_factors{};
    YuvLevels m_levels{};
    std::vector<float> m_luma;
    std::vector<float> m_chroma;
    std::vector<float> m_lumaRow;
    std::vector<float> m_chromaCodes;
    std::array<FilteredChroma, 2> m_filtered;
};

/// To the nearest step, halves up. Clamped first, so that the cast's truncation is the floor, and no call to floor is
/// made for each sample.
std::uint8_t Rounded(float value)
{
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative here, and the same as floor(value + 0.5)
    return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 255.0F) + 0.5F);
}

RowColours RowOf(int width)
{
    RowColours row;
    for (auto& channel : row)
        channel.resize(static_cast<std::size_t>(width));
    return row;
}

void ToRgb(Source& source, const Taps& across, const Taps& down, const RgbLayout& layout, AVFrame& target)
{
    RowColours rgb = RowOf(target.width);
    std::array<std::vector<std::uint8_t>, 3> steps;
    for (auto& channel : steps)
        channel.resize(rgb[0].size());
    for (int row = 0; row < target.height; ++row) {
        source.Row(row, across, down, rgb);
        // Rounded channel by channel, a loop the compiler takes several pixels at a time, then interleaved.
        for (std::size_t channel = 0; channel < 3; ++channel) {
            for (std::size_t x = 0; x < rgb[0].size(); ++x)
                steps[channel][x] = Rounded(255 * rgb[channel][x]);
        }
        std::uint8_t* out = target.data[0] + std::ptrdiff_t{target.linesize[0]} * row;
        for (std::size_t x = 0; x < rgb[0].size(); ++x, out += layout.bytes) {
            for (std::size_t channel = 0; channel < 3; ++channel)
                out[layout.at[channel]] = steps[channel][x];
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

void ToYuv420(Source& source, const Taps& across, const Taps& down, const Encoder& encoder, AVFrame& target)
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

/// Between two codings of one matrix, 4:2:0 to 4:2:0, each sample is only brought to the other depth and range, code
/// by code through a table.
void Requantise(const Source& source, const Encoder& encoder, AVFrame& target)
{
    const YuvLevels eight = LevelsOf(8, IsFullRange(target));
    const std::vector<float>& lumaLevels = source.LumaLevels();
    const std::vector<float>& chromaLevels = source.ChromaLevels();
    std::vector<float> lumaSamples(lumaLevels.size());
    std::vector<float> chromaSamples(chromaLevels.size());
    for (std::size_t code = 0; code < lumaLevels.size(); ++code) {
        lumaSamples[code] = encoder.LumaOf(lumaLevels[code]);
        chromaSamples[code] = encoder.ChromaOf(chromaLevels[code] / eight.chromaGain);
    }
    std::vector<float> row(static_cast<std::size_t>(target.width));
    const auto put = [&](int plane, int rows, int columns, const std::vector<float>& samples) {
        for (int y = 0; y < rows; ++y) {
            source.Levels(plane, y, columns, samples, row.data());
            std::uint8_t* out = target.data[plane] + std::ptrdiff_t{target.linesize[plane]} * y;
            for (int x = 0; x < columns; ++x)
                out[x] = static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)]);
        }
    };
    put(0, target.height, target.width, lumaSamples);
    put(1, source.ChromaHeight(), source.ChromaWidth(), chromaSamples);
    put(2, source.ChromaHeight(), source.ChromaWidth(), chromaSamples);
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
    Source planes(source, sourceMatrix);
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
