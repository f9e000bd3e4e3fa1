/*
 * Turns glyph pixels into outlines, wide strokes, soft halos and streaks. The spreading filters
 * share one path: BoundsOf finds the set pixels, the box is grown by the reach, the work runs on
 * that box, and the result goes back at the full image size. U7OutlineMask runs U7Edt1D over
 * columns and then rows, and U7BlurRgbaSeparable runs BoxPass three times. The two glow functions
 * recolour or reshape alpha in place through 256-entry tables, while U7ScatterZoomRays gathers
 * light in a coarse cell grid before it blends into the destination. Buffers are local to each
 * call, so calls share no state.
 */
#include "compositor/text/TextRasterFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace u7_vout_detail {
namespace {

// Large but finite on purpose: U7Edt1D subtracts two such values from each other, which gives 0
// here but would give NaN with a real infinity.
constexpr float kInfinity = 1e20f;

/// Inclusive pixel bounds.
struct Box {
    // The default is an empty box: right is one less than left, so Width() and Height() are 0.
    int left = 0, top = 0, right = -1, bottom = -1;

    // Grows by the same amount on each side and clips to the image, so loops over the result need
    // no further bounds check against that image.
    Box Grown(int by, int width, int height) const
    {
        return {std::max(left - by, 0), std::max(top - by, 0), std::min(right + by, width - 1),
                std::min(bottom + by, height - 1)};
    }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The test gets the row pointer and the column, so the caller decides how many bytes a pixel has.
// The result is empty when no pixel passes, which callers must check before using the box.
template <class IsSet>
std::optional<Box> BoundsOf(const QImage& image, IsSet isSet)
{
    std::optional<Box> box;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (!isSet(row, x))
                continue;
            if (!box)
                box = Box{x, y, x, y};
            box->left = std::min(box->left, x);
            box->right = std::max(box->right, x);
            box->top = std::min(box->top, y);
            box->bottom = std::max(box->bottom, y);
        }
    }
    return box;
}

std::optional<Box> SetAlphaBounds(const QImage& image)
{
    return BoundsOf(image, [](const std::uint8_t* row, int x) { return row[4 * x + 3] != 0; });
}

// Rounds up for a value of 0 or more and a positive divisor: 5 by 2 gives (5 + 1) / 2 = 3. Reduced
// images and grids sized this way still cover the last partial block.
int CeilDiv(int value, int by)
{
    return (value + by - 1) / by;
}

// Clamps before the cast, since converting an out-of-range float to a byte is undefined. The
// fraction is dropped, not rounded: 53.9 becomes 53.
std::uint8_t ToByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

/// Each pixel the mean of the 2 radius + 1 around it, along rows and then along columns, with the ends repeated.
void BoxPass(QImage& image, int radius)
{
    const int width = image.width();
    const int height = image.height();
    const int span = 2 * radius + 1;
    std::vector<std::uint8_t> line;
    // The same code serves both directions: `at` maps (line, position) to a pixel, so only the two
    // calls below know which is the row and which the column.
    const auto pass = [&](int count, int length, auto at) {
        // Results are collected here and copied back after the whole line is done. Writing
        // straight into the image would feed averaged pixels back into the running sum.
        line.resize(static_cast<std::size_t>(length) * 4);
        std::uint8_t* const out = line.data();
        for (int index = 0; index < count; ++index) {
            for (int channel = 0; channel < 4; ++channel) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += at(index, std::clamp(k, 0, length - 1))[channel];
                // The window sum slides: one pixel enters and one leaves, so the cost does not
                // depend on the radius. With values 0, 30, 60 and radius 1 the sums are 30, 90 and
                // 150, giving 10, 30 and 50.
                for (int i = 0; i < length; ++i) {
                    out[4 * i + channel] = static_cast<std::uint8_t>(sum / span);
                    sum += at(index, std::min(i + radius + 1, length - 1))[channel];
                    sum -= at(index, std::max(i - radius, 0))[channel];
                }
            }
            for (int i = 0; i < length; ++i)
                std::copy_n(out + 4 * i, 4, at(index, i));
        }
    };
    pass(height, width, [&](int y, int x) { return image.scanLine(y) + 4 * x; });
    pass(width, height, [&](int x, int y) { return image.scanLine(y) + 4 * x; });
}

} // namespace

