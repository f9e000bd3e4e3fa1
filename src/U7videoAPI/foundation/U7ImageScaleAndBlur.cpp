/*
 * Loads a cut-out, its mask and its source picture, sorts the cut-out's pixels into visible and
 * hidden by the mask, and repaints the pixels around the border between them. The work runs in
 * rings that start from the border: first the border is moved, then the alpha fades outward from
 * where it came to rest. The order matters, because both steps share one front of pixels, and each
 * leaves it at the last ring it reached. The two public entries differ only in which side of the
 * mask is visible.
 */
#include "foundation/U7ImageScaleAndBlur.h"

#include "foundation/U7ImageUtility.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Diagonal steps count as one, so rings grow as squares: a pixel 3 across and 2 down from a lone
// start is in ring 3.
constexpr QPoint kNeighbours[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

/// A cut-out, which of its pixels are visible, and the ring of pixels where that area currently ends.
class CutoutEdge {
public:
    // One of two formats with plain, not premultiplied, alpha is ensured, so that setPixelColor
    // can store a colour beside any alpha.
    CutoutEdge(const QImage& cutout, const QImage& source, const QImage& mask, bool visibleWhereLight)
        : m_image(cutout.format() == QImage::Format_RGBA8888 ? cutout : cutout.convertToFormat(QImage::Format_ARGB32)),
          m_source(source),
          m_area(PixelCount())
    {
        ForEachPixel([&](QPoint point) {
            // The mask isn't stretched: pixels of the cut-out beyond a smaller mask count as dark.
            const bool light = mask.valid(point) && U7ImageUtility::IsLightMaskPixel(mask.pixel(point));
            m_area[IndexOf(point)] = light == visibleWhereLight;
        });
        // Needs a second pass, because a pixel's neighbours must all be sorted first. Points
        // beyond the picture count as outside, so visible pixels along its rim belong to the front
        // too.
        ForEachPixel([this](QPoint point) {
            const auto outside = [&](QPoint offset) { return !InArea(point + offset); };
            if (InArea(point) && std::ranges::any_of(kNeighbours, outside))
                m_front.push_back(point);
        });
    }

    const QImage& Image() const { return m_image; }

    void Move(int pixels)
    {
        const bool grow = pixels > 0;
        Spread(std::abs(pixels), !grow, [&](QPoint point, int) {
            // The area follows the paint, so that a later Feather sees the new border.
            m_area[IndexOf(point)] = grow;
            Paint(point, grow ? 255 : 0);
        });
    }

    void Feather(int width)
    {
        Spread(width, false, [&](QPoint point, int ring) {
            // With a width of 4, rings 1 to 4 get alpha 191, 127, 63 and 0. Ring 0 would get 255.
            Paint(point, static_cast<int>((1 - static_cast<float>(ring) / static_cast<float>(width)) * 255));
        });
    }

private:
    std::size_t PixelCount() const { return static_cast<std::size_t>(m_image.width()) * m_image.height(); }
    std::size_t IndexOf(QPoint point) const
    {
        return static_cast<std::size_t>(point.y()) * m_image.width() + point.x();
    }
    // The bounds test must come first: an x of -1 would otherwise index a pixel of the row above.
    bool InArea(QPoint point) const { return m_image.valid(point) && m_area[IndexOf(point)]; }

    template <typename Visit>
    void ForEachPixel(Visit visit) const
    {
        for (int y = 0; y < m_image.height(); ++y) {
            for (int x = 0; x < m_image.width(); ++x)
                visit(QPoint(x, y));
        }
    }

    /// Advances the front ring by ring through the pixels on one side of the edge, and visits each such pixel once.
    /// The front itself is ring 0.
    template <typename Visit>
    void Spread(int rings, bool throughArea, Visit visit)
    {
        std::vector<bool> reached(PixelCount());
        const auto take = [&](QPoint point, int ring) {
            // `reached` is needed beside the area test, because a visit by Move changes the area
            // while the spread still runs.
            if (!m_image.valid(point) || reached[IndexOf(point)] || InArea(point) != throughArea)
                return false;
            reached[IndexOf(point)] = true;
            visit(point, ring);
            return true;
        };
        // The front is visited only if it lies on the side being spread through. Move inward
        // clears it; Move outward leaves it alone. Feather after an inward move finds it outside
        // the area and paints it opaque again, as the start of the fade.
        for (const QPoint point : m_front)
            take(point, 0);
        // Stops early when no pixel is left to take, as when a small shape is shrunk away. The
        // front is then empty, and a Feather after it paints nothing.
        for (int ring = 1; ring <= rings && !m_front.empty(); ++ring) {
            std::vector<QPoint> next;
            for (const QPoint point : m_front) {
                for (const QPoint offset : kNeighbours) {
                    if (take(point + offset, ring))
                        next.push_back(point + offset);
                }
            }
            m_front = std::move(next);
        }
    }

    void Paint(QPoint point, int alpha)
    {
        // Colour comes from the source even for hidden pixels, and is black where the source is
        // smaller than the cut-out.
        QColor color = m_source.valid(point) ? m_source.pixelColor(point) : QColor(Qt::black);
        color.setAlpha(alpha);
        m_image.setPixelColor(point, color);
    }

    // Must stay declared before `m_area`, whose initializer counts this image's pixels.
    QImage m_image;
    QImage m_source;
    std::vector<bool> m_area;
    std::vector<QPoint> m_front;
};

QImage Refine(const QString& cutoutPath, const QString& maskPath, const QString& sourcePath, int edgeScale,
              int blurWidth, bool visibleWhereLight)
{
    using U7ImageUtility::LoadOrWarn;
    QImage cutout;
    QImage source;
    QImage mask;
    // Loading stops at the first file that fails, so only that one is warned about.
    if ((cutout = LoadOrWarn(cutoutPath, "Failed to load image:")).isNull() ||
        (source = LoadOrWarn(sourcePath, "Failed to load original image:")).isNull() ||
        (mask = LoadOrWarn(maskPath, "Failed to load mask image:")).isNull())
        return {};
    // Comes before the early return, so that the result has an alpha channel even when nothing is
    // refined.
    if (!cutout.hasAlphaChannel())
        cutout.convertTo(QImage::Format_RGBA8888);
    if (edgeScale == 0 && blurWidth == 0)
        return cutout;

    CutoutEdge edge(cutout, source, mask, visibleWhereLight);
    // Move(0) would count as inward and clear ring 0, so zero must not reach it.
    if (edgeScale != 0)
        edge.Move(edgeScale);
    // A width of 0 would make Feather divide by zero.
    if (blurWidth > 0)
        edge.Feather(blurWidth);
    return edge.Image();
}

} // namespace

QImage U7ImageScaleAndBlur::ScaleImageEdgeWithBlur(const QString& cutoutPath, const QString& maskPath,
                                                   const QString& sourcePath, int edgeScale, int blurWidth)
{
    // A mask pixel of grey 200 is visible here and hidden in the function below.
    return Refine(cutoutPath, maskPath, sourcePath, edgeScale, blurWidth, true);
}

QImage U7ImageScaleAndBlur::ScaleMaskImageEdgeWithBlur(const QString& cutoutPath, const QString& maskPath,
                                                       const QString& sourcePath, int edgeScale, int blurWidth)
{
    return Refine(cutoutPath, maskPath, sourcePath, edgeScale, blurWidth, false);
}
