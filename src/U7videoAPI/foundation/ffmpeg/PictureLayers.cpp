#include "foundation/ffmpeg/PictureLayers.h"

#include "foundation/RowSlices.h"
#include "foundation/ffmpeg/Scaler.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/imgutils.h>
}

namespace u7video::av {
namespace {

/// Filtering weights have 8 fractional bits, as a GPU's texture units give them.
constexpr int kWeightBits = 8;
constexpr int kWeightOne = 1 << kWeightBits;
/// Values filtered down the picture keep 7 fractional bits, so that they fit 16 signed bits.
constexpr int kDownBits = 7;
/// The share of a picture that is mixed in has 12 fractional bits: 0.6 is then 0.6001, which moves no sample.
constexpr int kOpacityBits = 12;
constexpr int kOpacityOne = 1 << kOpacityBits;
/// Mixed, a filtered value keeps 7 fractional bits, so that it and its share fit 16 signed bits each.
constexpr int kMixValueBits = 7;

/// Linear filtering at one place of an axis: a sample and the next, and their weights, which add up to one or, for
/// a pixel that the picture does not cover, to nothing. At an edge the whole weight is on the first.
struct Bilinear {
    int first = 0;
    int firstWeight = 0;
    int secondWeight = 0;

    /// At `position`, in samples whose centres lie at their index plus a half, clamped to the edges of `size`.
    static Bilinear At(double position, int size)
    {
        const double texel = position - 0.5;
        const double whole = std::floor(texel);
        const auto second = static_cast<int>(std::lround((texel - whole) * kWeightOne));
        const auto first = static_cast<int>(std::clamp(whole, -1.0, static_cast<double>(size)));
        if (first < 0)
            return {0, kWeightOne, 0};
        if (first >= size - 1)
            return {size - 1, kWeightOne, 0};
        return {first, kWeightOne - second, second};
    }
};

/// Where one axis of the frame meets the picture.
struct Axis {
    /// The frame's pixels whose centres lie within the picture, from `first` up to `last`, each filtered at its centre.
    int first = 0;
    int last = 0;
    std::vector<Bilinear> luma;
    /// The frame's chroma samples of which any pixel is covered: the chroma filtered at the centre of each of the two
    /// pixels, and how many of them are covered.
    int chromaFirst = 0;
    int chromaLast = 0;
    std::vector<std::array<Bilinear, 2>> chroma;
    std::vector<int> chromaPixels;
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
    for (int pixel = axis.first; pixel < axis.last; ++pixel)
        axis.luma.push_back(Bilinear::At(at(pixel, lumaSize), lumaSize));

    axis.chromaFirst = axis.first / 2;
    axis.chromaLast = (axis.last + 1) / 2;
    axis.chroma.resize(static_cast<std::size_t>(axis.chromaLast - axis.chromaFirst));
    axis.chromaPixels.resize(axis.chroma.size());
    for (int pixel = axis.first; pixel < axis.last; ++pixel) {
        const auto block = static_cast<std::size_t>(pixel / 2 - axis.chromaFirst);
        axis.chroma[block][static_cast<std::size_t>(pixel % 2)] = Bilinear::At(at(pixel, chromaSize), chromaSize);
        ++axis.chromaPixels[block];
    }
    // An uncovered pixel reads what a covered one reads, with no weight.
    for (auto& [left, right] : axis.chroma) {
        if (left.firstWeight + left.secondWeight == 0)
            left.first = right.first;
        if (right.firstWeight + right.secondWeight == 0)
            right.first = left.first;
    }
    return axis;
}

/// The filters across one axis, ready for the inner loops: for each of a value's pairs of neighbours, the first
/// sample of the pair and the pair's two weights side by side.
template <std::size_t kPairs>
struct Across {
    std::size_t count = 0;
    std::array<std::vector<int>, kPairs> first;
    std::array<std::vector<std::int16_t>, kPairs> weights;
    /// The samples that the pairs reach, from `reachFirst` up to `reachLast`.
    int reachFirst = INT_MAX;
    int reachLast = 0;

