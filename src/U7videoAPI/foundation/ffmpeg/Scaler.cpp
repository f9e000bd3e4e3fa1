/*
 * Turns frames from one pixel format, size, matrix and range into another, and works out which
 * matrix and range a frame is in. Scaler::Convert settles the two matrices, offers the pair to
 * ConvertPlanarYuv and hands what that refuses to a swscale context, which it keeps until a size,
 * format, matrix or range changes. ToRgba runs the same path into plain memory. Apart from
 * swscale, RgbaToYuv420 and RgbaOverYuv420 make limited-range 4:2:0 from RGBA in fixed point, two
 * rows at a time, with factors from FactorsFor. Their SSE2 code does groups of eight pixels and
 * plain loops do the rest, so both must give the same samples.
 */
#include "foundation/ffmpeg/Scaler.h"

#include "foundation/RowSlices.h"
#include "foundation/ffmpeg/PlanarYuv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

// swscale's own table for the matrix, in 16 fractional bits. Bt601 leaves the switch by break, so
// that a value outside the enumeration also ends in a table and not in a null pointer.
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

// The factors are handed over in the order of swscale's table, which the fields of YuvCoefficients
// must therefore keep. They are made for limited-range chroma: the first for Bt601 is 104597 /
// 65536 = 1.596, which is 1.402 * 255 / 224.
YuvCoefficients CoefficientsOf(ColorMatrix matrix)
{
    const auto value = [table = SwsCoefficients(matrix)](int index) {
        return static_cast<float>(table[index]) / 65536;
    };
    return {value(0), value(1), value(2), value(3)};
}

// Black, luma gain, neutral and chroma gain for samples already divided by the peak code. In
// limited range at 10 bits, black is 64 / 1023 and the gain 1023 / 876, so that code 940 gives
// (940 - 64) / 876 = 1.
YuvLevels LevelsOf(int depth, bool fullRange)
{
    const double peak = std::ldexp(1.0, depth) - 1;
    // Limited-range codes are defined at 8 bits and shifted up for greater depths: 1 at 8 bits, 4
    // at 10 bits.
    const double step = std::ldexp(1.0, depth - 8);
    const double neutral = std::ldexp(1.0, depth - 1) / peak;
    // Full-range chroma spans all the codes, while the matrix factors have 255 / 224 built in. The
    // gain of 224 / 255 takes that out again: 1.596 becomes 1.402.
    if (fullRange)
        return {0, 1, static_cast<float>(neutral), 224.0F / 255};
    return {static_cast<float>(16 * step / peak), static_cast<float>(peak / (219 * step)), static_cast<float>(neutral),
            static_cast<float>(peak / (255 * step))};
}

namespace u7video::av {
namespace {

constexpr int kFirstHdHeight = 720;
// One in 16 fractional bits, the fixed point of the factors and weights below and of swscale's
// contrast and saturation.
constexpr int kFixedOne = 1 << 16;
// swscale's vector code works on whole groups of pixels: rows of any other length need room behind them.
constexpr int kPixelGroup = 32;
constexpr std::uintptr_t kVectorAlignment = 16;

// Palette formats count as RGB because their entries are RGB colours. A format that libavutil
// doesn't know has no descriptor and counts as not RGB.
bool IsRgb(const AVFrame& frame)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    return format && (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

// A context serves just the sizes, formats, matrices and ranges it was made with, so whatever is
// read from the frames here must also be part of the key in Scaler::Convert. Null if any step
// fails.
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
        // Into or out of RGB, without these, chroma is taken from the nearest sample and every colour truncated.
        {"sws_flags", IsRgb(source) != IsRgb(target) ? flags | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : flags},
    };
    for (const auto& [name, value] : options) {
        if (av_opt_set_int(context.get(), name, value, 0) < 0)
            return nullptr;
    }
    if (sws_init_context(context.get(), nullptr, nullptr) < 0)
        return nullptr;
    // The matrices are no part of the options above and are set on the finished context. The last
    // three values leave the picture as it is: brightness 0, contrast and saturation 1.
    sws_setColorspaceDetails(context.get(), SwsCoefficients(sourceMatrix), IsFullRange(source),
                             SwsCoefficients(targetMatrix), IsFullRange(target), 0, kFixedOne, kFixedOne);
    return context;
}

} // namespace

// The J formats have the same planes as their plain namesakes and differ in implying full range.
// Whoever drops the J must pass the range on separately, as MakeContext does with src_range and
// dst_range.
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

