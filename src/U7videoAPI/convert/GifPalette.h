#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

/// 255 colours for a set of pixels, by median cut. The cuts stay as a k-d tree that speeds up the search.
class GifPalette {
public:
    using Color = std::array<std::uint8_t, 3>;

    static constexpr int kBitDepth = 8;
    static constexpr int kSize = 1 << kBitDepth;
    /// Always black, and never the answer of `Closest`.
    static constexpr std::uint8_t kTransparent = 0;

    explicit GifPalette(std::vector<Color> pixels);

    const std::array<Color, kSize>& Colors() const { return m_colors; }
    std::uint8_t Closest(Color color) const;

private:
    struct Cut {
        std::uint8_t channel = 0;
        std::uint8_t value = 0;
    };
    struct Match {
        int index;
        int distance;
    };

    void Split(std::span<Color> pixels, int node, int level);
    void Search(Color color, int node, Match& best) const;

    std::array<Color, kSize> m_colors{};
    /// Node n has the children 2n and 2n + 1; from `kSize` on the nodes are the colours.
    std::array<Cut, kSize> m_cuts{};
};