    void Add(const std::array<Bilinear, kPairs>& filters)
    {
        for (std::size_t pair = 0; pair < kPairs; ++pair) {
            first[pair].push_back(filters[pair].first);
            weights[pair].push_back(static_cast<std::int16_t>(filters[pair].firstWeight));
            weights[pair].push_back(static_cast<std::int16_t>(filters[pair].secondWeight));
            reachFirst = std::min(reachFirst, filters[pair].first);
            reachLast = std::max(reachLast, filters[pair].first + 2);
        }
        ++count;
    }
};

struct Layer {
    const AVFrame* picture;
    Axis x;
    Axis y;
    Across<1> lumaAcross;
    Across<2> chromaAcross;
    /// The share of the picture in each sample it covers, of `kOpacityOne`.
    int opacity = kOpacityOne;
    PictureBlend blend = PictureBlend::Normal;
    /// In a blend mode, the chroma filtered at each covered pixel's own centre, as `lumaAcross` the luma.
    Across<1> chromaPixelAcross;
};

Layer LayerOf(const AVFrame& picture, const Axis& x, const Axis& y, int opacity, PictureBlend blend)
{
    Layer layer{&picture, x, y, {}, {}, opacity, blend, {}};
    for (const Bilinear& filter : x.luma)
        layer.lumaAcross.Add({filter});
    if (blend == PictureBlend::Normal) {
        for (const auto& pair : x.chroma)
            layer.chromaAcross.Add(pair);
        return layer;
    }
    for (int pixel = x.first; pixel < x.last; ++pixel)
        layer.chromaPixelAcross.Add({x.chroma[static_cast<std::size_t>(pixel / 2 - x.chromaFirst)][pixel % 2]});
    return layer;
}

bool IsPlain420(const AVFrame& frame)
{
    return frame.format == AV_PIX_FMT_YUV420P && !IsFullRange(frame) && frame.width > 0 && frame.height > 0 &&
           frame.data[0] && frame.data[1] && frame.data[2];
}

const std::uint8_t* RowOf(const AVFrame& picture, int plane, int row)
{
    return picture.data[plane] + std::ptrdiff_t{picture.linesize[plane]} * row;
}

/// The weighted sums of each value's pairs of values filtered down, into `sums`.
template <std::size_t kPairs>
void SumAcross(const Across<kPairs>& across, const std::int16_t* down, std::int32_t* sums)
{
    std::size_t column = 0;
#ifdef __SSE2__
    const auto pairAt = [&](const std::vector<int>& first, std::size_t at) {
        std::int32_t pair = 0;
        std::memcpy(&pair, down + first[at], sizeof pair);
        return pair;
    };
    for (; column + 4 <= across.count; column += 4) {
        __m128i sum = _mm_setzero_si128();
        for (std::size_t pair = 0; pair < kPairs; ++pair) {
            const std::vector<int>& first = across.first[pair];
            const __m128i samples = _mm_setr_epi32(pairAt(first, column), pairAt(first, column + 1),
                                                   pairAt(first, column + 2), pairAt(first, column + 3));
            const __m128i weights =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(across.weights[pair].data() + 2 * column));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(samples, weights));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + column), sum);
    }
#endif
    for (; column < across.count; ++column) {
        std::int32_t sum = 0;
        for (std::size_t pair = 0; pair < kPairs; ++pair) {
            const int at = across.first[pair][column];
            sum += across.weights[pair][2 * column] * down[at] + across.weights[pair][2 * column + 1] * down[at + 1];
        }
        sums[column] = sum;
    }
}

/// Two rows filtered down at one place, `(weights * samples + half) >> shift` for the samples from `from` up to `to`,
/// written to `down` or added to it. The sums stay within 16 unsigned bits, as the weights add up to one at most.
void FilterDown(const std::uint8_t* upper, const std::uint8_t* lower, const Bilinear& filter, int shift, bool add,
                int from, int to, std::int16_t* down)
{
    int column = from;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperWeight = _mm_set1_epi16(static_cast<std::int16_t>(filter.firstWeight));
    const __m128i lowerWeight = _mm_set1_epi16(static_cast<std::int16_t>(filter.secondWeight));
    const __m128i half = _mm_set1_epi16(static_cast<std::int16_t>(1 << (shift - 1)));
    const __m128i count = _mm_cvtsi32_si128(shift);
    for (; column + 8 <= to; column += 8) {
        const __m128i above =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + column)), zero);
        const __m128i below =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + column)), zero);
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(above, upperWeight), _mm_mullo_epi16(below, lowerWeight)), half);
        __m128i value = _mm_srl_epi16(sum, count);
        auto* at = reinterpret_cast<__m128i*>(down + column);
        if (add)
            value = _mm_add_epi16(value, _mm_loadu_si128(at));
        _mm_storeu_si128(at, value);
    }
