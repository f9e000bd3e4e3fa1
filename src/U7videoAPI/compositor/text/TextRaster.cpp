/*
 * Paints a text on the CPU into one straight-alpha RGBA8888 image the size of the canvas. Glyph
 * bitmaps are read as distance fields and turned into coverage, which is either blended straight
 * in as the fill or gathered into a grey mask from which shadow, extrusion, glow and outlines are
 * made. The entry point at the end stacks the layers its bit set asks for, from the background
 * plate up to the foreground plate, so the order of its blocks is the order of depth. Layout
 * coordinates count rows upward from the bottom while image rows count downward, so code that
 * crosses between them uses `height - 1 - row`.
 */
#include "compositor/text/TextRaster.h"

#include "compositor/text/TextRasterFilters.h"
#include "text/GlyphCache.h"
#include "text/TextGradientFill.h"
#include "text/TextStyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

namespace u7_vout_detail {
namespace {

/// Where a glyph's distance field ends, and over how much of it its edge fades at least.
constexpr float kRegularEdge = 0.5f;
// A lower threshold takes in more of the field, which thickens the strokes. With the smallest
// fade, a field value of 0.4 is outside a regular glyph (below 0.45) but fully inside a bold one
// (above 0.35).
constexpr float kBoldEdge = 0.3f;
// Half the width of the narrowest fade: with the regular edge, coverage climbs from 0 at a field
// value of 0.45 to 1 at 0.55.
constexpr float kSmoothing = 0.05f;
// Coverage this small is about a quarter of one byte step, so such pixels are skipped rather than
// blended.
constexpr float kNoCoverage = 0.001f;
// Radians when compared with a rotation; the same bound also tells whether a shear counts as none.
constexpr float kNoTurn = 1e-5f;

std::uint8_t ToByte(float value)
{
    // The clamp has to come before the cast, since converting an out-of-range float to a byte is
    // undefined. The cast cuts the fraction off, so 166.7 becomes 166.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

float Frac(float value)
{
    // Using floor keeps the result positive for negative input: -0.25 gives 0.75. A tiny negative
    // value can round up to exactly 1, which is why callers clamp the index they derive from it.
    return value - std::floor(value);
}

// Channels run from 0 to 255, not 0 to 1; alpha travels separately as a float share.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb RgbOf(const QColor& color)
{
    return {static_cast<float>(color.red()), static_cast<float>(color.green()), static_cast<float>(color.blue())};
}

/// A colour of straight alpha `a` (0..1) over a straight-alpha pixel.
void BlendPixel(std::uint8_t* pixel, const Rgb& color, float a)
{
    if (a <= kNoCoverage)
        return;
    // Source-over for colours that are not premultiplied: each side is weighted by the alpha it
    // contributes, and the sum is divided by the resulting alpha. Painting red 200 at 0.5 over red
    // 100 at alpha 0.5 gives an alpha of 0.75 and a red of (100 * 0.25 + 200 * 0.5) / 0.75, about
    // 166. Over a fully transparent pixel the old colour has no weight, so no dark fringe appears.
    const float below = static_cast<float>(pixel[3]) / 255.0f;
    const float out = a + below * (1 - a);
    if (out <= 0)
        return;
    const float kept = below * (1 - a);
    pixel[0] = ToByte((static_cast<float>(pixel[0]) * kept + color.r * a) / out);
    pixel[1] = ToByte((static_cast<float>(pixel[1]) * kept + color.g * a) / out);
    pixel[2] = ToByte((static_cast<float>(pixel[2]) * kept + color.b * a) / out);
    pixel[3] = ToByte(255.0f * out);
}

QImage Transparent(QSize size)
{
    QImage image(size, QImage::Format_RGBA8888);
    // A new QImage holds uninitialised pixels, and blending reads what lies below, so the fill
    // cannot be left out.
    image.fill(Qt::transparent);
    return image;
}

float U7SmoothStep(float e0, float e1, float x)
{
    // Equal or reversed edges become a hard step, which also keeps the division below from
    // dividing by zero.
    if (e0 >= e1)
        return x >= e1 ? 1.0f : 0.0f;
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// The texel under a point of the canvas (shares of it, v upward), stretched over it or repeated at the image's size.
Rgb U7SampleDecalRgb(const QImage& image, float u, float v, bool stretch, int canvasWidth, int canvasHeight)
{
    if (image.isNull() || canvasWidth <= 0 || canvasHeight <= 0)
        return {};
    // Repeating turns the share of the canvas into a count of images: on a canvas 400 wide with an
    // image 100 wide, u runs from 0 to 4 and its fraction starts over four times.
    if (!stretch) {
        u *= static_cast<float>(canvasWidth) / static_cast<float>(image.width());
        v *= static_cast<float>(canvasHeight) / static_cast<float>(image.height());
    }
    const int column = std::clamp(static_cast<int>(static_cast<float>(image.width()) * Frac(u)), 0, image.width() - 1);
    // v grows upward but image rows grow downward, hence the flip. At v = 0 the product equals the
    // image height, one past the last row, and the clamp brings it back.
    const int row =
        std::clamp(static_cast<int>(static_cast<float>(image.height()) * (1 - Frac(v))), 0, image.height() - 1);
    // Four bytes a texel in RGBA order are assumed, so the image must be RGBA8888 already. The
    // texel's alpha is not used.
    const std::uint8_t* texel = image.constScanLine(row) + 4 * column;
    return {static_cast<float>(texel[0]), static_cast<float>(texel[1]), static_cast<float>(texel[2])};
}

float U7SampleGrayBilinear(const QImage& bitmap, float u, float v)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    if (width < 1 || height < 1)
        return 0;
    // Points beyond the outermost texel centres take the value of the nearest edge texel. The
    // callers rely on this, as they sample up to a whole texel outside the bitmap, and further
    // still when measuring the edge width.
    u = std::clamp(u, 0.0f, static_cast<float>(width - 1));
    v = std::clamp(v, 0.0f, static_cast<float>(height - 1));
    const int x0 = std::clamp(static_cast<int>(std::floor(u)), 0, width - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(v)), 0, height - 1);
    // On the last column or row both neighbours are the same texel, so no read goes past the
    // bitmap.
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const float fx = u - static_cast<float>(x0);
    const float fy = v - static_cast<float>(y0);
    const auto at = [&](int x, int y) { return static_cast<float>(bitmap.constScanLine(y)[x]) / 255.0f; };
    const float top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const float bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

/// Where one glyph's bitmap goes: its lower-left corner in layout pixels, turned about the pivot and slanted. A glyph
/// placed on a path lies between pixels: `x` and `y` are rounded and `apartX`, `apartY` what the rounding left out.
struct GlyphPlace {
    int x = 0;
    int y = 0;
    // What rounding left over, at most half a pixel either way. Any value but zero sends the glyph
    // through the resampling branch of `CoverGlyph`.
    float apartX = 0;
    float apartY = 0;
    // Radians, counterclockwise as seen on screen because layout y points up.
    float rotation = 0;
    float pivotX = 0;
    float pivotY = 0;
    // Columns moved to the right for each layout row upward, measured from the bottom of the
    // canvas and not from the glyph: a shear of 0.2 moves a point at y = 50 by 10 pixels.
    float shear = 0;
};

// Both ends are inclusive, so right = -1 makes the default box empty. Clipping a glyph that lies
// wholly off the canvas likewise leaves right below left or bottom below top, and the loops over
// it do not run.
struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;
};

PixelBox U7RotatedGlyphDstBounds(const GlyphPlace& place, int width, int height, QSize canvas)
{
    // The corners are turned first and slanted second; `U7InverseMapGlyphSample` undoes the two in
    // the opposite order. Changing the order in only one of them would clip turned italics or
    // sample them in the wrong place.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    float lowColumn = 1e30f, highColumn = -1e30f, lowRow = 1e30f, highRow = -1e30f;
    const float c = std::cos(place.rotation);
    const float s = std::sin(place.rotation);
    for (const auto& corner : corners) {
        float x = static_cast<float>(place.x) + place.apartX + corner[0] * static_cast<float>(width);
        float y = static_cast<float>(place.y) + place.apartY + corner[1] * static_cast<float>(height);
        if (std::abs(place.rotation) > kNoTurn) {
            const float dx = x - place.pivotX;
            const float dy = y - place.pivotY;
            x = dx * c - dy * s + place.pivotX;
            y = dx * s + dy * c + place.pivotY;
        }
        const float column = x + y * place.shear;
        const float row = static_cast<float>(canvas.height()) - 1 - y;
        lowColumn = std::min(lowColumn, column);
        highColumn = std::max(highColumn, column);
        lowRow = std::min(lowRow, row);
        highRow = std::max(highRow, row);
    }
    // The extra pixel on each side leaves room for rounding and for the fringe of one texel that
    // the inverse mapping accepts. Clipping to the canvas here is what lets the visitors write
    // pixels without checking bounds.
    return {std::max(static_cast<int>(std::floor(lowColumn)) - 1, 0),
            std::max(static_cast<int>(std::floor(lowRow)) - 1, 0),
            std::min(static_cast<int>(std::ceil(highColumn)) + 1, canvas.width() - 1),
            std::min(static_cast<int>(std::ceil(highRow)) + 1, canvas.height() - 1)};
}

/// The bitmap point under a canvas pixel, or false when the pixel lies off the bitmap. The pixel's centre is turned
/// and sheared back, as the GPU interpolates a turned or slanted quad at the centres of its pixels: from a corner the
/// slant of italics would move every sample a tenth of a pixel.
bool U7InverseMapGlyphSample(int column, int row, int canvasHeight, const GlyphPlace& place, int width, int height,
                             float& u, float& v)
{
    constexpr float kCentre = 0.5f;
    const float ly = static_cast<float>(canvasHeight - row - 1) + kCentre;
    // The slant is taken off first, using the height above the canvas bottom just as the forward
    // mapping did, and only then is the point turned back.
    const float lx = static_cast<float>(column) + kCentre - ly * place.shear;
    float rx = lx;
    float ry = ly;
    if (std::abs(place.rotation) > kNoTurn) {
        const float c = std::cos(place.rotation);
        const float s = std::sin(place.rotation);
        rx = (lx - place.pivotX) * c + (ly - place.pivotY) * s + place.pivotX;
        ry = (ly - place.pivotY) * c - (lx - place.pivotX) * s + place.pivotY;
    }
    // Texel centres lie half a texel in from the bitmap's corner.
    u = rx - kCentre - (static_cast<float>(place.x) + place.apartX);
    // Bitmap rows run downward, so height is subtracted from. For an unturned glyph 10 rows tall
    // at y = 0, the lowest canvas row has its centre at 0.5 and v = 10 - 0.5 - 0.5 = 9, the last
    // bitmap row.
    v = static_cast<float>(height) - kCentre - (ry - (static_cast<float>(place.y) + place.apartY));
    // Valid texel centres span 0 to size - 1, so these limits admit one texel more on every side,
    // where the sampler repeats the edge. `u` and `v` are set even when the result is false, and
    // the field lookup in `CoverGlyph` depends on that.
    return u >= -1 && v >= -1 && u <= static_cast<float>(width) && v <= static_cast<float>(height);
}

/// How far the field changes from one pixel to the next, across and down together, measured as the text program's
/// fwidth does on the GPU: within each square of 2 x 2 pixels from the bottom-left corner of the target, across along
/// the pixel's own row and down along its own column. The edge fades over that much of the field, or over the
/// smoothing where the field changes less, so that both backends draw the same edges. `field(column, layoutRow)`.
template <class Field>
float EdgeWidth(const Field& field, int column, int layoutRow)
{
    // Clearing the lowest bit finds the start of the pair: columns 4 and 5 both compare 4 with 5.
    // The partner may lie outside the glyph or the canvas, so `field` must accept such positions.
    const int left = column & ~1;
    const int bottom = layoutRow & ~1;
    const float across = field(left + 1, layoutRow) - field(left, layoutRow);
    const float down = field(column, bottom + 1) - field(column, bottom);
    // Changes of 0.04 across and 0.03 down give a fade of 0.07 to each side of the threshold,
    // while a flat area falls back to the smoothing of 0.05, so the fade never has zero width.
    return std::max(std::abs(across) + std::abs(down), kSmoothing);
}

/// Visits the canvas pixels a glyph covers with their coverage (0..1) before any alpha.
template <class Visit>
void CoverGlyph(const QImage& bitmap, const GlyphPlace& place, QSize canvas, float threshold, Visit visit)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    // Further from the edge than a field of this spread changes in a pixel, the coverage is 0 or 1 whatever the edge
    // width, so the neighbours need not be read.
    constexpr float kBeyondAnyEdge = 0.25f;
    // The value is compared with the threshold by a smooth step centred on it, so a field exactly
    // at the threshold gives a coverage of one half. `field` is only consulted near the edge,
    // which spares four lookups for the other pixels.
    const auto coverage = [&](float value, const auto& field, int column, int layoutRow) {
        const float edge =
            std::abs(value - threshold) < kBeyondAnyEdge ? EdgeWidth(field, column, layoutRow) : kSmoothing;
        return U7SmoothStep(threshold - edge, threshold + edge, value);
    };
    // An upright glyph on whole pixels maps each bitmap byte to one canvas pixel, so it needs no
    // resampling and stays sharp. Rotation, slant or a fractional position each rule this out.
    if (std::abs(place.rotation) <= kNoTurn && std::abs(place.shear) <= kNoTurn && place.apartX == 0 &&
        place.apartY == 0) {
        // Beyond the bitmap its nearest edge, as a texture clamped to its edge gives.
        const auto field = [&](int column, int layoutRow) {
            const int c = std::clamp(column - place.x, 0, width - 1);
            const int k = std::clamp(place.y + height - 1 - layoutRow, 0, height - 1);
            return static_cast<float>(bitmap.constScanLine(k)[c]) / 255.0f;
        };
        for (int k = 0; k < height; ++k) {
            // Bitmap row 0 is the top of the glyph. With a canvas 100 high and a glyph 20 rows
            // tall at y = 10, k = 0 lies on layout row 29, image row 70, and k = 19 on image row
            // 89.
            const int layoutRow = place.y + height - 1 - k;
            const int row = canvas.height() - 1 - layoutRow;
            if (row < 0 || row >= canvas.height())
                continue;
            const std::uint8_t* bytes = bitmap.constScanLine(k);
            for (int c = 0; c < width; ++c) {
                const int column = place.x + c;
                // Pixels with zero coverage are visited as well, so visitors have to filter them
                // out themselves.
                if (column >= 0 && column < canvas.width())
                    visit(column, row, coverage(static_cast<float>(bytes[c]) / 255.0f, field, column, layoutRow));
            }
        }
        return;
    }
    const PixelBox box = U7RotatedGlyphDstBounds(place, width, height, canvas);
    const auto field = [&](int column, int layoutRow) {
        float u = 0;
        float v = 0;
        // The returned bool is left aside on purpose: the neighbours of an edge pixel may lie off
        // the bitmap, and the sampler then repeats its edge.
        U7InverseMapGlyphSample(column, canvas.height() - 1 - layoutRow, canvas.height(), place, width, height, u, v);
        return U7SampleGrayBilinear(bitmap, u, v);
    };
    for (int row = box.top; row <= box.bottom; ++row) {
        for (int column = box.left; column <= box.right; ++column) {
            float u = 0;
            float v = 0;
            if (U7InverseMapGlyphSample(column, row, canvas.height(), place, width, height, u, v))
                visit(column, row,
                      coverage(U7SampleGrayBilinear(bitmap, u, v), field, column, canvas.height() - 1 - row));
        }
    }
}

/// Paints the glyphs of one text, with their fields looked up once.
class GlyphRaster {
public:
    // Keeps a reference to `param` and does not copy it, so `param` has to outlive this object and
    // its glyph table must not change meanwhile.
    GlyphRaster(const DecoratedLetterParam& param)
        : m_param(param), m_threshold(param.bold ? kBoldEdge : kRegularEdge), m_shear(param.Slant())
    {
        // Comes before the loop because the loop reads the image of each glyph.
        GlyphCache::Instance().Prepare(param.characterGlyph);
        for (const auto& [code, glyph] : param.characterGlyph) {
            QImage field = glyph.Image();
            // Coverage is read as one byte a pixel, so other formats are left out along with null
            // and empty images. A code missing from `m_fields` is skipped when glyphs are placed,
            // so such a character simply draws nothing.
            if (!field.isNull() && field.format() == QImage::Format_Grayscale8 && field.width() > 0 &&
                field.height() > 0)
                m_fields.emplace(code, std::move(field));
        }
        if (!param.fontTexture.isNull())
            m_fillTexture = param.fontTexture.convertToFormat(QImage::Format_RGBA8888);
        const bool gradient = param.gradient && param.gradient->stops.size() >= 2 &&
                              param.gradientContentRect.width() >= 1 && param.gradientContentRect.height() >= 1;
        // A fill texture wins over a gradient, and a gradient counts only with at least two stops
        // and a content rectangle of at least one pixel each way. Otherwise the plain colour is
        // used, so `FillAt` can sample the gradient without checking again.
        m_useGradient = m_fillTexture.isNull() && gradient;
    }

