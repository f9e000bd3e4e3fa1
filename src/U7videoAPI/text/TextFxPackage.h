#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <vector>

// The layered effect of a composite text animation: curves over the animation's progress, and pictures or videos
// drawn beneath or over the text. All records are plain values.

struct TextFxKey {
    float time = 0; ///< Progress, 0..1.
    std::array<float, 4> values{};
    int count = 1; ///< How many of `values` were given; the last of them stands for the rest.
};

/// Keys in ascending order of time. An empty track leaves its value at the default.
using TextFxTrack = std::vector<TextFxKey>;

struct TextFxLayer {
    enum class Role { Background = 0, Foreground = 1 };
    /// SplitHorizontal: every frame holds a grey mask in its left half and the colour in its right half.
    enum class AlphaMode { Straight = 0, SplitHorizontal = 1 };

    QString src; ///< Relative to the plug-in's folder.
    Role role = Role::Foreground;
    AlphaMode alphaMode = AlphaMode::Straight;
    float px = 0; ///< Offset from the text's centre, in text widths.
    float py = 0; ///< Offset from the text's centre, in text heights.
    float sx = 1;
    float sy = 1;
    float playFrom = 0; ///< Progress of the media at the start of the animation.
    float playTo = 1;
    TextFxTrack opacity;
};

struct TextFxPackage {
    enum class SelectorMode { All = 0, Range = 1 };
    enum class SelectorShape { Hard = 0, Ramp = 1 };

    float expandX = 1;
    float expandY = 1;
    SelectorMode selectorMode = SelectorMode::All;
    SelectorShape selectorShape = SelectorShape::Ramp;
    float selectorStart = 0;
    float selectorEnd = 1;
    TextFxTrack selectorOffset;
    TextFxTrack scale;
    TextFxTrack color;
    TextFxTrack opacity;
    bool blurEnable = false;
    TextFxTrack blurRadius;
    std::vector<TextFxLayer> layers;
    bool glowEnable = false;
    std::array<float, 3> glowColor{1, 1, 1};
    TextFxTrack glowIntensity;
    float glowThresholdLow = 0.1f;
};

struct TextFxLayerEval {
    int index = 0; ///< Into TextFxPackage::layers.
    float opacity = 1;
    float progress = 0; ///< Of the media, 0..1.
    bool foreground = true;
};

/// A package at one progress.
struct TextFxEval {
    float scale = 1;
    std::array<float, 4> color{1, 1, 1, 1};
    bool colorKeyed = false;
    float opacity = 1;
    bool blurEnable = false;
    float blurRadius = 0;
    float selectorRange = 0;
    float selectorRamp = 1;
    float selectorOffset = 0;
    float selectorStart = 0;
    float selectorEnd = 1;
    bool glowEnable = false;
    std::array<float, 3> glowColor{1, 1, 1};
    float glowIntensity = 0;
    float glowThresholdLow = 0.1f;
    std::vector<TextFxLayerEval> backgroundLayers;
    std::vector<TextFxLayerEval> foregroundLayers;
};

/// Reads the package from a plug-in's manifest. Throws nlohmann::json::type_error for a member of the wrong type.
bool ParseTextFxPackage(const nlohmann::json& manifest, TextFxPackage& package);
TextFxEval EvalTextFx(const TextFxPackage& package, float progress);
/// Appends twelve floats: scale, colour (4), opacity, the selector's range, ramp, offset, start and end, colour keyed.
void AppendTextFxShaderParams(std::vector<std::uint8_t>& bytes, const TextFxEval& eval);
/// The size of a layer over a text `baseWidth` pixels wide: the width follows the text, the height the media's shape.
void TextFxLayerDisplaySize(const TextFxLayer& layer, int mediaWidth, int mediaHeight, float baseWidth, float& width,
                            float& height);