#endif
    for (; column < to; ++column) {
        const auto sum = static_cast<std::uint16_t>(filter.firstWeight * upper[column] +
                                                    filter.secondWeight * lower[column] + (1 << (shift - 1)));
        const auto value = static_cast<std::int16_t>(sum >> shift);
        down[column] = static_cast<std::int16_t>(add ? down[column] + value : value);
    }
}

/// Mixes values filtered from a picture into the samples below them. Each of `shares` holds, in its low 16 bits, the
/// share of the value and, in its high 16 bits, that of the sample below, which is taken `belowBits` up; a value is
/// taken down by `valueShift` to `kMixValueBits` fractional bits. The shares are such that the mix has
/// `kMixValueBits + kOpacityBits` fractional bits; it is rounded once.
void MixInto(const std::int32_t* sums, int valueShift, const std::int32_t* shares, int belowBits, std::size_t count,
             std::uint8_t* out)
{
    constexpr int kShift = kMixValueBits + kOpacityBits;
    std::size_t column = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i valueHalf = _mm_set1_epi32(1 << (valueShift - 1));
    const __m128i valueCount = _mm_cvtsi32_si128(valueShift);
    const __m128i belowCount = _mm_cvtsi32_si128(16 + belowBits);
    const __m128i half = _mm_set1_epi32(1 << (kShift - 1));
    for (; column + 4 <= count; column += 4) {
        const __m128i value = _mm_sra_epi32(
            _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + column)), valueHalf), valueCount);
        std::int32_t fourBelow = 0;
        std::memcpy(&fourBelow, out + column, sizeof fourBelow);
        const __m128i below = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(fourBelow), zero), zero);
        // Each value and the sample below it side by side, as 16-bit pairs for one multiply and add.
        const __m128i pairs = _mm_or_si128(value, _mm_sll_epi32(below, belowCount));
        const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shares + column));
        const __m128i mix = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), half), kShift);
        const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(mix, zero), zero));
        std::memcpy(out + column, &four, sizeof four);
    }
#endif
    for (; column < count; ++column) {
        const std::int32_t value = (sums[column] + (1 << (valueShift - 1))) >> valueShift;
        const std::int32_t mix = (shares[column] & 0xFFFF) * value +
                                 (shares[column] >> 16) * (out[column] << belowBits) + (1 << (kShift - 1));
        out[column] = static_cast<std::uint8_t>(std::min(mix >> kShift, 255));
    }
}

// Each value is filtered down the picture first, over the reach of its row, which runs over neighbouring samples, and
// then across, where each value takes pairs of neighbours of its own.

void LayLuma(const Layer& layer, AVFrame& yuv, int begin, int end)
{
    const AVFrame& picture = *layer.picture;
    const Across<1>& across = layer.lumaAcross;
    const std::size_t count = across.count;
    // One more than the picture's width, for the pair that begins at its last sample.
    std::vector<std::int16_t> down(static_cast<std::size_t>(picture.width) + 1);
    std::vector<std::int32_t> sums(count);
    const std::vector<std::int32_t> shares(count, layer.opacity | ((kOpacityOne - layer.opacity) << 16));
    const int reachLast = std::min(across.reachLast, picture.width);
    for (int row = std::max(begin, layer.y.first); row < std::min(end, layer.y.last); ++row) {
        const Bilinear& filter = layer.y.luma[static_cast<std::size_t>(row - layer.y.first)];
        const std::uint8_t* upper = RowOf(picture, 0, filter.first);
        const std::uint8_t* lower = RowOf(picture, 0, std::min(filter.first + 1, picture.height - 1));
        FilterDown(upper, lower, filter, kWeightBits - kDownBits, false, across.reachFirst, reachLast, down.data());
        SumAcross(across, down.data(), sums.data());
        std::uint8_t* out = yuv.data[0] + std::ptrdiff_t{yuv.linesize[0]} * row + layer.x.first;
        constexpr int kShift = kWeightBits + kDownBits;
        if (layer.opacity == kOpacityOne) {
            for (std::size_t column = 0; column < count; ++column)
                out[column] = static_cast<std::uint8_t>((sums[column] + (1 << (kShift - 1))) >> kShift);
            continue;
        }
        // The sample below keeps the rest of the share.
        MixInto(sums.data(), kShift - kMixValueBits, shares.data(), kMixValueBits, count, out);
    }
}

