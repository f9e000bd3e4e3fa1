/*
 * Warps a picture region through two float tables that hold, for each output pixel, the x and y it
 * is read from. `WarpWithCache` hashes the points and the size, has `BuildTriangleWarpMaps` make
 * new tables when the cache does not match, and applies them with `RemapCached`. The build starts
 * from identity entries, writes one affine map per usable triangle, closes single gaps, then
 * applies the guards, so a pixel no step touches reads from its own place. `DisplaceContour`
 * stands apart: it works out moves of landmarks and touches no pixels.
 */
#include "beauty/MeshWarp.h"

#include <opencv2/imgproc.hpp>

#include <bit>
#include <cmath>
#include <unordered_map>

namespace beauty {

namespace {

constexpr std::uint64_t kHashSeed = 0x14650fb0739d0383;
constexpr std::uint64_t kHashPrime = 0x100000001b3;
constexpr std::uint8_t kGuardSet = 48;

// The multiplier is odd, so a step loses nothing: two different values mixed into the same hash
// give different results. Since each step feeds the next, the order of the values counts too.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value)
{
    return (hash ^ value) * kHashPrime;
}

/// The triangulation with its vertices named by number, so that each corner finds its point without a search.
class NumberedSubdivision : public cv::Subdiv2D {
public:
    using cv::Subdiv2D::Subdiv2D;