    /// The coverage of every glyph, moved by `shift` in layout pixels.
    QImage Mask(QPoint shift = {}) const
    {
        QImage mask(m_param.size, QImage::Format_Grayscale8);
        mask.fill(0);
        ForEachGlyph(shift, [&](const QImage& bitmap, const GlyphPlace& place) {
            CoverGlyph(bitmap, place, m_param.size, m_threshold, [&](int column, int row, float coverage) {
                if (coverage <= kNoCoverage)
                    return;
                std::uint8_t& byte = mask.scanLine(row)[column];
                // Overlapping glyphs keep the stronger coverage instead of adding up, so the mask
                // has no brighter seams where letters touch, and the order of the glyphs does not
                // matter.
                byte = std::max(byte, ToByte(255.0f * coverage));
            });
        });
        return mask;
    }

    /// The glyphs in their fill, and the underline.
    void PaintFill(QImage& canvas) const
    {
        ForEachGlyph({}, [&](const QImage& bitmap, const GlyphPlace& place) {
            CoverGlyph(bitmap, place, m_param.size, m_threshold, [&](int column, int row, float coverage) {
                if (coverage <= kNoCoverage)
                    return;
                // The fill is looked up by canvas position and not by glyph position, so a texture
                // or gradient runs on across the letters.
                const int layoutRow = m_param.size.height() - 1 - row;
                BlendPixel(canvas.scanLine(row) + 4 * column, FillAt(column, layoutRow), coverage);
            });
        });
        if (m_param.underLine)
            PaintUnderline(canvas);
    }

private:
    template <class Visit>
    void ForEachGlyph(QPoint shift, Visit visit) const
    {
        // Added only to characters laid out in lines; those on a path bring their own position and
        // take just the shift.
        const QPoint offset = m_param.centerOffset;
        for (const LineLayout& line : m_param.lines) {
            for (const Character& character : line.characters) {
                const auto field = m_fields.find(character.code);
                if (field == m_fields.end())
                    continue;
                // This cannot throw: each key of `m_fields` was taken from this same table.
                const CharacterGlyph& glyph = m_param.characterGlyph.at(character.code);
                const int rows = field->second.height();
                GlyphPlace place{.shear = m_shear};
                if (character.onPath) {
                    // On a path it is the middle of the glyph's baseline that is placed, turned about that point.
                    const float px = static_cast<float>(shift.x()) + character.pathX;
                    const float py = static_cast<float>(shift.y()) + character.pathY;
                    // A glyph without an advance is centred by its width instead.
                    const float advance =
                        glyph.advanceX > 0 ? static_cast<float>(glyph.advanceX) : static_cast<float>(glyph.width);
                    // As the GPU draws it, between pixels where the path puts it there.
                    const float left = static_cast<float>(glyph.left) + px - advance * 0.5f;
                    // `top` rows of the bitmap rise above the baseline and the rest hang below it:
                    // with 30 rows and a top of 24, the lower edge lies 6 pixels under the path
                    // point.
                    const float bottom = py - static_cast<float>(rows - glyph.top);
                    place.x = static_cast<int>(std::lroundf(left));
                    place.y = static_cast<int>(std::lroundf(bottom));
                    place.apartX = left - static_cast<float>(place.x);
                    place.apartY = bottom - static_cast<float>(place.y);
                    place.rotation = character.pathAngle;
                    place.pivotX = px;
                    place.pivotY = py;
                } else {
                    // All terms are whole pixels, so nothing is left apart, and upright text takes
                    // the direct branch of `CoverGlyph`.
                    place.x = shift.x() + offset.x() + character.x + glyph.left + line.x;
                    place.y = shift.y() + offset.y() + character.y + glyph.top - rows + line.y;
                    place.pivotX = static_cast<float>(place.x) + static_cast<float>(field->second.width()) * 0.5f;
                    place.pivotY = static_cast<float>(place.y) + static_cast<float>(rows) * 0.5f;
                }
                visit(field->second, place);
            }
        }
    }