/// The chroma rows from `begin` up to `end`. A sample that the picture covers in part keeps the rest of the one below.
void LayChroma(const Layer& layer, AVFrame& yuv, int begin, int end)
{
    const AVFrame& picture = *layer.picture;
    const Across<2>& across = layer.chromaAcross;
    const std::size_t count = across.count;
    const int width = (picture.width + 1) / 2;
    const int height = (picture.height + 1) / 2;
    const int reachLast = std::min(across.reachLast, width);
    constexpr int kBlockPixels = 4;
    // Two pixels' weights down and two across: two bits more than one pixel's to shift away.
    constexpr int kDownShift = kWeightBits - kDownBits + 1;
    constexpr int kShift = kWeightBits + kDownBits + 1;
    std::vector<std::int16_t> down(static_cast<std::size_t>(width) + 1);
    std::vector<std::int32_t> sums(count);
    std::vector<std::int32_t> shares(count);
    for (int row = std::max(begin, layer.y.chromaFirst); row < std::min(end, layer.y.chromaLast); ++row) {
        const auto index = static_cast<std::size_t>(row - layer.y.chromaFirst);
        const int pixelsDown = layer.y.chromaPixels[index];
        for (int plane = 1; plane < 3; ++plane) {
            // Each of the two pixels' filters down to 6 fractional bits, and the two added.
            bool add = false;
            for (const Bilinear& filter : layer.y.chroma[index]) {
                if (filter.firstWeight + filter.secondWeight == 0)
                    continue;
                FilterDown(RowOf(picture, plane, filter.first),
                           RowOf(picture, plane, std::min(filter.first + 1, height - 1)), filter, kDownShift, add,
                           across.reachFirst, reachLast, down.data());
                add = true;
            }
            SumAcross(across, down.data(), sums.data());
            std::uint8_t* out = yuv.data[plane] + std::ptrdiff_t{yuv.linesize[plane]} * row + layer.x.chromaFirst;
            if (layer.opacity == kOpacityOne) {
                for (std::size_t column = 0; column < count; ++column) {
                    const int bare = kBlockPixels - pixelsDown * layer.x.chromaPixels[column];
                    const int sum = sums[column] + ((bare * out[column]) << (kShift - 2)) + (1 << (kShift - 1));
                    out[column] = static_cast<std::uint8_t>(std::min(sum >> kShift, 255));
                }
                continue;
            }
            // Each covered pixel keeps the rest of the share of the sample below, as a bare one keeps all of it: the
            // share below is of four pixels, so the sample below goes two bits less up.
            for (std::size_t column = 0; column < count; ++column) {
                const int covered = pixelsDown * layer.x.chromaPixels[column];
                shares[column] = layer.opacity | ((kBlockPixels * kOpacityOne - layer.opacity * covered) << 16);
            }
            MixInto(sums.data(), kShift - kMixValueBits, shares.data(), kMixValueBits - 2, count, out);
        }
    }
}

/// A blend mode's colour for every pair of 8-bit channels, the picture's times 256 plus the one below, in 8 fractional
/// bits of an 8-bit step: as a GPU computes it in floating point from two 8-bit targets, before it is mixed in by the
/// opacity and rounded.
using BlendTable = std::array<std::uint16_t, 256 * 256>;
/// Those fractional bits.
constexpr int kBlendBits = 8;