// The frame's tag decides; without one that is listed here, the height does. Constant-luminance
// Bt2020 is treated as the non-constant kind, and both standard-definition tags share one matrix.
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
    default: return UntaggedMatrix(frame.height);
    }
}

// The guess for frames without a usable tag: 576 lines give Bt601, 720 lines and above Bt709.
ColorMatrix UntaggedMatrix(int height)
{
    return height < kFirstHdHeight ? ColorMatrix::Bt601 : ColorMatrix::Bt709;
}

// Full range is told by the tag or by a J format, either being enough. An untagged frame counts as
// limited, and RGB is never reported as full, whatever its tag.
bool IsFullRange(const AVFrame& frame)
{
    const auto format = static_cast<AVPixelFormat>(frame.format);
    return !IsRgb(frame) && (frame.color_range == AVCOL_RANGE_JPEG || WithoutRange(format) != format);
}

bool Scaler::Convert(const AVFrame& source, AVFrame& target)
{
    if (!source.data[0] || !target.data[0])
        return false;
    // RGB has no matrix of its own, so an RGB source takes that of the target, which makes the two
    // equal unless the target is tagged otherwise by its own rule.
    const ColorMatrix sourceMatrix = MatrixOf(IsRgb(source) ? target : source);
    // An untagged YUV target receives samples in the source's matrix, not in the one its own
    // height would suggest: a Bt709 source scaled down to 480 lines stays Bt709. The target's tag
    // is not changed here.
    const bool keepsMatrix = IsRgb(target) || target.colorspace == AVCOL_SPC_UNSPECIFIED;
    const ColorMatrix targetMatrix = keepsMatrix ? sourceMatrix : MatrixOf(target);

    // Pictures of one size are converted as the drawing programs draw them, exactly.
    if (ConvertPlanarYuv(source, sourceMatrix, target, targetMatrix))
        return true;
    // Everything MakeContext reads from the two frames. A field missing here would let a context
    // be used again for a pair it wasn't made for.
    const Key key{source.width, source.height, source.format, static_cast<int>(sourceMatrix), IsFullRange(source),
                  target.width, target.height, target.format, static_cast<int>(targetMatrix), IsFullRange(target)};
    // After a failed attempt the key is stored but the context is null, so the next call tries
    // again even for the same pair.
    if (!m_context || key != m_key) {
        m_context = MakeContext(source, sourceMatrix, target, targetMatrix, m_flags);
        m_key = key;
    }
    // sws_scale returns the number of rows it wrote; zero or a negative error counts as failure.
    return m_context &&
           sws_scale(m_context.get(), source.data, source.linesize, 0, source.height, target.data, target.linesize) > 0;
}

namespace {

constexpr std::int32_t kLumaBase = YuvFactors::kLumaBase;
constexpr std::int32_t kChromaBase = YuvFactors::kChromaBase;

std::uint8_t Sample(std::int32_t value, int shift)
{
    return YuvFactors::Sample(value, shift);
}

/// Where the two picture rows from the even row `row` on, and the samples made of them, begin.
struct BlockRows {
    const std::uint8_t* top;
    const std::uint8_t* bottom;
    std::uint8_t* lumaTop;
    std::uint8_t* lumaBottom;
    std::uint8_t* u;
    std::uint8_t* v;