    Rgb FillAt(int column, int layoutRow) const
    {
        // Fills are sampled at the centre of the pixel, in layout pixels with y upward, which is
        // the direction `U7SampleDecalRgb` expects for its v.
        const float x = static_cast<float>(column) + 0.5f;
        const float y = static_cast<float>(layoutRow) + 0.5f;
        if (!m_fillTexture.isNull())
            return U7SampleDecalRgb(m_fillTexture, x / static_cast<float>(m_param.size.width()),
                                    y / static_cast<float>(m_param.size.height()), m_param.stretchFontTexture,
                                    m_param.size.width(), m_param.size.height());
        if (m_useGradient) {
            Rgb rgb;
            TextGradientFill::SampleRgb(*m_param.gradient, m_param.gradientContentRect, x, y, rgb.r, rgb.g, rgb.b);
            return rgb;
        }
        return RgbOf(m_param.color);
    }

    /// Opaque, whatever the opacity of the text, and slanted with it.
    void PaintUnderline(QImage& canvas) const
    {
        const int thickness = std::max(m_param.underLineThick, 1);
        const int height = m_param.size.height();
        for (const LineLayout& line : m_param.lines) {
            const int x0 = m_param.centerOffset.x() + line.x;
            const int y0 = m_param.centerOffset.y() + line.y;
            // Vertical text gets a bar instead: `thickness` columns wide and as tall as the line,
            // starting at the line's left edge.
            const int rows = m_param.horizontal ? thickness : line.height;
            const int columns = m_param.horizontal ? line.width : thickness;
            for (int y = y0; y < y0 + rows; ++y) {
                const int row = height - 1 - y;
                if (row < 0 || row >= height)
                    continue;
                for (int i = 0; i < columns; ++i) {
                    // Each row is moved by its own slant rounded to whole pixels, so the bar
                    // follows the italics in steps: at a shear of 0.2, row 10 moves by 2.
                    const int x = x0 + i + static_cast<int>(std::round(static_cast<float>(y) * m_shear));
                    if (x < 0 || x >= m_param.size.width())
                        continue;
                    const Rgb fill = FillAt(x, y);
                    std::uint8_t* pixel = canvas.scanLine(row) + 4 * x;
                    // Written over the pixel without blending, so wherever the underline crosses a
                    // glyph it replaces the glyph's fill.
                    pixel[0] = ToByte(fill.r);
                    pixel[1] = ToByte(fill.g);
                    pixel[2] = ToByte(fill.b);
                    pixel[3] = 255;
                }
            }
        }
    }