float BlendOf(PictureBlend blend, float s, float b)
{
    // Far below one 8-bit step: dividing by it saturates, and 0 divided by it stays 0.
    constexpr float kTiny = 1e-6F;
    const auto hardLight = [](float top, float bottom) {
        return top <= 0.5F ? 2.0F * top * bottom : 1.0F - 2.0F * (1.0F - top) * (1.0F - bottom);
    };
    switch (blend) {
    case PictureBlend::Normal: break;
    case PictureBlend::Lighten: return std::max(s, b);
    case PictureBlend::Screen: return 1.0F - (1.0F - s) * (1.0F - b);
    case PictureBlend::Darken: return std::min(s, b);
    case PictureBlend::Overlay: return hardLight(b, s);
    case PictureBlend::HardLight: return hardLight(s, b);
    case PictureBlend::SoftLight:
        return s <= 0.5F ? 2.0F * s * b + b * b * (1.0F - 2.0F * s)
                         : 2.0F * b * (1.0F - s) + std::sqrt(b) * (2.0F * s - 1.0F);
    case PictureBlend::ColorBurn: return 1.0F - std::min((1.0F - b) / std::max(s, kTiny), 1.0F);
    case PictureBlend::LinearBurn: return std::max(s + b - 1.0F, 0.0F);
    case PictureBlend::ColorDodge: return std::min(b / std::max(1.0F - s, kTiny), 1.0F);
    case PictureBlend::Multiply: return s * b;
    }
    return s;
}

constexpr int kBlends = static_cast<int>(PictureBlend::Multiply) + 1;

bool IsBlend(PictureBlend blend)
{
    return static_cast<int>(blend) >= 0 && static_cast<int>(blend) < kBlends;
}

/// Built on first use, once for each mode, and kept: there are few, and every frame of a film reads one.
const BlendTable& TableOf(PictureBlend blend)
{
    static std::array<std::once_flag, kBlends> built;
    static std::array<BlendTable, kBlends> tables;
    const auto index = static_cast<std::size_t>(blend);
    std::call_once(built[index], [&] {
        BlendTable& table = tables[index];
        constexpr float kSteps = 255;
        for (std::size_t s = 0; s < 256; ++s) {
            for (std::size_t b = 0; b < 256; ++b) {
                const float value = std::clamp(
                    BlendOf(blend, static_cast<float>(s) / kSteps, static_cast<float>(b) / kSteps), 0.0F, 1.0F);
                table[s * 256 + b] = static_cast<std::uint16_t>(std::lround(value * kSteps * (1 << kBlendBits)));
            }
        }
    });
    return tables[index];
}

/// A row of colours, or of samples, one array for each channel or plane.
template <typename Value>
using Channels = std::array<std::vector<Value>, 3>;

template <typename Value>
void Resize(Channels<Value>& channels, std::size_t count)
{
    for (auto& channel : channels)
        channel.resize(count);
}

/// 8-bit RGB of 4:2:0 samples as a GPU draws them: the drawing's own constants for black and the luma's gain, its
/// factors for chroma, each channel clamped and rounded to an 8-bit target.
class RgbOfYuv {
public:
    explicit RgbOfYuv(ColorMatrix matrix) : m_factors(CoefficientsOf(matrix)), m_levels(LevelsOf(8, false)) {}

    /// `count` pixels from their luma and chroma in 8-bit steps, which may have been filtered between samples. One
    /// plain loop, which the compiler takes several pixels at a time.
    void Convert(const Channels<float>& yuv, std::size_t count, Channels<std::int32_t>& rgb) const
    {
        const float black = m_levels.black * 255;
        const float lumaGain = m_levels.lumaGain;
        const float neutral = m_levels.neutral * 255;
        const float* luma = yuv[0].data();
        const float* u = yuv[1].data();
        const float* v = yuv[2].data();
        std::int32_t* r = rgb[0].data();
        std::int32_t* g = rgb[1].data();
        std::int32_t* b = rgb[2].data();
        for (std::size_t at = 0; at < count; ++at) {
            const float y = (luma[at] - black) * lumaGain;
            const float cu = u[at] - neutral, cv = v[at] - neutral;
            r[at] = Channel(y + m_factors.crv * cv);
            g[at] = Channel(y - m_factors.cgu * cu - m_factors.cgv * cv);
            b[at] = Channel(y + m_factors.cbu * cu);
        }
    }

private:
    /// Rounded to the nearest step, a half up: twice the value truncated, plus one, halved, as it is not negative.
    static std::int32_t Channel(float value)
    {
        return (static_cast<std::int32_t>(2 * std::min(std::max(value, 0.0F), 255.0F)) + 1) >> 1;
    }