    // `row` must be even, as one row of chroma serves two of luma: row 6 gives luma rows 6 and 7
    // and chroma row 3. Offsets are computed as ptrdiff_t so that a large frame's don't overflow
    // an int.
    static BlockRows At(const AVFrame& rgba, AVFrame& yuv, int row)
    {
        const std::uint8_t* top = rgba.data[0] + std::ptrdiff_t{rgba.linesize[0]} * row;
        std::uint8_t* lumaTop = yuv.data[0] + std::ptrdiff_t{yuv.linesize[0]} * row;
        return {top,
                top + rgba.linesize[0],
                lumaTop,
                lumaTop + yuv.linesize[0],
                yuv.data[1] + std::ptrdiff_t{yuv.linesize[1]} * (row / 2),
                yuv.data[2] + std::ptrdiff_t{yuv.linesize[2]} * (row / 2)};
    }
};

/// The rows from `begin` up to `end`, both even, from the column `column` on.
void ConvertBlocks(const AVFrame& rgba, AVFrame& yuv, const YuvFactors& k, int begin, int end, int column)
{
    for (int row = begin; row < end; row += 2) {
        const auto [top, bottom, lumaTop, lumaBottom, u, v] = BlockRows::At(rgba, yuv, row);
        // `column` must be even to start on a block. It is 0, or the column where the vector code
        // stopped.
        for (int x = column; x < yuv.width; x += 2) {
            // The block's four pixels, upper row first. Pixel x + 1 is read and written without a
            // check, which is why the callers refuse odd widths.
            const std::uint8_t* pixels[4] = {top + 4 * x, top + 4 * x + 4, bottom + 4 * x, bottom + 4 * x + 4};
            std::uint8_t* luma[4] = {lumaTop + x, lumaTop + x + 1, lumaBottom + x, lumaBottom + x + 1};
            std::int32_t r = 0, g = 0, b = 0;
            for (int corner = 0; corner < 4; ++corner) {
                const std::int32_t pr = pixels[corner][0], pg = pixels[corner][1], pb = pixels[corner][2];
                *luma[corner] = Sample(kLumaBase + k.yr * pr + k.yg * pg + k.yb * pb, 16);
                r += pr;
                g += pg;
                b += pb;
            }
            // r, g and b are sums of four pixels, so the shift is 16 fractional bits plus 2 for
            // the mean: four reds of 200 give (ur * 800) >> 18, the same as (ur * 200) >> 16.
            u[x / 2] = Sample(kChromaBase + k.ur * r + k.ug * g + k.ub * b, 18);
            v[x / 2] = Sample(kChromaBase + k.vr * r + k.vg * g + k.vb * b, 18);
        }
    }
}

#ifdef __SSE2__
constexpr int kBlockPixels = 8;

bool FitsSixteenBits(std::int32_t value)
{
    return value >= INT16_MIN && value <= INT16_MAX;
}

/// Whether the vector road, whose multipliers take 16-bit factors, gives the same samples. Green's luma factor may
/// reach 16 unsigned bits.
bool FitsVectors(const YuvFactors& k)
{
    return FitsSixteenBits(k.yr) && FitsSixteenBits(k.yb) && k.yg >= 0 && k.yg < 2 * (INT16_MAX + 1) &&
           FitsSixteenBits(k.ur) && FitsSixteenBits(k.ug) && FitsSixteenBits(k.ub) && FitsSixteenBits(k.vr) &&
           FitsSixteenBits(k.vg) && FitsSixteenBits(k.vb);
}

/// The sums of neighbouring 32-bit lanes: a0 + a1, a2 + a3, b0 + b1, b2 + b3.
__m128i PairSums(__m128i a, __m128i b)
{
    // SSE2 has no integer shuffle that picks 32-bit lanes from two registers, so the float one is
    // used. The casts and the shuffle move bits unchanged; nothing is converted to float.
    const __m128 left = _mm_castsi128_ps(a), right = _mm_castsi128_ps(b);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(3, 1, 3, 1))));
}

/// The samples of `ConvertBlocks` for eight pixels of two rows at a time.
class EightPixels {
public:
    // Green's luma factor is lowered by 65536 to fit a signed 16-bit lane, and Luma adds the
    // difference back. The two must be changed together.
    explicit EightPixels(const YuvFactors& k)
        : m_luma(Factors(k.yr, k.yg - 2 * (INT16_MAX + 1), k.yb)),
          m_u(Factors(k.ur, k.ug, k.ub)),
          m_v(Factors(k.vr, k.vg, k.vb))
    {
    }

    // Each pointer must have 32 readable bytes behind it, eight RGBA pixels; no alignment is
    // needed.
    struct Rows {
        const std::uint8_t* top;
        const std::uint8_t* bottom;
    };

    // The alpha of all sixteen pixels of the two rows: zero throughout, 255 throughout, or
    // anything else.
    enum class Coverage { Bare, Opaque, Mixed };