    const DecoratedLetterParam& m_param;
    float m_threshold;
    float m_shear;
    // Keyed by character code, so a letter that occurs several times shares one field.
    std::map<std::uint32_t, QImage> m_fields;
    QImage m_fillTexture;
    bool m_useGradient = false;
};

/// How much of a plate pixel its rounded corners leave.
float CornerCoverage(int px, int py, int width, int height, float radius)
{
    if (radius <= 0.5f)
        return 1;
    // How far the pixel centre lies beyond the rectangle joining the centres of the four corner
    // arcs; zero along the middle of each side. For a plate of 100 x 40 with radius 10, the corner
    // pixel gets 9.5 both ways, a distance of about 13.4, and so no coverage.
    const float qx = std::max(std::abs(static_cast<float>(px) + 0.5f - static_cast<float>(width) / 2) -
                                  (static_cast<float>(width) / 2 - radius),
                              0.0f);
    const float qy = std::max(std::abs(static_cast<float>(py) + 0.5f - static_cast<float>(height) / 2) -
                                  (static_cast<float>(height) / 2 - radius),
                              0.0f);
    // The fade is centred on the arc: coverage is one half exactly at the radius and changes over
    // one pixel to either side.
    return 1 - U7SmoothStep(-1, 1, std::sqrt(qx * qx + qy * qy) - radius);
}

float CornerRadius(int width, int height, int radiusPercent)
{
    // The percentage is of half the shorter side: 50 on a plate of 200 x 60 gives 15 pixels, and
    // 100 gives 30, which makes the short ends semicircles.
    return static_cast<float>(std::min(width, height)) * 0.5f *
           std::clamp(static_cast<float>(radiusPercent) / 100, 0.0f, 1.0f);
}

int TexelIndex(int size, float share)
{
    // A share of exactly 1 would point one past the end, so the index is clamped.
    return std::clamp(static_cast<int>(static_cast<float>(size) * share), 0, size - 1);
}

/// A background plate at (x, y) (layout pixels, its lower-left corner), turned by `angle` about the pivot.
void U7DrawTextBackgroundCpu(QImage& destination, QRect box, const QColor& color, int alpha, int radius,
                             const QImage& picture, bool tiled, float angle, QPointF pivot)
{
    const int width = box.width();
    const int height = box.height();
    // The painting below writes four bytes a pixel in RGBA order, so any other format is refused
    // and the destination stays as it is.
    if (destination.format() != QImage::Format_RGBA8888 || width < 1 || height < 1 || alpha < 1)
        return;
    const float opacity = static_cast<float>(alpha) / 100;
    const float corner = CornerRadius(width, height, radius);
    const QImage image = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGBA8888);
    const Rgb plain = RgbOf(color);
    // `px` and `py` count from the upper-left corner of the unturned plate, downward, so both
    // branches below must convert to that before calling. Corners and picture then turn along with
    // the plate.
    const auto paint = [&](std::uint8_t* pixel, int px, int py) {
        const float coverage = CornerCoverage(px, py, width, height, corner);
        if (coverage <= kNoCoverage)
            return;
        if (image.isNull())
            return BlendPixel(pixel, plain, opacity * coverage);
        float s = (static_cast<float>(px) + 0.5f) / static_cast<float>(width);
        float t = (static_cast<float>(py) + 0.5f) / static_cast<float>(height);
        if (tiled) {
            // The picture repeats at its own size; a side below two pixels counts as one.
            s *= static_cast<float>(width) / static_cast<float>(image.width() < 2 ? 1 : image.width());
            t *= static_cast<float>(height) / static_cast<float>(image.height() < 2 ? 1 : image.height());
        }
        const std::uint8_t* texel =
            image.constScanLine(TexelIndex(image.height(), Frac(t))) + 4 * TexelIndex(image.width(), Frac(s));
        // The picture's own alpha, the plate's opacity and the corner coverage are multiplied, so
        // transparent parts of a picture let through what is below.
        BlendPixel(pixel, {static_cast<float>(texel[0]), static_cast<float>(texel[1]), static_cast<float>(texel[2])},
                   static_cast<float>(texel[3]) / 255.0f * opacity * coverage);
    };