    YuvCoefficients m_factors;
    YuvLevels m_levels;
};

/// What a blended layer needs beyond its own filters, the same for every row.
struct BlendRoad {
    const BlendTable& table;
    RgbOfYuv toRgb;
    YuvFactors toYuv;
};

/// The chroma blocks of the rows from `begin` up to `end`, both even, that a layer in a blend mode covers in part or
/// whole. Each covered pixel blends the picture's colour with the one below; every pixel of such a block, covered or
/// not, gives its colour to the block's chroma. Each step runs along a whole row, so that all but the table's look-ups
/// go several pixels at a time.
void LayBlended(const Layer& layer, const BlendRoad& road, AVFrame& yuv, int begin, int end)
{
    const AVFrame& picture = *layer.picture;
    const std::size_t count = layer.lumaAcross.count;
    const int chromaWidth = (picture.width + 1) / 2;
    const int chromaHeight = (picture.height + 1) / 2;
    const int lumaReach = std::min(layer.lumaAcross.reachLast, picture.width);
    const int chromaReach = std::min(layer.chromaPixelAcross.reachLast, chromaWidth);
    constexpr int kShift = kWeightBits + kDownBits;
    constexpr float kStep = 1.0F / (1 << kShift);
    // The pixels of the blocks touched, from `firstColumn` on; the covered ones from `covered` on among them.
    const int firstColumn = 2 * layer.x.chromaFirst;
    const auto blocks = static_cast<std::size_t>(layer.x.chromaLast - layer.x.chromaFirst);
    const std::size_t columns = 2 * blocks;
    const auto covered = static_cast<std::size_t>(layer.x.first - firstColumn);
    std::vector<std::int16_t> down(static_cast<std::size_t>(std::max(picture.width, chromaWidth)) + 1);
    Channels<std::int32_t> filtered;
    Channels<std::int32_t> mine;
    Channels<float> samples;
    std::array<Channels<std::int32_t>, 2> colours;
    Resize(filtered, count);
    Resize(mine, count);
    Resize(samples, columns);
    Resize(colours[0], columns);
    Resize(colours[1], columns);
    const int share = layer.opacity;
    const std::uint16_t* table = road.table.data();
    const int firstBlock = std::max(begin / 2, layer.y.chromaFirst);
    const int lastBlock = std::min(end / 2, layer.y.chromaLast);
    for (int block = firstBlock; block < lastBlock; ++block) {
        const auto index = static_cast<std::size_t>(block - layer.y.chromaFirst);
        std::uint8_t* u = yuv.data[1] + std::ptrdiff_t{yuv.linesize[1]} * block + layer.x.chromaFirst;
        std::uint8_t* v = yuv.data[2] + std::ptrdiff_t{yuv.linesize[2]} * block + layer.x.chromaFirst;
        for (int half = 0; half < 2; ++half) {
            const int row = 2 * block + half;
            std::uint8_t* luma = yuv.data[0] + std::ptrdiff_t{yuv.linesize[0]} * row + firstColumn;
            Channels<std::int32_t>& colour = colours[static_cast<std::size_t>(half)];
            // The colours below, over the whole blocks.
            for (std::size_t at = 0; at < columns; ++at) {
                samples[0][at] = luma[at];
                samples[1][at] = u[at / 2];
                samples[2][at] = v[at / 2];
            }
            road.toRgb.Convert(samples, columns, colour);
            if (row < layer.y.first || row >= layer.y.last)
                continue;

            // The picture's colours at the covered pixels.
            const Bilinear& lumaDown = layer.y.luma[static_cast<std::size_t>(row - layer.y.first)];
            FilterDown(RowOf(picture, 0, lumaDown.first),
                       RowOf(picture, 0, std::min(lumaDown.first + 1, picture.height - 1)), lumaDown,
                       kWeightBits - kDownBits, false, layer.lumaAcross.reachFirst, lumaReach, down.data());
            SumAcross(layer.lumaAcross, down.data(), filtered[0].data());
            const Bilinear& chromaDown = layer.y.chroma[index][static_cast<std::size_t>(half)];
            for (int plane = 1; plane < 3; ++plane) {
                FilterDown(RowOf(picture, plane, chromaDown.first),
                           RowOf(picture, plane, std::min(chromaDown.first + 1, chromaHeight - 1)), chromaDown,
                           kWeightBits - kDownBits, false, layer.chromaPixelAcross.reachFirst, chromaReach,
                           down.data());
                SumAcross(layer.chromaPixelAcross, down.data(), filtered[static_cast<std::size_t>(plane)].data());
            }
            for (std::size_t plane = 0; plane < 3; ++plane) {
                for (std::size_t at = 0; at < count; ++at)
                    samples[plane][at] = static_cast<float>(filtered[plane][at]) * kStep;
            }
            road.toRgb.Convert(samples, count, mine);

            // Blended with the colours below and mixed in by the share, rounded once.
            for (std::size_t channel = 0; channel < 3; ++channel) {
                const std::int32_t* picked = mine[channel].data();
                std::int32_t* below = colour[channel].data() + covered;
                if (share == kOpacityOne) {
                    for (std::size_t at = 0; at < count; ++at)
                        below[at] = (table[picked[at] * 256 + below[at]] + (1 << (kBlendBits - 1))) >> kBlendBits;
                    continue;
                }
                constexpr int kMixShift = kBlendBits + kOpacityBits;
                for (std::size_t at = 0; at < count; ++at) {
                    below[at] = (table[picked[at] * 256 + below[at]] * share +
                                 (below[at] << kBlendBits) * (kOpacityOne - share) + (1 << (kMixShift - 1))) >>
                                kMixShift;
                }
            }
            const std::int32_t* r = colour[0].data() + covered;
            const std::int32_t* g = colour[1].data() + covered;
            const std::int32_t* b = colour[2].data() + covered;
            std::uint8_t* out = luma + covered;
            for (std::size_t at = 0; at < count; ++at)
                out[at] = road.toYuv.Luma(r[at], g[at], b[at]);
        }
        // Each block's chroma from its four pixels' colours.
        for (std::size_t at = 0; at < blocks; ++at) {
            std::array<std::int32_t, 3> sums{};
            for (std::size_t channel = 0; channel < 3; ++channel) {
                const std::size_t left = 2 * at;
                sums[channel] = colours[0][channel][left] + colours[0][channel][left + 1] + colours[1][channel][left] +
                                colours[1][channel][left + 1];
            }
            u[at] = road.toYuv.U(sums[0], sums[1], sums[2]);
            v[at] = road.toYuv.V(sums[0], sums[1], sums[2]);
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

/// `(to * share + from * (one - share) + half) >> kOpacityBits` for each of a row's `count` samples.
void MixRow(const std::uint8_t* from, const std::uint8_t* to, int share, int count, std::uint8_t* out)
{
    int column = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // Each incoming sample and the outgoing one side by side, as 16-bit pairs for one multiply and add.
    const __m128i shares = _mm_set1_epi32(share | ((kOpacityOne - share) << 16));
    const __m128i half = _mm_set1_epi32(1 << (kOpacityBits - 1));
    const auto mix = [&](__m128i pairs) {
        return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, shares), half), kOpacityBits);
    };
    for (; column + 16 <= count; column += 16) {
        const __m128i outgoing = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + column));
        const __m128i incoming = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + column));
        const __m128i low = _mm_unpacklo_epi8(incoming, outgoing);
        const __m128i high = _mm_unpackhi_epi8(incoming, outgoing);
        const __m128i first = _mm_packs_epi32(mix(_mm_unpacklo_epi8(low, zero)), mix(_mm_unpackhi_epi8(low, zero)));
        const __m128i second = _mm_packs_epi32(mix(_mm_unpacklo_epi8(high, zero)), mix(_mm_unpackhi_epi8(high, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), _mm_packus_epi16(first, second));
    }