    static Coverage CoverageOf(Rows pixels)
    {
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000U));
        const __m128i a = Load(pixels.top), b = Load(pixels.top + 16), c = Load(pixels.bottom),
                      d = Load(pixels.bottom + 16);
        // The OR has a zero alpha just when each pixel has. Comparing gives all-ones lanes, and
        // 0xffff means that all four lanes, and so all columns, agree.
        const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff)
            return Coverage::Bare;
        // The AND keeps an alpha of 255 just when each pixel has it: a single 254 leaves 254 in
        // its lane and makes the group mixed.
        const __m128i all = _mm_and_si128(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d)), alpha);
        return _mm_movemask_epi8(_mm_cmpeq_epi32(all, alpha)) == 0xffff ? Coverage::Opaque : Coverage::Mixed;
    }

    /// Writes eight luma samples to each of the two rows and four of each chroma plane.
    void Convert(Rows pixels, std::uint8_t* lumaTop, std::uint8_t* lumaBottom, std::uint8_t* u, std::uint8_t* v) const
    {
        const __m128i top0 = Load(pixels.top), top1 = Load(pixels.top + 16);
        const __m128i bottom0 = Load(pixels.bottom), bottom1 = Load(pixels.bottom + 16);

        // The packs saturate, first to 16 signed bits and then to 0 to 255, which is the clamp for
        // luma outside a byte. The second pack is given the same register twice, as the low eight
        // bytes are all that is stored.
        const __m128i lumaAbove = _mm_packs_epi32(Luma(top0), Luma(top1));
        const __m128i lumaBelow = _mm_packs_epi32(Luma(bottom0), Luma(bottom1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lumaTop), _mm_packus_epi16(lumaAbove, lumaAbove));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lumaBottom), _mm_packus_epi16(lumaBelow, lumaBelow));

        // Widened pixels of the upper row plus those of the lower, then each such column plus its right neighbour,
        // which leaves a block's sums in the low half.
        const __m128i zero = _mm_setzero_si128();
        // Sixteen bits are ample for these sums: two bytes reach 510 and a whole block 4 * 255 =
        // 1020.
        const auto stacked = [](__m128i above, __m128i below) { return _mm_add_epi16(above, below); };
        const auto neighbours = [](__m128i pairs) { return _mm_add_epi16(pairs, _mm_srli_si128(pairs, 8)); };
        const __m128i pixels01 = stacked(_mm_unpacklo_epi8(top0, zero), _mm_unpacklo_epi8(bottom0, zero));
        const __m128i pixels23 = stacked(_mm_unpackhi_epi8(top0, zero), _mm_unpackhi_epi8(bottom0, zero));
        const __m128i pixels45 = stacked(_mm_unpacklo_epi8(top1, zero), _mm_unpacklo_epi8(bottom1, zero));
        const __m128i pixels67 = stacked(_mm_unpackhi_epi8(top1, zero), _mm_unpackhi_epi8(bottom1, zero));
        // Each register now holds two blocks as sums of r, g, b and alpha, in order from left to
        // right, ready for the factors' layout.
        const __m128i blocks01 = _mm_unpacklo_epi64(neighbours(pixels01), neighbours(pixels23));
        const __m128i blocks23 = _mm_unpacklo_epi64(neighbours(pixels45), neighbours(pixels67));
        // U's four samples come first and V's after them, so after packing to bytes U is the
        // lowest 32 bits and V the next.
        const __m128i chroma16 = _mm_packs_epi32(Chroma(blocks01, blocks23, m_u), Chroma(blocks01, blocks23, m_v));
        const __m128i chroma8 = _mm_packus_epi16(chroma16, chroma16);
        const std::int32_t uBytes = _mm_cvtsi128_si32(chroma8);
        const std::int32_t vBytes = _mm_cvtsi128_si32(_mm_srli_si128(chroma8, 4));
        // memcpy, because the chroma pointers move on by four bytes and needn't be aligned for a
        // 32-bit store.
        std::memcpy(u, &uBytes, sizeof uBytes);
        std::memcpy(v, &vBytes, sizeof vBytes);
    }