    const int canvasHeight = destination.height();
    if (std::abs(angle) <= 1e-4f) {
        for (int i = 0; i < height; ++i) {
            // The box's y is its lower edge: on a canvas 100 high, a box 20 tall at y = 10 starts
            // at image row 70 and ends at row 89.
            const int row = canvasHeight - box.y() - height + i;
            if (row < 0 || row >= canvasHeight)
                continue;
            for (int j = 0; j < width; ++j) {
                const int column = box.x() + j;
                if (column >= 0 && column < destination.width())
                    paint(destination.scanLine(row) + 4 * column, j, i);
            }
        }
        return;
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float lowX = 1e30f, highX = -1e30f, lowY = 1e30f, highY = -1e30f;
    // The turned corners only give the area to search; whether a pixel belongs to the plate is
    // decided by turning it back. Walking over target pixels this way leaves no holes, which
    // turning plate pixels forward would.
    for (const auto& [cx, cy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const float dx = static_cast<float>(box.x() + cx * width) - static_cast<float>(pivot.x());
        const float dy = static_cast<float>(box.y() + cy * height) - static_cast<float>(pivot.y());
        const float x = dx * c - dy * s + static_cast<float>(pivot.x());
        const float y = dx * s + dy * c + static_cast<float>(pivot.y());
        lowX = std::min(lowX, x);
        highX = std::max(highX, x);
        lowY = std::min(lowY, y);
        highY = std::max(highY, y);
    }
    const auto px = static_cast<float>(pivot.x());
    const auto py = static_cast<float>(pivot.y());
    for (int i = std::max(static_cast<int>(std::floor(lowY)), 0);
         i <= std::min(static_cast<int>(std::ceil(highY)), canvasHeight - 1); ++i) {
        for (int j = std::max(static_cast<int>(std::floor(lowX)), 0);
             j <= std::min(static_cast<int>(std::ceil(highX)), destination.width() - 1); ++j) {
            const float fx = static_cast<float>(j) + 0.5f - px;
            const float fy = static_cast<float>(i) + 0.5f - py;
            const float localX = fx * c + fy * s + px - static_cast<float>(box.x());
            const float localY = fy * c - fx * s + py - static_cast<float>(box.y());
            // The area searched is larger than a turned plate, so pixels that land outside the box
            // after being turned back are dropped.
            if (localX < 0 || localX >= static_cast<float>(width) || localY < 0 || localY >= static_cast<float>(height))
                continue;
            paint(destination.scanLine(canvasHeight - i - 1) + 4 * j, static_cast<int>(localX),
                  static_cast<int>(static_cast<float>(height) - localY));
        }
    }
}

/// The foreground plate: its picture stretched over the box, or repeated at its own size.
void U7DrawTextFrontgroundCpu(QImage& destination, QRect box, const QImage& picture, bool tiled, int alpha, int radius)
{
    const int width = box.width();
    const int height = box.height();
    if (destination.format() != QImage::Format_RGBA8888 || picture.isNull() || width < 1 || height < 1 || alpha < 1)
        return;
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    const float opacity = static_cast<float>(std::clamp(alpha, 0, 100)) / 100;
    const float corner = CornerRadius(width, height, radius);
    // Gives the place in the picture, as a share of it, for a row or column of the plate. Tiled, a
    // plate 300 wide with a picture 100 wide starts over every 100 pixels; stretched, the picture
    // is spread once over the box.
    const auto share = [&](int index, int plateSize, int imageSize) {
        float t = (static_cast<float>(index) + 0.5f) / static_cast<float>(plateSize);
        if (tiled)
            t = Frac(t * static_cast<float>(plateSize) / static_cast<float>(imageSize < 2 ? 1 : imageSize));
        return t;
    };
    for (int i = 0; i < height; ++i) {
        const int row = destination.height() - box.y() - height + i;
        if (row < 0 || row >= destination.height())
            continue;
        const std::uint8_t* source = image.constScanLine(TexelIndex(image.height(), share(i, height, image.height())));
        for (int j = 0; j < width; ++j) {
            const int column = box.x() + j;
            if (column < 0 || column >= destination.width())
                continue;
            const std::uint8_t* texel = source + 4 * TexelIndex(image.width(), share(j, width, image.width()));
            BlendPixel(destination.scanLine(row) + 4 * column,
                       {static_cast<float>(texel[0]), static_cast<float>(texel[1]), static_cast<float>(texel[2])},
                       static_cast<float>(texel[3]) / 255.0f * opacity * CornerCoverage(j, i, width, height, corner));
        }
    }
}

void U7CompositeMaskColor(QImage& destination, const QImage& mask, const QColor& color, float opacity)
{
    // Both images are walked with the same indices, so a differing size or format leaves the
    // destination untouched without any report.
    if (destination.format() != QImage::Format_RGBA8888 || mask.format() != QImage::Format_Grayscale8 ||
        destination.size() != mask.size())
        return;
    const Rgb rgb = RgbOf(color);
    for (int y = 0; y < mask.height(); ++y) {
        const std::uint8_t* coverage = mask.constScanLine(y);
        std::uint8_t* pixel = destination.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            BlendPixel(pixel + 4 * x, rgb, static_cast<float>(coverage[x]) / 255.0f * opacity);
    }
}

void U7CompositeRgbaLayer(QImage& destination, const QImage& layer, float opacity)
{
    // As with the mask, layers have to match the canvas in size and format, or nothing is drawn.
    if (destination.format() != QImage::Format_RGBA8888 || layer.format() != QImage::Format_RGBA8888 ||
        destination.size() != layer.size())
        return;
    for (int y = 0; y < layer.height(); ++y) {
        const std::uint8_t* source = layer.constScanLine(y);
        std::uint8_t* pixel = destination.scanLine(y);
        for (int x = 0; x < layer.width(); ++x, source += 4)
            BlendPixel(pixel + 4 * x,
                       {static_cast<float>(source[0]), static_cast<float>(source[1]), static_cast<float>(source[2])},
                       static_cast<float>(source[3]) / 255.0f * opacity);
    }
}

/// The solid swept from the glyphs along the extrusion's direction, its far end darker; and its coverage.
QImage ExtrusionLayer(const QImage& source, const TextExtrusion& extrusion, QImage& coverage)
{
    // The depth has to be at least 1, because the shading divides by it, and below 255, because
    // steps are kept in a byte where 255 means that nothing reached the pixel.
    const int depth = extrusion.Depth();
    const float angle = static_cast<float>(extrusion.angle) * std::numbers::pi_v<float> / 180;
    const float c = std::cos(angle);
    // Negated because image rows run downward: an extrusion at 90 degrees goes up the picture.
    const float s = -std::sin(angle);
    const int width = source.width();
    const int height = source.height();
    std::vector<std::uint8_t> distance(static_cast<std::size_t>(width) * height, 255);
    coverage = QImage(source.size(), QImage::Format_Grayscale8);
    coverage.fill(0);
    std::vector<QPoint> steps;
    // The offsets are rounded once, ahead of the pixel loop. Step 0 is the glyph itself; at 45
    // degrees, step 3 is 2.12 pixels each way and becomes (2, -2).
    for (int k = 0; k <= depth; ++k)
        steps.emplace_back(static_cast<int>(std::lroundf(static_cast<float>(k) * c)),
                           static_cast<int>(std::lroundf(static_cast<float>(k) * s)));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = source.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t value = row[x];
            if (value == 0)
                continue;
            for (int k = 0; k <= depth; ++k) {
                const int tx = x + steps[static_cast<std::size_t>(k)].x();
                const int ty = y + steps[static_cast<std::size_t>(k)].y();
                if (tx < 0 || ty < 0 || tx >= width || ty >= height)
                    continue;
                std::uint8_t& nearest = distance[static_cast<std::size_t>(ty) * width + tx];
                // The smallest step wins, whichever source pixel reached the target, so the part
                // closest to the letters is the lightest. Taking minimum and maximum makes the
                // result independent of the scan order.
                nearest = std::min<std::uint8_t>(nearest, static_cast<std::uint8_t>(k));
                std::uint8_t& covered = coverage.scanLine(ty)[tx];
                covered = std::max(covered, value);
            }
        }
    }
    QImage layer = Transparent(source.size());
    const Rgb color = RgbOf(extrusion.color);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = layer.scanLine(y);
        const std::uint8_t* covered = coverage.constScanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            const std::uint8_t d = distance[static_cast<std::size_t>(y) * width + x];
            if (d == 255)
                continue;
            // Brightness falls in a straight line from 1 at the letters to 0.55 at the far end;
            // halfway, with d = 5 of a depth of 10, it is 0.775.
            const float shade = (1 - static_cast<float>(d) / static_cast<float>(depth)) * 0.45f + 0.55f;
            pixel[0] = ToByte(color.r * shade);
            pixel[1] = ToByte(color.g * shade);
            pixel[2] = ToByte(color.b * shade);
            // The alpha is the strongest coverage swept over the pixel, so the soft edges of the
            // glyphs stay soft on the solid.
            pixel[3] = covered[x];
        }
    }
    return layer;
}