#endif
    for (; column < count; ++column) {
        const int sum = to[column] * share + from[column] * (kOpacityOne - share) + (1 << (kOpacityBits - 1));
        out[column] = static_cast<std::uint8_t>(sum >> kOpacityBits);
    }
}

} // namespace

bool MixPictures(const AVFrame& from, const AVFrame& to, double incoming, AVFrame& yuv, RowSlices* slices)
{
    const auto sameAs = [&](const AVFrame& picture) {
        return IsPlain420(picture) && picture.width == yuv.width && picture.height == yuv.height &&
               MatrixOf(picture) == MatrixOf(yuv);
    };
    if (!IsPlain420(yuv) || !sameAs(from) || !sameAs(to) || yuv.width % 2 != 0 || yuv.height % 2 != 0 ||
        &yuv == &from || &yuv == &to || !(incoming >= 0 && incoming <= 1))
        return false;
    const auto share = static_cast<int>(std::lround(incoming * kOpacityOne));
    const auto mix = [&](int begin, int end) {
        for (int plane = 0; plane < 3; ++plane) {
            const int first = plane == 0 ? begin : begin / 2;
            const int last = plane == 0 ? end : end / 2;
            const int width = plane == 0 ? yuv.width : yuv.width / 2;
            for (int row = first; row < last; ++row)
                MixRow(RowOf(from, plane, row), RowOf(to, plane, row), share, width,
                       yuv.data[plane] + std::ptrdiff_t{yuv.linesize[plane]} * row);
        }
    };
    if (slices)
        slices->Run(yuv.height, 2, mix);
    else
        mix(0, yuv.height);
    return true;
}