// Each entry f[i] stands for a parabola with its lowest point at i and height f[i]; d[q] is the
// lowest of them at q. The first loop builds that envelope and the second reads it, in linear
// time. `d` must not overlap `f`, because f is still read while d is written. For f = {0,
// kInfinity, kInfinity} the result is {0, 1, 4}.
void U7Edt1D(const float* f, int n, float* d, int* v, float* z)
{
    if (n <= 0)
        return;
    if (n == 1) {
        d[0] = f[0];
        return;
    }
    // v[0..k] holds the positions of the parabolas in the envelope, and v[k] is the lowest one
    // between z[k] and z[k + 1]. This is why z needs one entry more than v.
    int k = 0;
    v[0] = 0;
    z[0] = -kInfinity;
    z[1] = kInfinity;
    // The place where parabola q meets the last one kept. q is greater than v[k], so the divisor
    // is positive, and from that place rightwards q is the lower one.
    const auto crossing = [&](int q) {
        const float vq = static_cast<float>(v[k]);
        return ((f[q] + static_cast<float>(q) * static_cast<float>(q)) - (f[v[k]] + vq * vq)) /
               (2.0f * static_cast<float>(q) - 2.0f * vq);
    };
    for (int q = 1; q < n; ++q) {
        float s = crossing(q);
        // If q takes over at or before the start of the last parabola's range, that parabola is
        // hidden everywhere and is dropped. The k > 0 test keeps the first entry from being
        // popped.
        while (k > 0 && s <= z[k]) {
            --k;
            s = crossing(q);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInfinity;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        // k never goes back, because q only grows. The kInfinity written after the last range ends
        // this search.
        while (z[k + 1] < static_cast<float>(q))
            ++k;
        const float apart = static_cast<float>(q - v[k]);
        d[q] = apart * apart + f[v[k]];
    }
}

QImage U7OutlineMask(const QImage& mask, int radius)
{
    if (mask.isNull() || mask.format() != QImage::Format_Grayscale8 || radius <= 0)
        return mask;
    const auto inside = BoundsOf(mask, [](const std::uint8_t* row, int x) { return row[x] >= 128; });
    QImage result(mask.size(), QImage::Format_Grayscale8);
    result.fill(0);
    if (!inside)
        return result;

    // Coverage reaches 0 at a distance of radius + 0.5, so a margin of radius + 2 holds the whole
    // soft edge. Pixels outside the region keep the 0 from the fill.
    const Box region = inside->Grown(radius + 2, mask.width(), mask.height());
    const int width = region.Width();
    const int height = region.Height();
    std::vector<float> field(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = mask.constScanLine(region.top + y);
        for (int x = 0; x < width; ++x)
            field[static_cast<std::size_t>(y) * width + x] = row[region.left + x] >= 128 ? 0.0f : kInfinity;
    }
    // One set of work arrays serves both directions, so it is sized for the longer side.
    const int longest = std::max(width, height);
    std::vector<float> in(static_cast<std::size_t>(longest));
    std::vector<float> out(static_cast<std::size_t>(longest));
    std::vector<int> v(static_cast<std::size_t>(longest));
    std::vector<float> z(static_cast<std::size_t>(longest) + 1);
    // Columns first: afterwards each field entry is the squared vertical distance to the nearest
    // inside pixel of its column, or about kInfinity if the column has none. The row pass adds the
    // squared horizontal distance to it, which makes the result exact in two dimensions.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            in[static_cast<std::size_t>(y)] = field[static_cast<std::size_t>(y) * width + x];
        U7Edt1D(in.data(), height, out.data(), v.data(), z.data());
        for (int y = 0; y < height; ++y)
            field[static_cast<std::size_t>(y) * width + x] = out[static_cast<std::size_t>(y)];
    }
    for (int y = 0; y < height; ++y) {
        float* row = &field[static_cast<std::size_t>(y) * width];
        U7Edt1D(row, width, out.data(), v.data(), z.data());
        std::uint8_t* target = result.scanLine(region.top + y) + region.left;
        for (int x = 0; x < width; ++x) {
            // The transform yields squared distances, so the root is needed before comparing with
            // the radius.
            const float distance = std::sqrt(std::max(out[static_cast<std::size_t>(x)], 0.0f));
            // For radius 3, a distance of 2.5 or less gives 255, exactly 3 gives 0.5 or 128, and
            // 3.5 or more gives 0. Inside pixels have distance 0 and become fully 255, whatever
            // grey they had.
            target[x] = static_cast<std::uint8_t>(
                std::lroundf(255.0f * std::clamp(static_cast<float>(radius) + 0.5f - distance, 0.0f, 1.0f)));
        }
    }
    return result;
}