QImage GlowLayer(QImage& canvas, const QImage& mask, const TextBloom& bloom)
{
    QImage layer = Transparent(mask.size());
    // The mask is coloured before it is blurred, so the blur works on a finished colour layer at
    // full strength.
    U7CompositeMaskColor(layer, mask, bloom.color, 1);
    const int blurSize = bloom.rays ? TextStyle::BloomRaySoftPx(bloom.range, bloom.fontSize)
                                    : TextStyle::BloomContourBlurPx(bloom.range, bloom.fontSize);
    QImage glow = U7BlurRgbaSeparable(layer, 3, 1, blurSize);
    // The contour glow is made from the mask alone and ends here; only the rays take the canvas
    // along.
    if (!bloom.rays) {
        U7ApplyGlowGain(glow, bloom.color, bloom.ContourGain());
        return glow;
    }
    // The centre counts rows from the top here, from the bottom in the layout.
    const QPointF centre = bloom.RayCentre(mask.size());
    U7ScatterZoomRays(canvas, glow, bloom.color, static_cast<float>(centre.x()),
                      static_cast<float>(mask.height() - centre.y()), bloom.RayLength(), bloom.RayGain());
    U7ApplyGlowFalloff(glow, bloom.RimStrength());
    return glow;
}

} // namespace

