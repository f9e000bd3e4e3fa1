#pragma once

#include <cstdint>

/// The canvas of a scene, in pixels.
struct U7PreviewSetting {
    /// The aspect ratio chosen for the canvas. The numbers are stored in drafts.
    enum class RatioType : std::int32_t {
        Original = 0,
        Ratio16x9 = 1,
        Ratio4x3 = 2,
        Ratio2x1 = 3,
        Ratio9x16 = 4,
        Ratio3x4 = 5,
        Ratio1x1 = 6,
    };

    static constexpr U7PreviewSetting FromSize(int width, int height) { return {width > height, width, height}; }
    bool operator==(const U7PreviewSetting&) const = default;

    bool landscape = true;
    int width = 1920;
    int height = 1080;
};