    /// Calls `visit` with the vertex numbers of every triangle whose corners all lie inside `bounds`.
    template <typename Visit>
    void ForEachTriangle(const cv::Rect2f& bounds, Visit&& visit)
    {
        // Four numbers belong to each quad-edge: the even ones are the edge and its reverse, the
        // odd ones its dual, which is why the loop steps by two.
        const int total = static_cast<int>(qedges.size() * 4);
        std::vector<bool> seen(static_cast<std::size_t>(total), false);
        // The first quad-edge is a placeholder; each edge and its reverse come in pairs.
        for (int first = 4; first < total; first += 2) {
            if (seen[static_cast<std::size_t>(first)])
                continue;
            int edges[3] = {first, 0, 0};
            edges[1] = getEdge(edges[0], NEXT_AROUND_LEFT);
            edges[2] = getEdge(edges[1], NEXT_AROUND_LEFT);
            int corners[3];
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                cv::Point2f corner;
                corners[i] = edgeOrg(edges[i], &corner);
                // Vertex 0 is a placeholder as well. The bounds drop triangles that hang on the
                // far-off outer vertices which the subdivision adds around its rectangle.
                inside = corners[i] > 0 && bounds.contains(corner);
            }
            if (!inside)
                continue;
            // The same triangle lies to the left of all three edges, so without the marks it would
            // be visited three times.
            for (const int edge : edges)
                seen[static_cast<std::size_t>(edge)] = true;
            visit(corners);
        }
    }
};

// The sign gives the winding: (0,0), (4,0), (0,2) yields 8, twice the area of 4, and swapping the
// last two points yields -8.
float DoubleArea(cv::Point2f a, cv::Point2f b, cv::Point2f c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

/// Fills the tables inside the destination triangle with where each of its pixels comes from, and marks those pixels
/// written.
void RasterTriangleMap(cv::Mat& mapX, cv::Mat& mapY, cv::Mat& written, const cv::Point2f (&d)[3],
                       const cv::Point2f (&s)[3])
{
    // The transform runs from destination to source, because the tables are filled per output
    // pixel and must say where to read.
    const cv::Mat affine = cv::getAffineTransform(d, s);
    if (affine.empty())
        return;
    // Twice the signed area of the destination triangle, by which the corner weights below are
    // divided; a triangle flattened to a line would divide by zero.
    const double denominator = (d[1].y - d[2].y) * (d[0].x - d[2].x) + (d[2].x - d[1].x) * (d[0].y - d[2].y);
    if (std::abs(denominator) < 0.00001)
        return;
    const auto* a = affine.ptr<double>(0);
    const auto* b = affine.ptr<double>(1);
    // The box is cut to the table, so the row pointers stay in range; for a triangle wholly
    // outside, the loops do not run.
    const int left = std::max(static_cast<int>(std::floor(std::min({d[0].x, d[1].x, d[2].x}))), 0);
    const int right = std::min(static_cast<int>(std::ceil(std::max({d[0].x, d[1].x, d[2].x}))), mapX.cols - 1);
    const int top = std::max(static_cast<int>(std::floor(std::min({d[0].y, d[1].y, d[2].y}))), 0);
    const int bottom = std::min(static_cast<int>(std::ceil(std::max({d[0].y, d[1].y, d[2].y}))), mapX.rows - 1);
    for (int y = top; y <= bottom; ++y) {
        auto* rowX = mapX.ptr<float>(y);
        auto* rowY = mapY.ptr<float>(y);
        auto* mark = written.ptr<std::uint8_t>(y);
        for (int x = left; x <= right; ++x) {
            // `l0`, `l1` and `l2` are the pixel's barycentric weights: each is 1 at its own
            // corner, 0 along the opposite side and negative beyond it.
            const double l0 = ((d[1].y - d[2].y) * (x - d[2].x) + (d[2].x - d[1].x) * (y - d[2].y)) / denominator;
            const double l1 = ((d[2].y - d[0].y) * (x - d[2].x) + (d[0].x - d[2].x) * (y - d[2].y)) / denominator;
            const double l2 = 1 - l0 - l1;
            // The small tolerance lets pixels on a shared side pass despite rounding. Both
            // neighbours may write such a pixel and the later one stays, which hardly shows as
            // their maps agree along that side.
            if (l0 < -0.01 || l1 < -0.01 || l2 < -0.01)
                continue;
            rowX[x] = static_cast<float>(a[0] * x + a[1] * y + a[2]);
            rowY[x] = static_cast<float>(b[0] * x + b[1] * y + b[2]);
            mark[x] = 1;
        }
    }
}

/// Gives a pixel that no triangle wrote, between two written ones (left and right, or above and below), the mean of
/// their entries. A triangle too small to keep can still hold a pixel centre that its neighbours miss, and among points
/// as close as a face mesh's that left single pixels of the picture as it was in the moved skin, specks at the nose's
/// wings. Wider areas left out (a turned-over triangle) stay as they were.
void CloseSinglePixelGaps(cv::Mat& mapX, cv::Mat& mapY, const cv::Mat& written)
{
    for (int y = 1; y + 1 < mapX.rows; ++y) {
        const auto* above = written.ptr<std::uint8_t>(y - 1);
        const auto* row = written.ptr<std::uint8_t>(y);
        const auto* below = written.ptr<std::uint8_t>(y + 1);
        for (int x = 1; x + 1 < mapX.cols; ++x) {
            // `written` is not updated as gaps are filled, so a filled pixel never serves as a
            // neighbour and a wide hole does not close step by step from its rim.
            if (row[x] != 0)
                continue;
            cv::Point first, second;
            if (row[x - 1] != 0 && row[x + 1] != 0) {
                first = {x - 1, y};
                second = {x + 1, y};
            } else if (above[x] != 0 && below[x] != 0) {
                first = {x, y - 1};
                second = {x, y + 1};
            } else {
                continue;
            }
            // The two neighbours lie either side of the pixel, so the mean of their entries is the pixel plus the mean
            // of their moves.
            mapX.at<float>(y, x) = (mapX.at<float>(first) + mapX.at<float>(second)) / 2;
            mapY.at<float>(y, x) = (mapY.at<float>(first) + mapY.at<float>(second)) / 2;
        }
    }
}

void ProtectGuardedPixels(cv::Mat& mapX, cv::Mat& mapY, const cv::Mat& sourceGuard, const cv::Mat& destinationGuard)
{
    for (int y = 0; y < mapX.rows; ++y) {
        auto* rowX = mapX.ptr<float>(y);
        auto* rowY = mapY.ptr<float>(y);
        const auto* allowed = destinationGuard.ptr<std::uint8_t>(y);
        for (int x = 0; x < mapX.cols; ++x) {
            if (allowed[x] > kGuardSet)
                continue;
            // The entry is rounded to the nearest source pixel to look it up in the guard: 41.6 is
            // tested at column 42.
            const int fromX = static_cast<int>(std::lround(rowX[x]));
            const int fromY = static_cast<int>(std::lround(rowY[x]));
            if (fromX < 0 || fromY < 0 || fromX >= mapX.cols || fromY >= mapX.rows)
                continue;
            if (sourceGuard.at<std::uint8_t>(fromY, fromX) > kGuardSet) {
                // Reading from its own place leaves the output pixel unmoved.
                rowX[x] = static_cast<float>(x);
                rowY[x] = static_cast<float>(y);
            }
        }
    }
}

} // namespace

bool WarpCacheMatches(const WarpCache& cache, std::uint64_t key, int width, int height)
{
    // A cache without tables fails here whatever its key, and a key that happens to agree cannot
    // bring in tables of another size.
    const auto fits = [&](const cv::Mat& map) {
        return map.cols == width && map.rows == height && map.type() == CV_32FC1;
    };
    return cache.key == key && fits(cache.mapX) && fits(cache.mapY);
}

std::uint64_t HashWarpPoints(const PointList& source, const PointList& destination, int width, int height)
{
    std::uint64_t hash = Mix(kHashSeed, static_cast<std::uint64_t>(width));
    hash = Mix(hash, static_cast<std::uint64_t>(height));
    hash = Mix(hash, source.size());
    for (const PointList* list : {&source, &destination}) {
        for (const cv::Point2f& p : *list) {
            // The bits of the floats are hashed, so even the smallest change of a coordinate
            // counts as new points.
            hash = Mix(hash, std::bit_cast<std::uint32_t>(p.x));
            hash = Mix(hash, std::bit_cast<std::uint32_t>(p.y));
        }
    }
    return hash;
}

void MakeIdentityMaps(cv::Mat& mapX, cv::Mat& mapY, int width, int height)
{
    mapX.create(height, width, CV_32FC1);
    mapY.create(height, width, CV_32FC1);
    for (int y = 0; y < height; ++y) {
        auto* rowX = mapX.ptr<float>(y);
        auto* rowY = mapY.ptr<float>(y);
        for (int x = 0; x < width; ++x) {
            rowX[x] = static_cast<float>(x);
            rowY[x] = static_cast<float>(y);
        }
    }
}

bool BuildTriangleWarpMaps(cv::Mat& mapX, cv::Mat& mapY, int width, int height, const PointList& source,
                           const PointList& destination, const cv::Mat& sourceGuard, const cv::Mat& destinationGuard)
{
    // The size check also keeps the clamp below valid: at width 4 the range is 1 to 2, while at
    // width 2 it would be 1 to 0.
    if (width <= 3 || height <= 3 || source.size() < 3 || source.size() != destination.size())
        return false;
    // Points beyond the region are pulled to one pixel inside its border: at width 100, an x of
    // 120 becomes 98.
    const auto clampAll = [&](const PointList& points) {
        PointList clamped(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            clamped[i] = {std::clamp(points[i].x, 1.0f, static_cast<float>(width - 2)),
                          std::clamp(points[i].y, 1.0f, static_cast<float>(height - 2))};
        return clamped;
    };
    const PointList from = clampAll(source);
    const PointList to = clampAll(destination);

    cv::Mat newX, newY;
    MakeIdentityMaps(newX, newY, width, height);
    cv::Mat written = cv::Mat::zeros(height, width, CV_8UC1);
    NumberedSubdivision subdivision(cv::Rect(-1, -1, width + 2, height + 2));
    // A vertex that two points share belongs to the first of them.
    std::unordered_map<int, std::size_t> pointOfVertex;
    for (std::size_t i = 0; i < from.size(); ++i) {
        try {
            // Inserting a point where a vertex already is returns that vertex's number, as happens
            // when clamping brings two points together.
            pointOfVertex.try_emplace(subdivision.insert(from[i]), i);
        } catch (const cv::Exception&) {
            continue;
        }
    }
    const cv::Rect2f bounds(-2, -2, static_cast<float>(width + 4), static_cast<float>(height + 4));
    // The mesh is laid over the source points only; each triangle keeps its three corners and
    // takes their destinations by index.
    subdivision.ForEachTriangle(bounds, [&](const int(&corners)[3]) {
        cv::Point2f s[3], d[3];
        for (int i = 0; i < 3; ++i) {
            const auto found = pointOfVertex.find(corners[i]);
            if (found == pointOfVertex.end())
                return;
            s[i] = from[found->second];
            d[i] = to[found->second];
        }
        const float sourceArea = DoubleArea(s[0], s[1], s[2]);
        const float destinationArea = DoubleArea(d[0], d[1], d[2]);
        // A negative product means the move turned the triangle over: 8 and -8 give -64, and it is
        // left out. The areas are doubled, so 0.5 stands for a quarter of a pixel.
        if (sourceArea * destinationArea > 0 && std::abs(destinationArea) >= 0.5f)
            RasterTriangleMap(newX, newY, written, d, s);
    });
    CloseSinglePixelGaps(newX, newY, written);
    const cv::Size size(width, height);
    // The guards come last, so that they also check the entries filled in for gaps.
    if (!sourceGuard.empty() && !destinationGuard.empty() && sourceGuard.size() == size &&
        destinationGuard.size() == size)
        ProtectGuardedPixels(newX, newY, sourceGuard, destinationGuard);
    mapX = newX;
    mapY = newY;
    return true;
}

void RemapCached(cv::Mat& region, const cv::Mat& mapX, const cv::Mat& mapY)
{
    cv::Mat warped;
    cv::remap(region, warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    // Copying writes into the region's own pixels, so a region that is a view into a larger
    // picture changes that picture; assigning `warped` would only point `region` at another
    // buffer.
    warped.copyTo(region);
}

void WarpWithCache(cv::Mat& region, WarpCache& cache, const PointList& source, const PointList& destination,
                   const cv::Mat& sourceGuard, const cv::Mat& destinationGuard)
{
    if (region.empty() || source.size() < 3 || source.size() != destination.size())
        return;
    const std::uint64_t key = HashWarpPoints(source, destination, region.cols, region.rows);
    if (!WarpCacheMatches(cache, key, region.cols, region.rows)) {
        cv::Mat mapX, mapY;
        // Built into local tables, so a failed build leaves both the cache and the region as they
        // were.
        if (!BuildTriangleWarpMaps(mapX, mapY, region.cols, region.rows, source, destination, sourceGuard,
                                   destinationGuard))
            return;
        cache = {key, mapX, mapY};
    }
    RemapCached(region, cache.mapX, cache.mapY);
}

void DisplaceContour(Landmarks& moves, const Landmarks& points, IndexList list, cv::Point2f first, cv::Point2f second,
                     float gainAlongV, float gainAlongU, cv::Point2f u, cv::Point2f v)
{
    const std::size_t count = list.size();
    if (count < 2)
        return;
    std::vector<float> along(count, 0);
    // Position is measured by length along the contour, not by index, so unevenly spaced points
    // still ease evenly.
    for (std::size_t k = 1; k < count; ++k)
        along[k] = along[k - 1] + Length(At(points, list[k]) - At(points, list[k - 1]));
    // The floor avoids dividing by zero when all points coincide; `t` is then 0 for each.
    const float total = std::max(along.back(), 0.001f);
    for (std::size_t k = 0; k < count; ++k) {
        const float t = along[k] / total;
        // Runs from 1 at either end to 0 halfway: points 0, 10 and 40 along give `t` of 0, 0.25
        // and 1, and here 1, 0.5 and 1.
        const float fromMiddle = std::min(std::abs(2 * t - 1), 1.0f);
        const float ease = Smoothstep(fromMiddle);
        const float weight = ease * ease;
        const cv::Point2f half = t <= 0.5f ? first : second;
        // Replaces any earlier move of that landmark instead of adding to it. The split assumes
        // `u` and `v` are perpendicular unit vectors: with a half of (3,4), `u` (1,0), `v` (0,1),
        // gains of 0 along `u` and 0.5 along `v`, and weight 1, the move is (0,2).
        At(moves, list[k]) = u * (gainAlongU * Dot(half, u) * weight) + v * (gainAlongV * Dot(half, v) * weight);
    }
}

} // namespace beauty
