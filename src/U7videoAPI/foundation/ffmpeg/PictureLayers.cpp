#include "foundation/ffmpeg/PictureLayers.h"

#include "foundation/RowSlices.h"
#include "foundation/ffmpeg/Scaler.h"

#include <algorithm>
#include <array>
#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace u7video::av {
namespace {

/// Filtering weights have 8 fractional bits, as a GPU's texture units give them.
constexpr int kWeightBits = 8;
constexpr int kWeightOne = 1 << kWeightBits;

/// The samples of one axis that go into one value, with their weights. Two filtered positions take at most four.
struct Taps {
    std::array<int, 4> index{};
    std::array<int, 4> weight{};
    int count = 0;
    /// Of the frame's pixels that the value stands for, those that the picture covers.
    int pixels = 0;

    void Add(int at, int amount)
    {
        if (amount == 0)
            return;
        for (int tap = 0; tap < count; ++tap) {
            if (index[static_cast<std::size_t>(tap)] == at) {
                weight[static_cast<std::size_t>(tap)] += amount;
                return;
            }
        }
        index[static_cast<std::size_t>(count)] = at;
        weight[static_cast<std::size_t>(count)] = amount;
        ++count;
    }

    /// Linear filtering at `position`, in samples whose centres lie at their index plus a half, clamped to the edges
    /// of `size` samples.
    void AddFiltered(double position, int size)
    {
        const double texel = position - 0.5;
        const double whole = std::floor(texel);
        const auto second = static_cast<int>(std::lround((texel - whole) * kWeightOne));
        const auto first = static_cast<int>(std::clamp(whole, -1.0, static_cast<double>(size)));
        Add(std::clamp(first, 0, size - 1), kWeightOne - second);
        Add(std::clamp(first + 1, 0, size - 1), second);
        ++pixels;
    }
};

/// Where one axis of the frame meets the picture.
struct Axis {
    /// The frame's pixels whose centres lie within the picture, from `first` up to `last`, each with its luma taps.
    int first = 0;
    int last = 0;
    std::vector<Taps> luma;
    /// The frame's chroma samples of which any pixel is covered, each with the sum of the chroma taps of those pixels.
    int chromaFirst = 0;
    int chromaLast = 0;
    std::vector<Taps> chroma;
};

Axis AxisOf(double from, double to, int frameSize, int lumaSize, int chromaSize)
{
    Axis axis;
    // A pixel is drawn when its centre lies within the rectangle; one on the far edge is not.
    const auto firstCentre = [&](double edge) {
        return static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, static_cast<double>(frameSize)));
    };
    axis.first = firstCentre(from);
    axis.last = std::max(axis.first, firstCentre(to));
    const double span = to - from;
    const auto at = [&](int pixel, int samples) { return (pixel + 0.5 - from) / span * samples; };
    axis.luma.resize(static_cast<std::size_t>(axis.last - axis.first));
    for (int pixel = axis.first; pixel < axis.last; ++pixel)
        axis.luma[static_cast<std::size_t>(pixel - axis.first)].AddFiltered(at(pixel, lumaSize), lumaSize);

    axis.chromaFirst = axis.first / 2;
    axis.chromaLast = (axis.last + 1) / 2;
    axis.chroma.resize(static_cast<std::size_t>(axis.chromaLast - axis.chromaFirst));
    for (int pixel = axis.first; pixel < axis.last; ++pixel)
        axis.chroma[static_cast<std::size_t>(pixel / 2 - axis.chromaFirst)].AddFiltered(at(pixel, chromaSize),
                                                                                        chromaSize);
    return axis;
}

struct Layer {
    const AVFrame* picture;
    Axis x;
    Axis y;
};

bool IsPlain420(const AVFrame& frame)
{
    return frame.format == AV_PIX_FMT_YUV420P && !IsFullRange(frame) && frame.width > 0 && frame.height > 0 &&
           frame.data[0] && frame.data[1] && frame.data[2];
}

const Taps& TapsAt(const std::vector<Taps>& taps, int index, int first)
{
    return taps[static_cast<std::size_t>(index - first)];
}

/// The value of `taps` across and `rows` down from the planes' rows, in 16 fractional bits of the weights' total.
int Filtered(const std::uint8_t* plane, int stride, const Taps& rows, const Taps& across)
{
    int sum = 0;
    for (int row = 0; row < rows.count; ++row) {
        const std::uint8_t* line = plane + std::ptrdiff_t{stride} * rows.index[static_cast<std::size_t>(row)];
        int inRow = 0;
        for (int tap = 0; tap < across.count; ++tap)
            inRow += across.weight[static_cast<std::size_t>(tap)] * line[across.index[static_cast<std::size_t>(tap)]];
        sum += rows.weight[static_cast<std::size_t>(row)] * inRow;
    }
    return sum;
}

