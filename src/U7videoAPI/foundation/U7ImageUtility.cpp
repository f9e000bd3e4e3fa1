/*
 * Reads pictures within size limits, cuts them by a mask, and turns a mask's shape into a field of
 * signed distances to its edge. The field is built from two distance maps, one to the nearest
 * pixel outside and one to the nearest inside, each made by a pass over the rows and then one over
 * the columns. The sign comes from the side a pixel is on. Loading failures travel as null images,
 * which each step passes on or tests before it touches pixels.
 */
#include "foundation/U7ImageUtility.h"

#include "PlatformOpen.h"

#include <QDebug>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace U7ImageUtility {
namespace {

// Finite on purpose of the arithmetic: Crossing subtracts samples, and the difference of two real
// infinities would be no number. It is far above the squared distances of pictures that fit in
// memory as textures do.
constexpr float kInfinity = 1e12F;

/// The exact squared distance transform of one line, as the lower envelope of a parabola per sample
/// (Felzenszwalb and Huttenlocher).
class LineTransform {
public:
    // The buffers serve line after line of this one length, which must be at least 1. A row of n
    // parabolas has n + 1 bounds.
    explicit LineTransform(int length) : m_samples(length), m_vertices(length), m_bounds(length + 1) {}

    void Apply(float* line, std::ptrdiff_t step)
    {
        const int length = static_cast<int>(m_samples.size());
        // Works from a copy, since the results overwrite the line while samples are still needed.
        for (int i = 0; i < length; ++i)
            m_samples[i] = line[i * step];

        int last = 0;
        m_vertices[0] = 0;
        m_bounds[0] = -kInfinity;
        m_bounds[1] = kInfinity;
        for (int i = 1; i < length; ++i) {
            // If the new parabola gets below the last one at or before the point where that one's
            // stretch begins, the last is lowest nowhere and is dropped. The first is never
            // dropped, so there is always one to cross.
            while (last > 0 && Crossing(m_vertices[last], i) <= m_bounds[last])
                --last;
            m_bounds[last + 1] = Crossing(m_vertices[last], i);
            m_vertices[++last] = i;
            m_bounds[last + 1] = kInfinity;
        }

        // The bounds ascend, so the index only moves forward, and the final bound stops it.
        // Samples of kInfinity, 0, kInfinity come out as 1, 0, 1.
        for (int i = 0, parabola = 0; i < length; ++i) {
            while (m_bounds[parabola + 1] < static_cast<float>(i))
                ++parabola;
            line[i * step] = Square(i - m_vertices[parabola]) + m_samples[m_vertices[parabola]];
        }
    }

private:
    static float Square(int value) { return static_cast<float>(value) * static_cast<float>(value); }

    float Crossing(int left, int right) const
    {
        // Where the parabolas over the two samples meet; `right` must be greater than `left`.
        // Equal samples at 0 and 2 give (4 - 0) / 4 = 1, the middle.
        return (m_samples[right] + Square(right) - (m_samples[left] + Square(left))) /
               static_cast<float>(2 * (right - left));
    }

    std::vector<float> m_samples;
    std::vector<int> m_vertices;
    std::vector<float> m_bounds;
};

bool IsInside(const QImage& rgba, int x, int y)
{
    // Reads the red byte, so the image must be RGBA8888.
    return rgba.constScanLine(y)[4 * x] >= 128;
}

/// For every pixel, the squared distance to the nearest one that is inside (or outside) the shape.
std::vector<float> SquaredDistances(const QImage& rgba, bool toInside)
{
    const int width = rgba.width();
    const int height = rgba.height();
    std::vector<float> field(static_cast<std::size_t>(width) * height);
    LineTransform rows(width);
    for (int y = 0; y < height; ++y) {
        float* row = field.data() + std::ptrdiff_t{y} * width;
        // Pixels of the wanted kind are the zeros that distances are measured from. If there are
        // none, the values stay near kInfinity, and BuildMaskFeatherSdf clamps them to its end of
        // the range.
        for (int x = 0; x < width; ++x)
            row[x] = IsInside(rgba, x, y) == toInside ? 0 : kInfinity;
        rows.Apply(row, 1);
    }
    // The columns must run on the finished rows: for a single target 3 across and 4 down, the rows
    // leave 9 in its line and the columns make it 9 + 16 = 25.
    LineTransform columns(height);
    for (int x = 0; x < width; ++x)
        columns.Apply(field.data() + x, width);
    return field;
}

} // namespace