QImage RasterizeDecoratedLetterCpu(const TextRasterInput& input, int layers)
{
    const DecoratedLetterParam& param = input.param;
    const TextEffects& effects = input.effects;
    // An empty text size gives a null image, so callers have to allow for that.
    if (param.size.width() < 1 || param.size.height() < 1)
        return {};
    QImage canvas = Transparent(param.size);

    if (layers & kRasterBackground) {
        // Plates, when there are any, replace the single background box. Each is rounded to whole
        // pixels but keeps its own angle and centre, and an invalid colour becomes black.
        if (input.background && !input.plates.empty()) {
            const PlateLook& look = input.background->look;
            for (const TextCharBackgroundPlate& plate : input.plates)
                U7DrawTextBackgroundCpu(
                    canvas,
                    QRect(static_cast<int>(std::lroundf(plate.x)), static_cast<int>(std::lroundf(plate.y)),
                          static_cast<int>(std::lroundf(plate.width)), static_cast<int>(std::lroundf(plate.height))),
                    look.color.isValid() ? look.color : QColor(Qt::black), look.alpha, look.radius, look.image,
                    look.tiled, plate.angle, {plate.centerX, plate.centerY});
        } else if (input.background) {
            const PlateLook& look = input.background->look;
            U7DrawTextBackgroundCpu(canvas, input.background->box, look.color, look.alpha, look.radius, look.image,
                                    look.tiled, 0, {});
        }
    }

    const GlyphRaster glyphs(param);
    // The unshifted mask is made when a layer first asks for it and then shared by the later ones,
    // as painting every glyph is costly. It is set only once, so references handed out stay valid
    // until the function returns.
    std::optional<QImage> plainMask;
    const auto mask = [&]() -> const QImage& {
        if (!plainMask)
            plainMask = glyphs.Mask();
        return *plainMask;
    };

    if (layers & kRasterShadow && effects.shadow && effects.shadow->alpha > 0) {
        const TextShadow& shadow = *effects.shadow;
        const QPoint shift = shadow.Shift();
        const int blur = std::max(shadow.blur, 0);
        // A moved shadow is painted again from the glyphs instead of moving the finished mask: the
        // mask is cut at the canvas, and parts of a glyph outside it may come into view once
        // shifted.
        QImage shape = shift.isNull() ? mask() : glyphs.Mask(shift);
        if (blur > 0)
            shape = U7DilateGray(shape, blur);
        QImage layer = Transparent(param.size);
        U7CompositeMaskColor(layer, shape, shadow.color, 1);
        if (blur > 0)
            layer = U7BlurRgbaSeparable(layer, blur, 1, -1);
        // The alpha, a percentage, is applied once to the finished layer, so overlapping letters
        // do not darken the shadow where they meet.
        U7CompositeRgbaLayer(canvas, layer, static_cast<float>(shadow.alpha) / 100);
    }

    QImage extrusionCoverage;
    const bool aroundSolid = effects.OutlineOutsideExtrude();
    if (layers & kRasterExtrusion && effects.extrusion && effects.extrusion->thickness > 0) {
        const int widest = WidestOutline(effects.outlines);
        // When the extrusion starts from the outlined text, the glyphs are first grown by the
        // widest outline, so that the solid begins at the outer rim and not under it.
        const QImage source = effects.ExtrudeFromOutlined() && widest > 0 ? U7OutlineMask(mask(), widest) : mask();
        // This also fills `extrusionCoverage`, which the outlines below read; the extrusion
        // therefore has to be painted before them.
        U7CompositeRgbaLayer(canvas, ExtrusionLayer(source, *effects.extrusion, extrusionCoverage), 1);
    }

    if (layers & kRasterSilhouette)
        U7CompositeMaskColor(canvas, mask(), Qt::white, 1);

    if (layers & kRasterGlow && effects.bloom && effects.bloom->blur > 0)
        U7CompositeRgbaLayer(canvas, GlowLayer(canvas, mask(), *effects.bloom), 1);

    if (layers & kRasterOutlines && !effects.outlines.empty()) {
        // Outlines go around the solid only when the extrusion was painted in this same call. If
        // `layers` asks for outlines without it, the coverage is still null and they follow the
        // plain glyphs.
        const bool aroundExtrusion = aroundSolid && !extrusionCoverage.isNull();
        const QImage& base = aroundExtrusion ? extrusionCoverage : mask();
        // Every ring is measured from the same base and not from the ring before it, and later
        // entries are painted over earlier ones, so the order of the list decides which colour
        // shows where they overlap.
        for (const Outline& outline : effects.outlines) {
            if (outline.width <= 0)
                continue;
            QImage ring = U7OutlineMask(base, outline.width);
            if (aroundExtrusion) {
                // The ring stays off the solid, which is drawn already.
                for (int y = 0; y < ring.height(); ++y) {
                    const std::uint8_t* inside = base.constScanLine(y);
                    std::uint8_t* row = ring.scanLine(y);
                    for (int x = 0; x < ring.width(); ++x) {
                        // Only pixels at least half covered by the solid are cleared. Fainter edge
                        // pixels keep the ring, which then meets the solid without a gap.
                        if (inside[x] >= 128)
                            row[x] = 0;
                    }
                }
            }
            U7CompositeMaskColor(canvas, ring, outline.color, 1);
        }
    }

    // Comes after the outlines so that the letters cover whatever part of a ring reaches inside
    // them.
    if (layers & kRasterFill)
        glyphs.PaintFill(canvas);

    // Painted last, so the plate lies over the letters and all their effects; its picture's alpha
    // and its opacity decide how much of them still shows.
    if (layers & kRasterForeground && input.foreground) {
        const PlateLook& look = input.foreground->look;
        U7DrawTextFrontgroundCpu(canvas, input.foreground->box, look.image, look.tiled, look.alpha, look.radius);
    }
    return canvas;
}

} // namespace u7_vout_detail