void LayLuma(const Layer& layer, AVFrame& yuv, int begin, int end)
{
    const AVFrame& picture = *layer.picture;
    for (int row = std::max(begin, layer.y.first); row < std::min(end, layer.y.last); ++row) {
        const Taps& down = TapsAt(layer.y.luma, row, layer.y.first);
        std::uint8_t* out = yuv.data[0] + std::ptrdiff_t{yuv.linesize[0]} * row;
        for (int column = layer.x.first; column < layer.x.last; ++column) {
            const int sum =
                Filtered(picture.data[0], picture.linesize[0], down, TapsAt(layer.x.luma, column, layer.x.first));
            out[column] = static_cast<std::uint8_t>((sum + (1 << (2 * kWeightBits - 1))) >> (2 * kWeightBits));
        }
    }
}

/// The chroma rows from `begin` up to `end`. A sample that the picture covers in part keeps the rest of the one below.
void LayChroma(const Layer& layer, AVFrame& yuv, int begin, int end)
{
    const AVFrame& picture = *layer.picture;
    constexpr int kBlockPixels = 4;
    constexpr int kShift = 2 * kWeightBits + 2;
    for (int row = std::max(begin, layer.y.chromaFirst); row < std::min(end, layer.y.chromaLast); ++row) {
        const Taps& down = TapsAt(layer.y.chroma, row, layer.y.chromaFirst);
        for (int plane = 1; plane < 3; ++plane) {
            std::uint8_t* out = yuv.data[plane] + std::ptrdiff_t{yuv.linesize[plane]} * row;
            for (int column = layer.x.chromaFirst; column < layer.x.chromaLast; ++column) {
                const Taps& across = TapsAt(layer.x.chroma, column, layer.x.chromaFirst);
                const int bare = (kBlockPixels - across.pixels * down.pixels) << (2 * kWeightBits);
                const int sum = Filtered(picture.data[plane], picture.linesize[plane], down, across) +
                                bare * out[column] + (1 << (kShift - 1));
                out[column] = static_cast<std::uint8_t>(std::min(sum >> kShift, 255));
            }
        }
    }
}

void CopyRows(const AVFrame& from, AVFrame& to, int begin, int end)
{
    for (int plane = 0; plane < 3; ++plane) {
        const int first = plane == 0 ? begin : begin / 2;
        const int rows = plane == 0 ? end - begin : (end - begin) / 2;
        const int width = plane == 0 ? to.width : to.width / 2;
        av_image_copy_plane(to.data[plane] + std::ptrdiff_t{to.linesize[plane]} * first, to.linesize[plane],
                            from.data[plane] + std::ptrdiff_t{from.linesize[plane]} * first, from.linesize[plane],
                            width, rows);
    }
}

} // namespace

bool LayPictures(const AVFrame& base, const std::vector<PlacedPicture>& pictures, AVFrame& yuv, RowSlices* slices)
{
    if (!IsPlain420(base) || !IsPlain420(yuv) || base.width != yuv.width || base.height != yuv.height ||
        yuv.width % 2 != 0 || yuv.height % 2 != 0 || MatrixOf(base) != MatrixOf(yuv))
        return false;
    std::vector<Layer> layers;
    layers.reserve(pictures.size());
    for (const PlacedPicture& placed : pictures) {
        if (!placed.picture || !IsPlain420(*placed.picture) || MatrixOf(*placed.picture) != MatrixOf(yuv) ||
            !std::isfinite(placed.left + placed.right + placed.top + placed.bottom))
            return false;
        if (placed.right <= placed.left || placed.bottom <= placed.top)
            continue;
        const AVFrame& picture = *placed.picture;
        layers.push_back({&picture,
                          AxisOf(placed.left, placed.right, yuv.width, picture.width, (picture.width + 1) / 2),
                          AxisOf(placed.top, placed.bottom, yuv.height, picture.height, (picture.height + 1) / 2)});
    }
    const auto lay = [&](int begin, int end) {
        if (&base != &yuv)
            CopyRows(base, yuv, begin, end);
        for (const Layer& layer : layers) {
            LayLuma(layer, yuv, begin, end);
            LayChroma(layer, yuv, begin / 2, end / 2);
        }
    };
    if (slices)
        slices->Run(yuv.height, 2, lay);
    else
        lay(0, yuv.height);
    return true;
}

} // namespace u7video::av