QImage U7DilateGray(const QImage& mask, int radius)
{
    if (mask.isNull() || mask.format() != QImage::Format_Grayscale8 || radius <= 0)
        return mask;
    const auto set = BoundsOf(mask, [](const std::uint8_t* row, int x) { return row[x] != 0; });
    if (!set)
        return mask;

    int r = std::min(radius, 64);
    // The region is grown by the full-size radius, so this has to come before r is divided by the
    // scale.
    Box region = set->Grown(r, mask.width(), mask.height());
    const int scale = r >= 12 ? 4 : r >= 6 ? 2 : 1;
    QImage work = mask;
    if (scale > 1) {
        work = mask.scaled(std::max(CeilDiv(mask.width(), scale), 1), std::max(CeilDiv(mask.height(), scale), 1),
                           Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Left and top round down, right and bottom round up, so the reduced box still covers the
        // full-size one.
        region = {region.left / scale, region.top / scale, std::min(CeilDiv(region.right, scale), work.width() - 1),
                  std::min(CeilDiv(region.bottom, scale), work.height() - 1)};
        // Rounded up so that the reach is not shortened: radius 13 at scale 4 becomes 4 cells, or
        // 16 pixels.
        r = std::max(CeilDiv(r, scale), 1);
    }

    const int width = work.width();
    const int height = work.height();
    // The square maximum is split into a row maximum and then a column maximum of that, which
    // gives the same values for about 2 (2r + 1) reads per pixel instead of (2r + 1) squared. Each
    // step needs its own target, or grown pixels would grow again.
    QImage across(work.size(), QImage::Format_Grayscale8);
    across.fill(0);
    for (int y = region.top; y <= region.bottom; ++y) {
        const std::uint8_t* source = work.constScanLine(y);
        std::uint8_t* target = across.scanLine(y);
        for (int x = region.left; x <= region.right; ++x) {
            std::uint8_t high = 0;
            // Stops at 255, since no byte can be higher.
            for (int k = std::max(x - r, 0); k <= std::min(x + r, width - 1) && high < 255; ++k)
                high = std::max(high, source[k]);
            target[x] = high;
        }
    }
    QImage result(work.size(), QImage::Format_Grayscale8);
    result.fill(0);
    for (int y = region.top; y <= region.bottom; ++y) {
        std::uint8_t* target = result.scanLine(y);
        for (int x = region.left; x <= region.right; ++x) {
            std::uint8_t high = 0;
            // This may read rows of `across` above or below the region; they are 0 from the fill
            // and do not change the maximum.
            for (int k = std::max(y - r, 0); k <= std::min(y + r, height - 1) && high < 255; ++k)
                high = std::max(high, across.constScanLine(k)[x]);
            target[x] = high;
        }
    }
    // Brings the reduced result back to the exact mask size. Nearest-pixel scaling keeps the
    // values as they are but leaves edges in steps of about `scale` pixels.
    if (scale > 1)
        result = result.scaled(mask.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return result;
}

QImage U7BlurRgbaSeparable(const QImage& image, int radius, float gainBase, int blurSize)
{
    // One valid size is enough. When blurSize is at least 1 it takes precedence, and radius and
    // gainBase have no effect.
    if (image.isNull() || (blurSize < 1 && radius < 1))
        return image;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const auto set = SetAlphaBounds(rgba);
    if (!set)
        return rgba;

    const bool pixelMode = blurSize >= 1;
    const int r = std::clamp(radius, 1, 24);
    // Room for the blur to spread into, with an upper limit. Radius 4 gives 6 * 4 + 8 = 32 pixels,
    // and radius 15 or more gives 96.
    const int margin = pixelMode ? std::min(blurSize + 8, 160) : std::min(6 * r + 8, 96);
    const Box region = set->Grown(margin, rgba.width(), rgba.height());
    const int cw = region.Width();
    const int ch = region.Height();
    // A copy of its own, so the passes below write to it without touching `rgba`.
    QImage work = rgba.copy(region.left, region.top, cw, ch);

    // Wide blurs run on fewer pixels. In radius mode the area counts too: even radius 1 drops to
    // half size above 60000 pixels and to quarter size above 180000.
    int scale = 1;
    if (pixelMode)
        scale = blurSize <= 20 ? 1 : blurSize <= 48 ? 2 : 4;
    else if (r >= 8 || cw * ch > 180000)
        scale = 4;
    else if (r >= 3)
        scale = 2;
    else
        scale = cw * ch <= 60000 ? 1 : 2;
    if (scale > 1)
        work = work.scaled(std::max(CeilDiv(cw, scale), 1), std::max(CeilDiv(ch, scale), 1), Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);

    // The box radius is in reduced pixels, so it is divided by the scale. A blurSize of 20 at
    // scale 1 and one of 40 at scale 2 both give 11.76, rounded to 12. In radius mode, 9 at scale
    // 4 gives 3 * 5 / 4 = 3.75, rounded up to 4.
    const int box =
        pixelMode
            ? std::clamp(
                  static_cast<int>(std::lroundf(static_cast<float>(blurSize) / (static_cast<float>(scale) * 1.7f))), 1,
                  48)
            : std::clamp(
                  static_cast<int>(std::ceil(std::sqrt(static_cast<float>(r)) * 5.0f / static_cast<float>(scale))), 1,
                  64);
    for (int pass = 0; pass < 3; ++pass)
        BoxPass(work, box);

    // The gain multiplies colour and alpha alike and clamps at 255. It runs on the reduced image,
    // where there are fewer pixels to visit.
    if (!pixelMode) {
        const float gain = std::pow(gainBase, 2.0f * static_cast<float>(r));
        if (gain != 1.0f) {
            for (int y = 0; y < work.height(); ++y) {
                std::uint8_t* row = work.scanLine(y);
                for (int i = 0; i < 4 * work.width(); ++i)
                    row[i] = ToByte(static_cast<float>(row[i]) * gain);
            }
        }
    }
    // Smooth scaling may return another pixel format, and the row copy below relies on four bytes
    // in RGBA order.
    if (scale > 1)
        work = work.scaled(cw, ch, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGBA8888);

    QImage result(rgba.size(), QImage::Format_RGBA8888);
    result.fill(Qt::transparent);
    for (int y = 0; y < ch; ++y)
        std::copy_n(work.constScanLine(y), 4 * cw, result.scanLine(region.top + y) + 4 * region.left);
    return result;
}

void U7ApplyGlowGain(QImage& image, const QColor& color, float gain)
{
    if (image.format() != QImage::Format_RGBA8888)
        return;
    // There are only 256 possible alphas, so the rounding and clamping are done once for each.
    // With a gain of 1.5, 100 becomes 150 and 200 is held at 255.
    std::uint8_t table[256];
    for (int a = 0; a < 256; ++a)
        table[a] = static_cast<std::uint8_t>(std::clamp(std::lroundf(static_cast<float>(a) * gain), 0L, 255L));
    const auto red = static_cast<std::uint8_t>(color.red());
    const auto green = static_cast<std::uint8_t>(color.green());
    const auto blue = static_cast<std::uint8_t>(color.blue());
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            if (pixel[3] == 0)
                continue;
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            pixel[3] = table[pixel[3]];
        }
    }
}

