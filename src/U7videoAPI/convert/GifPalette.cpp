/*
 * Builds a palette by splitting the pixels recursively at a cut in their widest channel, down to
 * 256 leaves, and averaging each leaf into a colour. The same cuts guide Search, which descends to
 * the near leaf first and visits the other side of a cut only when it could hold something closer.
 * The root is node 1 and the leaves are nodes 256 to 511, of which 256 is the transparent entry.
 */
#include "convert/GifPalette.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

using Color = GifPalette::Color;

/// Its left child is the transparent entry, so all its pixels go right.
constexpr int kTransparentsParent = GifPalette::kSize / 2;
/// Halved at each level of the tree.
constexpr int kLopsidedness = 1536;

struct Extent {
    int channel = 0;
    int low = 0;
    int high = 0;
};

Extent WidestChannel(std::span<const Color> pixels)
{
    Color low = pixels.front();
    Color high = low;
    for (const Color& pixel : pixels) {
        for (int channel = 0; channel < 3; ++channel) {
            low[channel] = std::min(low[channel], pixel[channel]);
            high[channel] = std::max(high[channel], pixel[channel]);
        }
    }
    const auto range = [&](int channel) { return high[channel] - low[channel]; };
    // On a tie green wins over both others, and blue over red.
    const int channel = range(0) > std::max(range(1), range(2)) ? 0 : range(2) > range(1) ? 2 : 1;
    return {channel, low[channel], high[channel]};
}

Color MeanOf(std::span<const Color> pixels)
{
    Color mean{};
    for (int channel = 0; channel < 3; ++channel) {
        // Starting at half the count rounds to nearest: 10 and 11 give (1 + 21) / 2 = 11.
        std::size_t sum = pixels.size() / 2;
        for (const Color& pixel : pixels)
            sum += pixel[channel];
        mean[channel] = static_cast<std::uint8_t>(sum / pixels.size());
    }
    return mean;
}

} // namespace

GifPalette::GifPalette(std::vector<Color> pixels)
{
    Split(pixels, 1, 0);
}

void GifPalette::Split(std::span<Color> pixels, int node, int level)
{
    // Entries without pixels stay black, and MeanOf is spared a division by zero.
    if (pixels.empty())
        return;
    if (node >= kSize) {
        m_colors[node - kSize] = MeanOf(pixels);
        return;
    }
    auto border = pixels.begin();
    // This node keeps its zero cut, so Search also turns right here first.
    if (node != kTransparentsParent) {
        const Extent extent = WidestChannel(pixels);
        const auto valueOf = [&extent](const Color& pixel) { return pixel[extent.channel]; };
        border += std::ssize(pixels) / 2;
        std::ranges::nth_element(pixels, border, {}, valueOf);
        int value = valueOf(*border);
        // A median far from the middle would leave a few outlying colours without an entry of their own.
        if (std::abs(2 * value - extent.high - extent.low) > kLopsidedness >> level) {
            // At level 3 the limit is 1536 >> 3 = 192: with values from 0 to 200 and a median of
            // 2, |4 - 200| = 196 exceeds it and the cut moves to 100.
            value = extent.low + (extent.high - extent.low) / 2;
            border = std::partition(pixels.begin(), pixels.end(),
                                    [&](const Color& pixel) { return valueOf(pixel) < value; });
        }
        m_cuts[node] = {static_cast<std::uint8_t>(extent.channel), static_cast<std::uint8_t>(value)};
    }
    Split({pixels.begin(), border}, 2 * node, level + 1);
    Split({border, pixels.end()}, 2 * node + 1, level + 1);
}

std::uint8_t GifPalette::Closest(Color color) const
{
    Match best{1, std::numeric_limits<int>::max()};
    Search(color, 1, best);
    return static_cast<std::uint8_t>(best.index);
}

void GifPalette::Search(Color color, int node, Match& best) const
{
    if (node >= kSize) {
        const int index = node - kSize;
        const Color& entry = m_colors[index];
        const int distance =
            std::abs(color[0] - entry[0]) + std::abs(color[1] - entry[1]) + std::abs(color[2] - entry[2]);
        if (index != kTransparent && distance < best.distance)
            best = {index, distance};
        return;
    }
    const int beyondCut = color[m_cuts[node].channel] - m_cuts[node].value;
    const int nearChild = 2 * node + (beyondCut < 0 ? 0 : 1);
    Search(color, nearChild, best);
    // An entry made from pixels beyond the cut differs by at least this gap in one channel, so its
    // distance cannot be smaller.
    if (std::abs(beyondCut) < best.distance)
        Search(color, nearChild ^ 1, best);
}