private:
    // The factors for two pixels side by side. The zero in the fourth place keeps alpha out of
    // each sum.
    static __m128i Factors(std::int32_t r, std::int32_t g, std::int32_t b)
    {
        const auto r16 = static_cast<std::int16_t>(r), g16 = static_cast<std::int16_t>(g),
                   b16 = static_cast<std::int16_t>(b);
        return _mm_setr_epi16(r16, g16, b16, 0, r16, g16, b16, 0);
    }

    static __m128i Load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

    /// Four pixels' Y' as 32 bits each. Green's luma factor is taken less 65536, and green, which lies in the high
    /// half of its pixel's first 32-bit lane once the bytes are widened, is added back shifted up by 16.
    __m128i Luma(__m128i pixels) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i greenShifted = _mm_setr_epi32(static_cast<int>(0xffff0000U), 0, static_cast<int>(0xffff0000U), 0);
        const __m128i low = _mm_unpacklo_epi8(pixels, zero), high = _mm_unpackhi_epi8(pixels, zero);
        // With a factor of 40000, held as -25536, a green of 100 gives -2553600 from the
        // multiplication and 100 * 65536 = 6553600 from the mask: 4000000 in all, which is 100 *
        // 40000.
        const __m128i first = _mm_add_epi32(_mm_madd_epi16(low, m_luma), _mm_and_si128(low, greenShifted));
        const __m128i second = _mm_add_epi32(_mm_madd_epi16(high, m_luma), _mm_and_si128(high, greenShifted));
        return _mm_srai_epi32(_mm_add_epi32(PairSums(first, second), _mm_set1_epi32(kLumaBase)), 16);
    }

    static __m128i Chroma(__m128i blocks01, __m128i blocks23, __m128i weights)
    {
        // The multiplication leaves r and g in one lane and b with nothing in the next. PairSums
        // joins them into one value for each of the four blocks.
        const __m128i sums = PairSums(_mm_madd_epi16(blocks01, weights), _mm_madd_epi16(blocks23, weights));
        return _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kChromaBase)), 18);
    }

    __m128i m_luma;
    __m128i m_u;
    __m128i m_v;
};

/// The same samples as `ConvertBlocks`, eight pixels at a time; returns the first column left undone.
int ConvertBlocksByVectors(const AVFrame& rgba, AVFrame& yuv, const YuvFactors& k, int begin, int end)
{
    const EightPixels eight(k);
    // Whole groups of eight: a width of 1926 gives 1920 here, and ConvertBlocks does the last six
    // columns. The result is even, as that function needs.
    const int columns = yuv.width / kBlockPixels * kBlockPixels;
    for (int row = begin; row < end; row += 2) {
        const auto [top, bottom, lumaTop, lumaBottom, u, v] = BlockRows::At(rgba, yuv, row);
        for (int x = 0; x < columns; x += kBlockPixels)
            eight.Convert({top + 4 * x, bottom + 4 * x}, lumaTop + x, lumaBottom + x, u + x / 2, v + x / 2);
    }
    return columns;
}
#endif

/// How much of what lies below shows through a pixel of each coverage, in 16 fractional bits.
const std::array<std::int32_t, 256>& ShowThrough()
{
    // Built at the first call. Initialisation of a local static is thread-safe, so slices may ask
    // for the table at the same time.
    static const std::array<std::int32_t, 256> weights = [] {
        std::array<std::int32_t, 256> table{};
        for (int alpha = 0; alpha < 256; ++alpha)
            table[static_cast<std::size_t>(alpha)] = (kFixedOne * (255 - alpha) + 127) / 255;
        return table;
    }();
    return weights;
}

