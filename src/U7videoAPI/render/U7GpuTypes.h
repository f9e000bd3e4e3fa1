#pragma once

#include "render/U7GpuHandle.h"

#include <array>
#include <compare>
#include <cstdint>
#include <utility>

enum class U7RenderBackend : std::int32_t { OpenGL = 0, D3D11 = 1 };

/// An 8-bit RGBA texture.
struct U7TextureDesc {
    int width = 0;
    int height = 0;
    int depth = 1;
    /// False repeats the texture.
    bool clampToEdge = true;
};

/// Pixels in any of the layouts that decoders and font rasterisers produce.
struct U7PlaneDesc {
    int width = 0;
    int height = 0;
    /// 1 (sampled as red), 2 (red and green) or 4 (RGBA).
    int channels = 1;
    /// 1 or 2.
    int bytesPerChannel = 1;
    /// Distance between the starts of two rows.
    int rowBytes = 0;

    bool operator==(const U7PlaneDesc&) const = default;
};

enum class U7ClearMask : std::uint32_t { Color = 1, Depth = 2, Stencil = 4 };

constexpr U7ClearMask operator|(U7ClearMask a, U7ClearMask b)
{
    return static_cast<U7ClearMask>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

/// The colour to clear to. Depth is always cleared to 1 and stencil to 0.
struct U7ClearValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct U7Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

/// From (x0, y0) inclusive to (x1, y1) exclusive, in memory rows.
struct U7BlitRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

enum class U7StencilMode : std::int32_t {
    Off = 0,
    /// Every drawn pixel stores the reference value.
    Write = 1,
    /// Only pixels that hold the reference value are drawn.
    Test = 2,
};

/// How a program's output meets the target. Both blending kinds accumulate alpha as one, one minus source alpha.
enum class U7BlendState { Replace, StraightAlpha, PremultipliedAlpha };

enum class U7OverlayTopology : std::int32_t { Lines = 0, Triangles = 1 };

/// A position (device coordinates, y up, unless the program projects it) and a texture coordinate.
struct U7OverlayVertex {
    float x = 0, y = 0, u = 0, v = 0;
};

/// Column-major.
using U7Matrix4 = std::array<float, 16>;
inline constexpr U7Matrix4 kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// Where the fullscreen quad goes and how its texture is read. The defaults cover the target.
///
/// A corner p of the quad (-1..1) becomes rotation * (p * scalar * scale); the result is anchored at the target's
/// left edge and at its top (`vf` > 0) or bottom edge, and then moved by `offset`.
struct U7ImageDrawParams {
    std::array<float, 2> offset = {0, 0};
    /// Size of the quad as a share of the target.
    std::array<float, 2> scalar = {1, 1};
    std::array<float, 2> scale = {1, 1};
    U7Matrix4 rotation = kIdentityMatrix;
    /// 0 anchors the quad at the bottom edge and counts the offset's y downwards.
    int vf = 0;
    /// Flips the texture vertically.
    int f = 0;
    int mirror = 0;
    /// Multiplies the alpha by the screen mask on texture unit 2.
    int useMask = 0;
    float feather = 0;
    int invert = 0;
    float progress = 0;
    int clipAnimMode = 0;
    /// Flat-colour program: 0 the colour alone, 1 times the texture, 2 times the texture's alpha.
    int useTexture = 0;
    /// Flat-colour program: the colour. Animations: aspect ratio (or text layer code), width, height, glyph count.
    std::array<float, 4> aux = {1, 1, 1, 1};
};

struct U7BlendDrawParams {
    int f = 0;
    int mode = 0;
    /// Opacity of the layer, 0..1.
    float transparent = 1;
};

struct U7FilterDrawParams {
    int f = 0;
    float intensity = 1;
    /// Seconds.
    float time = 0;
    float resolutionX = 0;
    float resolutionY = 0;
};

struct U7TransitionDrawParams {
    int f = 0;
    float progress = 0;
    /// Width over height of the output.
    float ratio = 1;
};

/// How Y, U and V planes become RGB.
struct U7YuvDrawParams {
    int bitsPerPixel = 8;
    bool fullRange = false;
    float crv = 0, cbu = 0, cgu = 0, cgv = 0;
};

/// The colour adjustments of a video or image clip at one time. The defaults change nothing.
struct U7VideoAdjustDrawParams {
    static constexpr int kCurveSamples = 101;
    static constexpr int kHslBands = 8;
    /// A curve whose first sample is at least this is switched off.
    static constexpr float kCurveOffThreshold = 2;

    /// Hue, saturation and lightness as the user interface shows them.
    using Triple = std::array<int, 3>;
    using Curve = std::array<float, kCurveSamples>;

    float temperature = 0, tint = 0, saturation = 0, light = 0, contrast = 0;
    float highLight = 0, shadow = 0, white = 0, black = 0;
    /// The key colour; an alpha of 0 keys nothing.
    std::array<float, 4> filterColor = {};
    float filterColorIntensity = 0;
    float filterColorTransparent = 0;
    bool hslEnabled = false;
    std::array<Triple, kHslBands> hslParam = {};
    bool wheelEnabled = false;
    Triple wheelShadow = {}, wheelMid = {}, wheelHigh = {};
    bool curveEnabled = false;
    Curve curveLuma = {}, curveR = {}, curveG = {}, curveB = {};
};

/// The stages that a variant of the video program is built with. Without a GPU a stage costs as much switched off
/// by a uniform as switched on, so a draw asks for exactly those it needs; none at all is a plain textured quad.
struct U7VideoFeatures {
    /// Reads Y, U and V planes instead of an RGBA texture.
    bool yuv = false;
    /// Y planes that fill the target pixel for pixel are read without filtering, which comes to the same, and each
    /// pixel takes its chroma sample unfiltered too, as the export's conversion back to YUV expects.
    bool lumaPixelForPixel = false;
    /// Chroma planes that cover the picture's place pixel for pixel are read without filtering, which comes to the
    /// same.
    bool chromaPixelForPixel = false;
    bool colorKey = false;
    /// Temperature and tint.
    bool whiteBalance = false;
    /// Saturation, light, contrast and the four tonal ranges.
    bool tone = false;
    bool wheels = false;
    bool hslBands = false;
    bool curves = false;
    bool screenMask = false;

    auto operator<=>(const U7VideoFeatures&) const = default;
};

/// The macro that switches each stage on in the video program's sources, GLSL and HLSL alike.
inline constexpr std::pair<bool U7VideoFeatures::*, const char*> kVideoFeatureMacros[] = {
    {&U7VideoFeatures::yuv, "YUV"},
    {&U7VideoFeatures::lumaPixelForPixel, "LUMA_PIXEL_FOR_PIXEL"},
    {&U7VideoFeatures::chromaPixelForPixel, "CHROMA_PIXEL_FOR_PIXEL"},
    {&U7VideoFeatures::colorKey, "COLOR_KEY"},
    {&U7VideoFeatures::whiteBalance, "WHITE_BALANCE"},
    {&U7VideoFeatures::tone, "TONE"},
    {&U7VideoFeatures::wheels, "WHEELS"},
    {&U7VideoFeatures::hslBands, "HSL_BANDS"},
    {&U7VideoFeatures::curves, "CURVES"},
    {&U7VideoFeatures::screenMask, "SCREEN_MASK"},
};

/// The video program that the catalogs hand out as the video program: every adjustment and the screen mask.
inline constexpr U7VideoFeatures kEveryVideoAdjustment = {.colorKey = true,
                                                          .whiteBalance = true,
                                                          .tone = true,
                                                          .wheels = true,
                                                          .hslBands = true,
                                                          .curves = true,
                                                          .screenMask = true};
