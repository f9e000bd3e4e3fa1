#pragma once

#include "beauty/BeautyCache.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

/// The warp behind every reshaping of the beauty retouch: pixels follow points from where they are (source) to where
/// they should go (destination) through a triangulated mesh, written once as remap tables and kept while the points
/// stay.
namespace beauty {

using PointList = std::vector<cv::Point2f>;

/// Warps the region in place, building the tables again only when the points or the size changed. With both guards
/// given, output pixels outside `destinationGuard` never take pixels from inside `sourceGuard`: the inside of a mouth
/// stays off the lips around it. A value above 48 counts as set in either.
void WarpWithCache(cv::Mat& region, WarpCache& cache, const PointList& source, const PointList& destination,
                   const cv::Mat& sourceGuard = {}, const cv::Mat& destinationGuard = {});
bool WarpCacheMatches(const WarpCache& cache, std::uint64_t key, int width, int height);
std::uint64_t HashWarpPoints(const PointList& source, const PointList& destination, int width, int height);
/// False, leaving the tables as they were, when the region or the lists do not make a mesh.
bool BuildTriangleWarpMaps(cv::Mat& mapX, cv::Mat& mapY, int width, int height, const PointList& source,
                           const PointList& destination, const cv::Mat& sourceGuard, const cv::Mat& destinationGuard);
void MakeIdentityMaps(cv::Mat& mapX, cv::Mat& mapY, int width, int height);
void RemapCached(cv::Mat& region, const cv::Mat& mapX, const cv::Mat& mapY);

/// Moves the listed contour's points by the nearer end's half vector (`first` for the first half of its length,
/// `second` for the rest), fully at both ends and not at all in the middle, with `gainAlongV` and `gainAlongU` for the
/// two components. Writes into `moves`, which is indexed by landmark number.
void DisplaceContour(Landmarks& moves, const Landmarks& points, IndexList list, cv::Point2f first, cv::Point2f second,
                     float gainAlongV, float gainAlongU, cv::Point2f u, cv::Point2f v);

} // namespace beauty