/// The rows from `begin` up to `end`, both even, of premultiplied RGBA laid over YUV samples.
void LayBlocksOver(const AVFrame& rgba, const AVFrame& under, AVFrame& yuv, const YuvFactors& k, int begin, int end)
{
    const std::array<std::int32_t, 256>& through = ShowThrough();
#ifdef __SSE2__
    // Empty when the factors don't fit the vector code; the loop over groups is then skipped and
    // layOver does the whole row.
    const std::optional<EightPixels> eight = FitsVectors(k) ? std::optional<EightPixels>(k) : std::nullopt;
#endif
    for (int row = begin; row < end; row += 2) {
        const auto [top, bottom, lumaTop, lumaBottom, u, v] = BlockRows::At(rgba, yuv, row);
        const std::uint8_t* belowTop = under.data[0] + std::ptrdiff_t{under.linesize[0]} * row;
        const std::uint8_t* belowBottom = belowTop + under.linesize[0];
        const std::uint8_t* belowU = under.data[1] + std::ptrdiff_t{under.linesize[1]} * (row / 2);
        const std::uint8_t* belowV = under.data[2] + std::ptrdiff_t{under.linesize[2]} * (row / 2);
        // The blocks of two columns from `x` up to `stop`, one at a time.
        const auto layOver = [&](int x, int stop) {
            for (; x < stop; x += 2) {
                const std::uint8_t* pixels[4] = {top + 4 * x, top + 4 * x + 4, bottom + 4 * x, bottom + 4 * x + 4};
                const std::uint8_t* lumaBelow[4] = {belowTop + x, belowTop + x + 1, belowBottom + x,
                                                    belowBottom + x + 1};
                std::uint8_t* luma[4] = {lumaTop + x, lumaTop + x + 1, lumaBottom + x, lumaBottom + x + 1};
                std::int32_t r = 0, g = 0, b = 0, shown = 0;
                for (int corner = 0; corner < 4; ++corner) {
                    const std::int32_t pr = pixels[corner][0], pg = pixels[corner][1], pb = pixels[corner][2];
                    // The colours are premultiplied and are added as they are; just the sample
                    // below is weighted. It is weighted as its distance from black at 16, or from
                    // neutral at 128 for chroma, so that the offsets aren't scaled with it.
                    const std::int32_t weight = through[pixels[corner][3]];
                    *luma[corner] =
                        Sample(kLumaBase + k.yr * pr + k.yg * pg + k.yb * pb + weight * (*lumaBelow[corner] - 16), 16);
                    r += pr;
                    g += pg;
                    b += pb;
                    shown += weight;
                }
                // `shown` sums four weights, matching the sums of colour: over a bare block it is
                // 4 * 65536, and the shift by 18 returns the distance below unchanged. Each sample
                // below is read just before the one at its own place is written, so `under` may be
                // the same frame as `yuv`.
                u[x / 2] = Sample(kChromaBase + k.ur * r + k.ug * g + k.ub * b + shown * (belowU[x / 2] - 128), 18);
                v[x / 2] = Sample(kChromaBase + k.vr * r + k.vg * g + k.vb * b + shown * (belowV[x / 2] - 128), 18);
            }
        };
        int x = 0;
#ifdef __SSE2__
        // Most of a frame is usually bare, where the samples below stay as they are, or covered.
        for (; eight && x + kBlockPixels <= yuv.width; x += kBlockPixels) {
            const EightPixels::Rows pixels{top + 4 * x, bottom + 4 * x};
            switch (EightPixels::CoverageOf(pixels)) {
            case EightPixels::Coverage::Bare:
                // Laid over the frame itself, bare pixels are already in place, and memcpy must
                // not be given overlapping memory.
                if (&under == &yuv)
                    break;
                std::memcpy(lumaTop + x, belowTop + x, kBlockPixels);
                std::memcpy(lumaBottom + x, belowBottom + x, kBlockPixels);
                std::memcpy(u + x / 2, belowU + x / 2, kBlockPixels / 2);
                std::memcpy(v + x / 2, belowV + x / 2, kBlockPixels / 2);
                break;
            case EightPixels::Coverage::Opaque:
                eight->Convert(pixels, lumaTop + x, lumaBottom + x, u + x / 2, v + x / 2);
                break;
            case EightPixels::Coverage::Mixed: layOver(x, x + kBlockPixels); break;
            }
        }
#endif
        // The columns beyond the last whole group, or the entire row when no vectors are used.
        layOver(x, yuv.width);
    }
}

} // namespace

YuvFactors FactorsFor(ColorMatrix matrix)
{
    // The drawing side: R = Y' + crv V, G = Y' - cgu U - cgv V, B = Y' + cbu U. Solved for Y', U and V.
    const YuvCoefficients to = CoefficientsOf(matrix);
    // Putting U = (B - Y') / cbu and V = (R - Y') / crv into the equation for G leaves Y' times
    // this sum on one side. Dividing by it gives shares of red, green and blue that add up to 1;
    // for Bt601 the sum is about 1.704 and green's share 0.587.
    const double toGreen = 1 + to.cgu / to.cbu + to.cgv / to.crv;
    const double kr = to.cgv / to.crv / toGreen, kg = 1 / toGreen, kb = to.cgu / to.cbu / toGreen;
    const auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * kFixedOne)); };
    // Luma alone needs scaling to its 219 steps, since cbu and crv already carry chroma's span.
    // For Bt601, blue's factor in U is 0.886 / 2.017 = 0.439, so pure blue gives 128 + 0.439 * 255
    // = 240. Each chroma triple adds up to zero before rounding, which leaves greys neutral.
    const double lumaScale = 219.0 / 255.0;
    return {fixed(kr * lumaScale),    fixed(kg * lumaScale), fixed(kb * lumaScale),
            fixed(-kr / to.cbu),      fixed(-kg / to.cbu),   fixed((1 - kb) / to.cbu),
            fixed((1 - kr) / to.crv), fixed(-kg / to.crv),   fixed(-kb / to.crv)};
}