void U7ApplyGlowFalloff(QImage& image, float strength)
{
    if (image.format() != QImage::Format_RGBA8888)
        return;
    // Strength both scales the alpha and sets its curve: the exponent runs from 1.7 at 0 down to
    // 0.8 at 1. At strength 0 every alpha becomes 0 and the glow disappears.
    const float k = std::clamp(strength, 0.0f, 1.0f);
    const float power = 1.7f - 0.9f * k;
    float alphas[256] = {};
    float gains[256] = {};
    // Starts at 1 because the gain divides by the share; pixels with alpha 0 are skipped below.
    // For strength 0.5 and alpha 128 the exponent is 1.25, the new alpha 53 and the colour gain
    // about 0.42.
    for (int a = 1; a < 256; ++a) {
        const float share = static_cast<float>(a) / 255.0f;
        const float e = k * std::pow(share, power);
        alphas[a] = 255.0f * e;
        gains[a] = e / share;
    }
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const int a = pixel[3];
            if (a == 0)
                continue;
            // The limit matters at high strength, where the gain can pass 1: at strength 1 and
            // half alpha it is about 1.15.
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(std::min(static_cast<float>(pixel[c]) * gains[a], 255.0f));
            pixel[3] = ToByte(alphas[a]);
        }
    }
}