void FitLargePicture(QImageReader& reader)
{
    // The largest texture of Direct3D 11 and of most GL devices.
    constexpr int kLargestWholeSide = 16384;
    constexpr int kLargestScaledSide = 8192;
    constexpr qint64 kLimitBytes = qint64{kPictureReadLimitMegabytes} << 20;
    const QSize size = reader.size();
    // A reader that can't tell the size beforehand is left as it is.
    if (size.isEmpty())
        return;
    // Four bytes a pixel, counted in 64 bits because an int would overflow. 20000 x 10000 stays
    // below the limit in bytes but has too long a side, and is read as 8192 x 4096.
    const qint64 bytes = qint64{size.width()} * size.height() * 4;
    if (bytes <= kLimitBytes && size.width() <= kLargestWholeSide && size.height() <= kLargestWholeSide)
        return;
    // A reader that scales as it reads holds no more than the scaled picture; a long, thin one keeps a pixel across.
    reader.setScaledSize(size.scaled(kLargestScaledSide, kLargestScaledSide, Qt::KeepAspectRatio).expandedTo({1, 1}));
}

QImage LoadOrWarn(const QString& path, const char* warning)
{
    // Upright, as a sticker shows it.
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        qWarning() << warning << path;
    return image;
}

bool IsLightMaskPixel(QRgb pixel)
{
    return qAlpha(pixel) != 0 && std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 64;
}

QImage MaskImage(const QString& imagePath, const QString& maskPath)
{
    // Converting a null image gives null again, so one test after it is enough. ARGB32 lets the
    // rows be read as QRgb below.
    QImage image = LoadOrWarn(imagePath, "Failed to load image:").convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    QImage mask = LoadOrWarn(maskPath, "Failed to load mask image:");
    if (mask.isNull())
        return {};
    // Smooth scaling leaves greys along the mask's edges, which the threshold of IsLightMaskPixel
    // then sorts to one side.
    mask = mask.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* maskPixels = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (IsLightMaskPixel(maskPixels[x]))
                pixels[x] = 0;
        }
    }
    return image;
}

QImage BuildMaskFeatherSdf(const QImage& mask)
{
    const QImage shape = mask.convertToFormat(QImage::Format_RGBA8888);
    if (shape.isNull())
        return {};
    const std::vector<float> toOutside = SquaredDistances(shape, false);
    const std::vector<float> toInside = SquaredDistances(shape, true);
    const float reach = static_cast<float>(std::min(shape.width(), shape.height())) * 0.5F;

    QImage result(shape.size(), QImage::Format_RGBA8888);
    // Runs over the distance maps in step with the pixels, row by row as they were filled.
    std::size_t at = 0;
    for (int y = 0; y < shape.height(); ++y) {
        uchar* pixel = result.scanLine(y);
        for (int x = 0; x < shape.width(); ++x, ++at, pixel += 4) {
            // Each map measures to the opposite kind, so the values jump from -1 to 1 across a
            // straight edge and are never 0.
            const float distance = IsInside(shape, x, y) ? std::sqrt(toOutside[at]) : -std::sqrt(toInside[at]);
            // For a 100 x 200 shape the reach is 50. A pixel 25 inside gives 0.75, which is 49151
            // and is stored as 191 in red and 255 in green. Distances beyond the reach are
            // clamped.
            const auto value =
                static_cast<unsigned>(std::lround(std::clamp(0.5F + 0.5F * distance / reach, 0.F, 1.F) * 65535));
            pixel[0] = static_cast<uchar>(value >> 8);
            pixel[1] = static_cast<uchar>(value);
            pixel[2] = 0;
            pixel[3] = 255;
        }
    }
    return result;
}

} // namespace U7ImageUtility