// The samples of `under` are mixed in without conversion, so it must share the matrix and limited
// range of `yuv`. The matrices are compared as MatrixOf resolves them: an untagged frame of 1080
// lines matches one tagged Bt709. On false nothing has been written.
bool RgbaOverYuv420(const AVFrame& rgba, const AVFrame& under, AVFrame& yuv, RowSlices* slices)
{
    if (rgba.format != AV_PIX_FMT_RGBA || yuv.format != AV_PIX_FMT_YUV420P || IsFullRange(yuv) ||
        under.format != AV_PIX_FMT_YUV420P || IsFullRange(under) || MatrixOf(under) != MatrixOf(yuv) ||
        rgba.width != yuv.width || rgba.height != yuv.height || under.width != yuv.width ||
        under.height != yuv.height || yuv.width % 2 != 0 || yuv.height % 2 != 0 || !rgba.data[0] || !yuv.data[0] ||
        !yuv.data[1] || !yuv.data[2] || !under.data[0] || !under.data[1] || !under.data[2])
        return false;
    const YuvFactors factors = FactorsFor(MatrixOf(yuv));
    const auto lay = [&](int begin, int end) { LayBlocksOver(rgba, under, yuv, factors, begin, end); };
    // Bands must begin and end on even rows: two bands that met inside a pair of rows would both
    // write its row of chroma.
    if (slices)
        slices->Run(yuv.height, 2, lay);
    else
        lay(0, yuv.height);
    return true;
}

// Alpha is ignored: the colour bytes are converted as they stand. Returns false before writing
// anything if a format, range, size or plane doesn't fit.
bool RgbaToYuv420(const AVFrame& rgba, AVFrame& yuv, RowSlices* slices)
{
    if (rgba.format != AV_PIX_FMT_RGBA || yuv.format != AV_PIX_FMT_YUV420P || IsFullRange(yuv) ||
        rgba.width != yuv.width || rgba.height != yuv.height || yuv.width % 2 != 0 || yuv.height % 2 != 0 ||
        !rgba.data[0] || !yuv.data[0] || !yuv.data[1] || !yuv.data[2])
        return false;

    const YuvFactors factors = FactorsFor(MatrixOf(yuv));
    const auto convert = [&](int begin, int end) {
        // Stays 0 when the vector code isn't built in or the factors don't fit it, and
        // ConvertBlocks then does all the columns.
        int column = 0;
#ifdef __SSE2__
        if (FitsVectors(factors))
            column = ConvertBlocksByVectors(rgba, yuv, factors, begin, end);
#endif
        ConvertBlocks(rgba, yuv, factors, begin, end, column);
    };
    if (slices)
        slices->Run(yuv.height, 2, convert);
    else
        convert(0, yuv.height);
    return true;
}

// `pixels` must hold height rows of width * 4 bytes with no gap between them.
bool Scaler::ToRgba(const AVFrame& source, int width, int height, std::uint8_t* pixels)
{
    const int rowBytes = width * 4;
    // With a width in whole groups each row is a multiple of 128 bytes long, so an aligned first
    // row means that all are aligned. 1920 is 60 groups and is written directly; 1080 is not a
    // whole number of them and goes through m_padded.
    if (width % kPixelGroup == 0 && reinterpret_cast<std::uintptr_t>(pixels) % kVectorAlignment == 0) {
        // The frame borrows the caller's memory: no buffer reference is set, so releasing the
        // frame leaves `pixels` alone.
        const FramePtr view = MakeFrame();
        view->format = AV_PIX_FMT_RGBA;
        view->width = width;
        view->height = height;
        view->data[0] = pixels;
        view->linesize[0] = rowBytes;
        return Convert(source, *view);
    }
    // Kept between calls and made anew when the size changes, so that a run of pictures of one
    // size allocates once.
    if (!m_padded || m_padded->width != width || m_padded->height != height)
        m_padded = MakeVideoFrame(AV_PIX_FMT_RGBA, width, height);
    if (!m_padded || !Convert(source, *m_padded))
        return false;
    // Takes just the visible bytes of each row, as the padded frame's rows may be longer than the
    // caller's.
    av_image_copy_plane(pixels, rowBytes, m_padded->data[0], m_padded->linesize[0], rowBytes, height);
    return true;
}

} // namespace u7video::av
