/*
 * Cuts an envelope into consecutive stretches at the points where its character changes. The
 * envelope is reduced to blocks of about a second, each with a mean level and a mean rise, and the
 * two are blended into one novelty value per block. Peaks of novelty become change points, and
 * stretches that are still too long are split between them. The results are views into the
 * caller's envelope, which must outlive them.
 */
#include "Audio/BeatSegments.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kFewestBlocks = 8;
// When energy and flux change by the same factor, this takes a factor of about 1.7, as ln 1.73 is
// 0.55.
constexpr float kChangeNovelty = 0.55f;

/// Segment lengths in blocks of one second.
struct Lengths {
    int shortest;
    int target;
    int longest;
};

/// How much the two blocks from each block on differ from the two before it, as a log ratio.
std::vector<float> Change(const std::vector<float>& blocks)
{
    const float mean = std::accumulate(blocks.begin(), blocks.end(), 0.0f) / static_cast<float>(blocks.size());
    // Keeps the ratio finite in silence and damps changes between very quiet blocks. For blocks 1,
    // 1, 3, 3 the mean is 2 and the floor 0.32, so change[2] is ln(6.32 / 2.32), about 1.0.
    const float floor = 2 * std::max(0.08f * mean, 1e-6f);
    std::vector<float> change(blocks.size());
    for (std::size_t m = 2; m + 1 < blocks.size(); ++m)
        change[m] = std::abs(std::log((blocks[m] + blocks[m + 1] + floor) / (blocks[m - 2] + blocks[m - 1] + floor)));
    return change;
}

std::vector<float> Novelty(std::span<const float> envelope, std::size_t blockSize)
{
    std::vector<float> energy;
    std::vector<float> flux;
    for (std::size_t start = 0; start < envelope.size(); start += blockSize) {
        const auto block = envelope.subspan(start, std::min(blockSize, envelope.size() - start));
        float sum = 0;
        float rise = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            sum += std::abs(block[i]);
            rise += i > 0 ? std::max(std::abs(block[i]) - std::abs(block[i - 1]), 0.0f) : 0;
        }
        energy.push_back(sum / static_cast<float>(block.size()));
        flux.push_back(rise / static_cast<float>(block.size()));
    }
    std::vector<float> novelty = Change(flux);
    std::ranges::transform(novelty, Change(energy), novelty.begin(),
                           [](float ofFlux, float ofEnergy) { return 0.35f * ofFlux + 0.65f * ofEnergy; });
    return novelty;
}

/// The blocks at which the music changes, with 0 first and the block count last.
std::vector<int> ChangePoints(const std::vector<float>& novelty, int shortest)
{
    const auto count = static_cast<int>(novelty.size());
    std::vector<int> points{0};
    for (int at = shortest; at + shortest <= count; ++at) {
        // A candidate is a local peak above the threshold. With `shortest` at 3 or more, both
        // neighbours are in range.
        if (novelty[at] < std::max({kChangeNovelty, novelty[at - 1], novelty[at + 1]}))
            continue;
        // Of two peaks too close together the higher one stays, if it is far enough from the point
        // before. With `shortest` 3 and points 0 and 5, a higher peak at 7 replaces 5. The leading
        // 0 is never replaced.
        if (at - points.back() >= shortest)
            points.push_back(at);
        else if (points.size() >= 2 && novelty[at] > novelty[points.back()] && at - points.end()[-2] >= shortest)
            points.back() = at;
    }
    points.push_back(count);
    return points;
}

std::vector<int> Boundaries(const std::vector<float>& novelty, const Lengths& lengths)
{
    const std::vector<int> points = ChangePoints(novelty, lengths.shortest);
    std::vector<int> boundaries{0};
    for (const int point : std::span(points).subspan(1)) {
        while (point - boundaries.back() > lengths.longest) {
            const int last = boundaries.back();
            // The target length holds unless a block in the allowed range has higher novelty. With
            // lengths 3, 8 and 12, a point at 20 and flat novelty, the split falls at 8, and the
            // remaining 12 needs no other.
            int split = last + lengths.target;
            for (int i = last + lengths.shortest; i <= std::min(last + lengths.longest, point - lengths.shortest); ++i)
                split = novelty[i] > novelty[split] ? i : split;
            boundaries.push_back(split);
        }
        // A split may land close before a point, which is then passed over; the last one is kept
        // regardless, so that the segments reach the end.
        if (point - boundaries.back() >= lengths.shortest || point == points.back())
            boundaries.push_back(point);
    }
    // A short tail joins the segment before it.
    if (boundaries.size() >= 3 && boundaries.back() - boundaries.end()[-2] < lengths.shortest / 2)
        boundaries.erase(boundaries.end() - 2);
    return boundaries;
}

} // namespace

std::vector<std::span<const float>> CutIntoBeatSegments(std::span<const float> envelope,
                                                        const U7BeatDetector::Config& config)
{
    const std::size_t blockSize = std::max(1000 / config.stepMs, 1);
    if (!config.segmentation || (envelope.size() + blockSize - 1) / blockSize < kFewestBlocks)
        return {envelope};

    Lengths lengths{};
    lengths.shortest = std::max(config.shortestSegmentMs / 1000, 3);
    lengths.target = std::max(config.targetSegmentMs / 1000, lengths.shortest);
    lengths.longest = std::max(config.longestSegmentMs / 1000, lengths.target);
    const std::vector<int> boundaries = Boundaries(Novelty(envelope, blockSize), lengths);

    std::vector<std::span<const float>> segments;
    for (std::size_t i = 1; i < boundaries.size(); ++i) {
        const std::size_t start = boundaries[i - 1] * blockSize;
        // The last block may be partial: 1050 values in blocks of 100 make 11 blocks, and the end
        // is clamped from 1100 to 1050.
        const std::size_t end = std::min(boundaries[i] * blockSize, envelope.size());
        if (start < end)
            segments.push_back(envelope.subspan(start, end - start));
    }
    return segments;
}