bool LayPictures(const AVFrame& base, const std::vector<PlacedPicture>& pictures, AVFrame& yuv, RowSlices* slices)
{
    if (!IsPlain420(base) || !IsPlain420(yuv) || base.width != yuv.width || base.height != yuv.height ||
        yuv.width % 2 != 0 || yuv.height % 2 != 0 || MatrixOf(base) != MatrixOf(yuv))
        return false;
    std::vector<Layer> layers;
    layers.reserve(pictures.size());
    for (const PlacedPicture& placed : pictures) {
        if (!placed.picture || !IsPlain420(*placed.picture) || MatrixOf(*placed.picture) != MatrixOf(yuv) ||
            !std::isfinite(placed.left + placed.right + placed.top + placed.bottom) ||
            !(placed.opacity >= 0 && placed.opacity <= 1) || !IsBlend(placed.blend))
            return false;
        const auto opacity = static_cast<int>(std::lround(placed.opacity * kOpacityOne));
        // A picture that is not seen changes nothing.
        if (placed.right <= placed.left || placed.bottom <= placed.top || opacity == 0)
            continue;
        const AVFrame& picture = *placed.picture;
        Axis x = AxisOf(placed.left, placed.right, yuv.width, picture.width, (picture.width + 1) / 2);
        Axis y = AxisOf(placed.top, placed.bottom, yuv.height, picture.height, (picture.height + 1) / 2);
        // A picture beside the frame, or thinner than a pixel, covers no pixel's centre and changes nothing; its
        // filters would reach no sample.
        if (x.luma.empty() || y.luma.empty())
            continue;
        layers.push_back(LayerOf(picture, x, y, opacity, placed.blend));
    }
    const ColorMatrix matrix = MatrixOf(yuv);
    const auto lay = [&](int begin, int end) {
        if (&base != &yuv)
            CopyRows(base, yuv, begin, end);
        for (const Layer& layer : layers) {
            if (layer.blend != PictureBlend::Normal) {
                LayBlended(layer, {TableOf(layer.blend), RgbOfYuv(matrix), FactorsFor(matrix)}, yuv, begin, end);
                continue;
            }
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