// Brightness along a ray, with x as the share of its length: 1 at the start, about 0.33 halfway, 0
// from the end on. The max keeps the base from going negative, for which pow with this exponent
// gives NaN.
float U7RayFalloff(float x)
{
    return std::pow(std::max(1.0f - x, 0.0f), 1.6f);
}

void U7ScatterZoomRays(QImage& destination, const QImage& source, const QColor& color, float centerX, float centerY,
                       float length, float strength)
{
    if (destination.isNull() || source.isNull() || destination.size() != source.size() || length < 1 || strength <= 0 ||
        destination.format() != QImage::Format_RGBA8888 || source.format() != QImage::Format_RGBA8888)
        return;
    const auto set = SetAlphaBounds(source);
    if (!set)
        return;

    const int width = source.width();
    const int height = source.height();
    // Rays are traced in cells of g by g pixels. From here on, n0..q0 and p0..m0 are the inclusive
    // cell columns and rows that rays can reach, clipped to the image.
    const int g = length > 200 ? 4 : 2;
    const int margin = static_cast<int>(std::ceil(length)) + 2 * g;
    const int n0 = std::max((set->left - margin) / g, 0);
    const int p0 = std::max((set->top - margin) / g, 0);
    const int q0 = std::min((set->right + margin) / g, CeilDiv(width, g) - 1);
    const int m0 = std::min((set->bottom + margin) / g, CeilDiv(height, g) - 1);
    if (q0 < n0 || m0 < p0)
        return;

    // The share of each cell that is covered.
    const int cellLeft = set->left / g;
    const int cellTop = set->top / g;
    const int cellColumns = set->right / g - cellLeft + 1;
    const int cellRows = set->bottom / g - cellTop + 1;
    std::vector<float> density(static_cast<std::size_t>(cellColumns) * cellRows);
    // Scaled so that a cell whose pixels are all opaque sums to 1. The source is read completely
    // here, before anything is written to the destination.
    const float perPixel = 1.0f / (static_cast<float>(g * g) * 255.0f);
    for (int y = set->top; y <= set->bottom; ++y) {
        const std::uint8_t* row = source.constScanLine(y);
        for (int x = set->left; x <= set->right; ++x)
            density[static_cast<std::size_t>(y / g - cellTop) * cellColumns + (x / g - cellLeft)] +=
                static_cast<float>(row[4 * x + 3]) * perPixel;
    }

    // One step is one cell. Length 100 has g = 2 and 50 steps; at step 25 and strength 1 the
    // weight is 0.33 * 0.12 * 2, about 0.08. The factor g makes up for taking one step per g
    // pixels.
    const float cellLength = length / static_cast<float>(g);
    const int steps = std::max(static_cast<int>(std::lroundf(cellLength)), 1);
    std::vector<float> weights(static_cast<std::size_t>(steps) + 1);
    for (int k = 1; k <= steps; ++k)
        weights[static_cast<std::size_t>(k)] =
            U7RayFalloff(static_cast<float>(k) / cellLength) * strength * 0.12f * static_cast<float>(g);

    // The grid has one spare cell on each side, hence 3 and not 1, and `at` shifts by one to
    // match. Columns n0 - 1 to q0 + 1 are valid, so neighbour access needs no checks.
    const int columns = q0 - n0 + 3;
    const int rows = m0 - p0 + 3;
    std::vector<float> sum(static_cast<std::size_t>(columns) * rows);
    const auto at = [&](std::vector<float>& grid, int x, int y) -> float& {
        return grid[static_cast<std::size_t>(y - p0 + 1) * columns + (x - n0 + 1)];
    };
    const float cx = centerX / static_cast<float>(g);
    const float cy = centerY / static_cast<float>(g);
    for (int row = 0; row < cellRows; ++row) {
        for (int column = 0; column < cellColumns; ++column) {
            const float d = density[static_cast<std::size_t>(row) * cellColumns + column];
            if (d < 0.02f)
                continue;
            const int x = cellLeft + column;
            const int y = cellTop + row;
            const float vx = static_cast<float>(x) - cx;
            const float vy = static_cast<float>(y) - cy;
            const float away = std::sqrt(vx * vx + vy * vy);
            // A cell this near the centre has no clear direction, and at the centre itself the
            // division by `away` would be by zero.
            if (away < 0.5f)
                continue;
            float px = static_cast<float>(x);
            float py = static_cast<float>(y);
            for (int k = 1; k <= steps; ++k) {
                px += vx / away;
                py += vy / away;
                // Keeps x0 + 1 and y0 + 1 inside the grid. Leaving the loop is enough, because a
                // straight ray that has left the box does not come back.
                if (px < static_cast<float>(n0 - 1) || py < static_cast<float>(p0 - 1) ||
                    px >= static_cast<float>(q0) || py >= static_cast<float>(m0))
                    break;
                const float amount = d * weights[static_cast<std::size_t>(k)];
                const int x0 = static_cast<int>(std::floor(px));
                const int y0 = static_cast<int>(std::floor(py));
                const float fx = px - static_cast<float>(x0);
                const float fy = py - static_cast<float>(y0);
                // Splits the amount over the four cells around the point by nearness; the shares
                // add up to 1, so no light is lost. At fx = 0.25 and fy = 0, three quarters go to
                // x0 and one quarter to x0 + 1.
                at(sum, x0, y0) += amount * (1 - fx) * (1 - fy);
                at(sum, x0 + 1, y0) += amount * fx * (1 - fy);
                at(sum, x0, y0 + 1) += amount * (1 - fx) * fy;
                at(sum, x0 + 1, y0 + 1) += amount * fx * fy;
            }
        }
    }

    // A 3 by 3 mean softens the gaps between neighbouring rays. It needs a second grid so that it
    // reads unsmoothed values only; the spare border of that grid stays 0, which lets the edge
    // fade out.
    std::vector<float> smooth(sum.size());
    for (int y = p0; y <= m0; ++y) {
        for (int x = n0; x <= q0; ++x) {
            float total = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    total += at(sum, x + i, y + j);
            at(smooth, x, y) = total * 0.11111111f;
        }
    }

    const float colour[3] = {static_cast<float>(color.red()), static_cast<float>(color.green()),
                             static_cast<float>(color.blue())};
    // Maps a pixel centre to the cell at or before it and the share of the way to the next one.
    // With g = 2, pixel 3 lies at 3.5 / 2 - 0.5 = 1.25, so cell 1 and share 0.25. The clamp keeps
    // both cells inside the bordered grid.
    const auto cellOf = [&](int pixel, int low, int high, int& cell, float& share) {
        const float place = (static_cast<float>(pixel) + 0.5f) / static_cast<float>(g) - 0.5f;
        cell = static_cast<int>(std::floor(place));
        share = place - static_cast<float>(cell);
        cell = std::clamp(cell, low - 1, high);
    };
    for (int j = std::max(p0 * g, 0); j < std::min((m0 + 1) * g, height); ++j) {
        int y0 = 0;
        float fy = 0;
        cellOf(j, p0, m0, y0, fy);
        std::uint8_t* row = destination.scanLine(j);
        for (int i = std::max(n0 * g, 0); i < std::min((q0 + 1) * g, width); ++i) {
            int x0 = 0;
            float fx = 0;
            cellOf(i, n0, q0, x0, fx);
            const float v = at(smooth, x0, y0) * (1 - fx) * (1 - fy) + at(smooth, x0 + 1, y0) * fx * (1 - fy) +
                            at(smooth, x0, y0 + 1) * (1 - fx) * fy + at(smooth, x0 + 1, y0 + 1) * fx * fy;
            if (v <= 0.002f)
                continue;
            std::uint8_t* pixel = row + 4 * i;
            // Overlapping rays can add up to more than 1, which would make the remaining share of
            // the destination negative.
            const float a = std::min(v, 1.0f);
            // Source-over for straight alpha: the colours are weighted by their alphas and divided
            // by the total. Over an opaque pixel, a = 0.25 keeps 0.75 of the old colour; over a
            // clear one, the result is the pure ray colour with alpha a.
            const float below = static_cast<float>(pixel[3]) / 255.0f * (1 - a);
            const float out = below + a;
            if (out <= 0)
                continue;
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(
                    std::min((static_cast<float>(pixel[c]) * below + colour[c] * a) / out, 255.0f));
            pixel[3] = static_cast<std::uint8_t>(std::min(255.0f * out, 255.0f));
        }
    }
}

} // namespace u7_vout_detail
