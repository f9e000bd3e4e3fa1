/*
 * Holds the HLSL text of one vertex shader and of the pixel shaders for drawing, grading, masking,
 * blending, blurring and transitions. Macros supply the shared input struct, constant blocks and
 * helper functions, and each program glues the ones it needs in front of its own main. The order
 * of the pieces matters, because a helper reads constants such as `f` or `useMask` that the block
 * before it has to declare. Constants reach a program through the b registers, pictures through
 * the t registers, and one sampler at s0 serves them all.
 */
#include "render/D3D11Shaders.h"

// The pieces below are glued together as literals, so every program is one constant text. They follow the OpenGL
// programs line for line; where HLSL differs: a GLSL matrix literal lists columns and an HLSL one rows, so a product
// `m * v` of GLSL is written `mul(v, m)` with the same numbers (and `v * m` as `mul(m, v)`); gl_FragCoord is the pixel
// position SV_POSITION, which counts memory rows just as gl_FragCoord does on OpenGL.

#define U7_PS_INPUT                                                                                                    \
    "struct PSInput\n"                                                                                                 \
    "{\n"                                                                                                              \
    "    float4 pos : SV_POSITION;\n"                                                                                  \
    "    float2 uv : TEXCOORD0;\n"                                                                                     \
    "};\n"                                                                                                             \
    "SamplerState samp0 : register(s0);\n"

// The image record, at the offsets the clip-animation and text-animation wrappers read it too.
#define U7_IMAGE_CB                                                                                                    \
    "cbuffer ImageCB : register(b1)\n"                                                                                 \
    "{\n"                                                                                                              \
    "    int f;\n"                                                                                                     \
    "    int mirror;\n"                                                                                                \
    "    int useMask;\n"                                                                                               \
    "    float feather;\n"                                                                                             \
    "    int uUseTexture;\n"                                                                                           \
    "    int invert;\n"                                                                                                \
    "    float mosaicProgress;\n"                                                                                      \
    "    int clipAnimMode;\n"                                                                                          \
    "    float4 uColor;\n"                                                                                             \
    "};\n"

// Takes the same register, b1, as ImageCB and also begins with `f`, so a program includes one of
// the two, never both. The pads fill whole registers: resolutionX lands at byte 16 and the block
// takes 32. Members of a cbuffer are global names in HLSL, which is why pads carry the name of
// their block.
#define U7_FILTER_CB                                                                                                   \
    "cbuffer FilterCB : register(b1)\n"                                                                                \
    "{\n"                                                                                                              \
    "    int f;\n"                                                                                                     \
    "    float intensity;\n"                                                                                           \
    "    float Time;\n"                                                                                                \
    "    float u7_filterPad0;\n"                                                                                       \
    "    float resolutionX;\n"                                                                                         \
    "    float resolutionY;\n"                                                                                         \
    "    float u7_filterPad1;\n"                                                                                       \
    "    float u7_filterPad2;\n"                                                                                       \
    "};\n"

// Needs a block with `f` in front of it. With f above 0 a y of 0.25 is read at 0.75; otherwise the
// coordinate passes unchanged.
#define U7_SAMPLING                                                                                                    \
    "Texture2D texture1 : register(t0);\n"                                                                             \
    "float2 FlippedCoord(float2 uv) { return float2(uv.x, f > 0 ? 1.0 - uv.y : uv.y); }\n"

// Reads `mirror`, so it goes with ImageCB and not with FilterCB. It turns x alone and FlippedCoord
// y alone, hence the two can be applied in either order.
#define U7_MIRROR "float2 Mirrored(float2 uv) { return float2(mirror > 0 ? 1.0 - uv.x : uv.x, uv.y); }\n"

// The mask is fetched by the target's pixel position, not by uv: flips and mirroring of the
// picture do not move it, and it has to match the target pixel for pixel. SV_POSITION counts pixel
// centres, so 10.5 is cut to texel 10. Colour stays as it is and alpha alone is scaled, as suits
// straight alpha.
#define U7_SCREEN_MASK                                                                                                 \
    "Texture2D maskScreen : register(t2);\n"                                                                           \
    "float4 ApplyScreenMask(float4 color, float4 pos)\n"                                                               \
    "{\n"                                                                                                              \
    "    if (useMask <= 0)\n"                                                                                          \
    "        return color;\n"                                                                                          \
    "    float m = maskScreen.Load(int3(int2(pos.xy), 0)).r;\n"                                                        \
    "    return float4(color.rgb, color.a * (invert > 0 ? 1.0 - m : m));\n"                                            \
    "}\n"

// The table is a 512 by 512 sheet of 8 by 8 tiles, one tile per blue level, with red across and
// green down. Tile 10 starts at column 2, row 1, that is (0.25, 0.125). The half-texel inset puts
// red 0 on the centre of a tile's first texel and red 1 on that of its 64th, so filtering never
// picks up the neighbouring tile. Blue 0.5 is level 31.5 and mixes tiles 31 and 32 evenly.
// SkinWeight is a soft window on chroma: a neutral grey, at 0.5 and 0.5, still gets about 0.09.
#define U7_LUT                                                                                                         \
    "float3 LookUpTile(Texture2D table, float3 color, float tile)\n"                                                   \
    "{\n"                                                                                                              \
    "    float2 origin = float2(fmod(tile, 8.0), floor(tile / 8.0)) * 0.125;\n"                                        \
    "    return table.Sample(samp0, origin + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * color.rg).rgb;\n"                   \
    "}\n"                                                                                                              \
    "float3 LookUp(Texture2D table, float3 color)\n"                                                                   \
    "{\n"                                                                                                              \
    "    float blue = color.b * 63.0;\n"                                                                               \
    "    return lerp(LookUpTile(table, color, floor(blue)), LookUpTile(table, color, ceil(blue)), frac(blue));\n"      \
    "}\n"                                                                                                              \
    "float SkinWeight(float3 c)\n"                                                                                     \
    "{\n"                                                                                                              \
    "    float y = dot(c, float3(0.299, 0.587, 0.114));\n"                                                             \
    "    float cb = 0.564 * (c.b - y) + 0.5;\n"                                                                        \
    "    float cr = 0.713 * (c.r - y) + 0.5;\n"                                                                        \
    "    return smoothstep(0.38, 0.48, cr) * (1.0 - smoothstep(0.48, 0.58, cr))\n"                                     \
    "         * smoothstep(0.18, 0.28, cb) * (1.0 - smoothstep(0.42, 0.52, cb));\n"                                    \
    "}\n"

// `ratio` stretches x so that distances count in frame heights and circles stay round: with a
// ratio of 2 the middle of the left edge lies 1.0 from the centre. The block has its own `f` at
// b1, so neither ImageCB nor FilterCB can be added to a transition.
#define U7_TRANSITION                                                                                                  \
    U7_PS_INPUT "Texture2D texture1 : register(t0);\n"                                                                 \
                "Texture2D texture2 : register(t1);\n"                                                                 \
                "cbuffer TransitionCB : register(b1)\n"                                                                \
                "{\n"                                                                                                  \
                "    int f;\n"                                                                                         \
                "    float progress;\n"                                                                                \
                "    float ratio;\n"                                                                                   \
                "    float u7_transitionPad;\n"                                                                        \
                "};\n"                                                                                                 \
                "float DistanceFromCentre(float2 p)\n"                                                                 \
                "{\n"                                                                                                  \
                "    return distance(float2(p.x * ratio, p.y), float2(ratio * 0.5, 0.5));\n"                           \
                "}\n"

// Unlike the other programs, transitions flip their pictures when f is 0. Incoming: the share of the incoming
// picture at a point of the frame whose y counts upwards.
#define U7_TRANSITION_MAIN(incoming)                                                                                   \
    "float Incoming(float2 p)\n"                                                                                       \
    "{\n"                                                                                                              \
    "    return " incoming ";\n"                                                                                       \
    "}\n"                                                                                                              \
    "float4 main(PSInput input) : SV_TARGET\n"                                                                         \
    "{\n"                                                                                                              \
    "    float2 flipped = float2(input.uv.x, 1.0 - input.uv.y);\n"                                                     \
    "    float2 uv = f > 0 ? input.uv : flipped;\n"                                                                    \
    "    float share = Incoming(f > 0 ? flipped : input.uv);\n"                                                        \
    "    return lerp(texture1.Sample(samp0, uv), texture2.Sample(samp0, uv), share);\n"                                \
    "}\n"

// The body is a string literal pasted into main after `rgb` has been read. It has to end with the
// return statement and apply `intensity` itself, since nothing after it does.
#define U7_COLOR_FILTER(body)                                                                                          \
    U7_PS_INPUT U7_FILTER_CB U7_SAMPLING "float4 main(PSInput input) : SV_TARGET\n"                                    \
                                         "{\n"                                                                         \
                                         "    float3 rgb = texture1.Sample(samp0, FlippedCoord(input.uv)).rgb;\n" body \
                                         "}\n"

namespace {

// Stages are switched by defines and run in a fixed order: colour key, white balance, tone,
// wheels, hue bands, curves, mask. The key comes first to judge the colours as they were read.
// WHITE_BALANCE brings AdjustTone with it even without TONE. Wheels, bands and curves also need
// their enable constant at run time. Bands and the luma curve share one trip through HSL.
// FlippedCoord and Mirrored are spelled out here because U7_SAMPLING would also declare texture1,
// which this text declares itself when YUV is not defined.
constexpr char kVideo[] = U7_PS_INPUT U7_IMAGE_CB R"(
float2 FlippedCoord(float2 uv) { return float2(uv.x, f > 0 ? 1.0 - uv.y : uv.y); }
float2 Mirrored(float2 uv) { return float2(mirror > 0 ? 1.0 - uv.x : uv.x, uv.y); }
)" U7_SCREEN_MASK R"(
cbuffer VideoAdjustCB : register(b3)
{
    float temperature;
    float tint;
    float saturation;
    float light;
    float contrast;
    float highLight;
    float shadow;
    float white;
    float black;
    float filterColorIntensity;
    float filterColorTransparent;
    float u7_adjustPad0;
    float4 filterColor;
    int adjust_hsl_enabled;
    int u7_adjustPad1;
    int u7_adjustPad2;
    int u7_adjustPad3;
    int3 adjust_hsl_param[8];
};

cbuffer VideoCurveCB : register(b4)
{
    int adjust_curve_enabled;
    int u7_curvePad0;
    int u7_curvePad1;
    int u7_curvePad2;
    float4 adjust_curve_luma[26];
    float4 adjust_curve_r[26];
    float4 adjust_curve_g[26];
    float4 adjust_curve_b[26];
};

cbuffer VideoWheelCB : register(b5)
{
    int adjust_wheel_enabled;
    int u7_wheelPad0;
    int u7_wheelPad1;
    int u7_wheelPad2;
    int3 adjust_wheel_shadow;
    int3 adjust_wheel_mid;
    int3 adjust_wheel_high;
};

#ifdef YUV
Texture2D y_channel : register(t0);
// U in red, V in green.
Texture2D uv_channels : register(t1);
cbuffer Nv12CB : register(b6)
{
    int bits_per_pixel;
    int full_range;
    float yuv_crv;
    float yuv_cgu;
    float yuv_cgv;
    float yuv_cbu;
    // Frames the decoder hands over as textures carry these instead of a matrix.
    int displayRotation;
    int bt709;
};

// Clockwise quarter turns of a frame stored on its side.
float2 Rotated(float2 t)
{
    if (displayRotation == 90)
        return float2(t.y, 1.0 - t.x);
    if (displayRotation == 180)
        return float2(1.0 - t.x, 1.0 - t.y);
    if (displayRotation == 270)
        return float2(1.0 - t.y, t.x);
    return t;
}

float4 SampleYuv(float2 uv)
{
    uv = Rotated(uv);
    int bits = bits_per_pixel > 0 ? bits_per_pixel : 8;
    // Deeper samples sit in the low bits of 16-bit texels.
    float peak = (float)((1 << bits) - 1);
    float gain = bits > 8 ? 65535.0 / peak : 1.0;
    float neutral = (peak + 1.0) * 0.5 / peak;
    // Studio range puts black at 16 and spans 219 steps of luma and 224 of chroma, each step 2^(depth - 8) codes; the
    // factors are those of 8-bit studio chroma. Full range spans every code.
    float codeStep = exp2((float)(bits - 8));
    float black = full_range != 0 ? 0.0 : 16.0 * codeStep / peak;
    float lumaGain = full_range != 0 ? 1.0 : peak / (219.0 * codeStep);
    float chromaGain = full_range != 0 ? 224.0 / 255.0 : peak / (255.0 * codeStep);
#ifdef LUMA_PIXEL_FOR_PIXEL
    uint width;
    uint height;
    y_channel.GetDimensions(width, height);
    float luma = y_channel.Load(int3(int2(uv * float2(width, height)), 0)).r;
#else
    float luma = y_channel.Sample(samp0, uv).r;
#endif
#if defined(LUMA_PIXEL_FOR_PIXEL) || defined(CHROMA_PIXEL_FOR_PIXEL)
    uint chromaWidth;
    uint chromaHeight;
    uv_channels.GetDimensions(chromaWidth, chromaHeight);
    float2 chroma = uv_channels.Load(int3(int2(uv * float2(chromaWidth, chromaHeight)), 0)).rg * gain - neutral;
#else
    float2 chroma = uv_channels.Sample(samp0, uv).rg * gain - neutral;
#endif
    float4 factors = float4(yuv_crv, yuv_cgu, yuv_cgv, yuv_cbu);
    if (factors.x == 0.0)
        factors = bt709 != 0 ? float4(1.792741, 0.213249, 0.532909, 2.112402)
                             : float4(1.596027, 0.391762, 0.812968, 2.017232);
    float y = (luma * gain - black) * lumaGain;
    float u = chroma.x * chromaGain;
    float v = chroma.y * chromaGain;
    float3 rgb = float3(y + factors.x * v, y - factors.y * u - factors.z * v, y + factors.w * u);
    return float4(saturate(rgb), 1.0);
}
#else
Texture2D texture1 : register(t0);
#endif

float3 RgbToHsl(float3 c)
{
    float high = max(c.r, max(c.g, c.b));
    float low = min(c.r, min(c.g, c.b));
    float l = (high + low) * 0.5;
    float delta = high - low;
    if (delta == 0.0)
        return float3(0.0, 0.0, l);

    float s = l > 0.5 ? delta / (2.0 - 2.0 * l) : delta / (2.0 * l);
    float h;
    if (c.r > c.g && c.r > c.b)
        h = (c.g - c.b) / delta + (c.g < c.b ? 6.0 : 0.0);
    else if (c.g > c.b)
        h = (c.b - c.r) / delta + 2.0;
    else
        h = (c.r - c.g) / delta + 4.0;
    return float3(h / 6.0, s, l);
}

float3 HslToRgb(float3 hsl)
{
    float high = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;
    float low = 2.0 * hsl.z - high;
    float3 sixths = frac(hsl.x + float3(1.0 / 3.0, 0.0, -1.0 / 3.0)) * 6.0;
    return lerp(float3(low, low, low), float3(high, high, high), saturate(min(sixths, 4.0 - sixths)));
}

float KeyFactor(float3 rgb)
{
    float3 apart = rgb - filterColor.rgb;
    float difference = sqrt(dot(apart, apart) / 3.0);
    return filterColor.a > 0.0 && difference < filterColorIntensity ? 1.0 - filterColorTransparent : 1.0;
}

float3 BalanceWhite(float3 rgb)
{
    const float3x3 toYiq = float3x3(0.299, 0.596, 0.212, 0.587, -0.274, -0.523, 0.114, -0.322, 0.311);
    const float3x3 toRgb = float3x3(1.0, 1.0, 1.0, 0.956, -0.272, -1.105, 0.621, -0.647, 1.702);
    const float reach = 0.2613;

    float3 yiq = mul(rgb, toYiq);
    yiq.y = clamp(yiq.y + reach * temperature, -0.596, 0.596);
    yiq = mul(mul(yiq, toRgb), toYiq);
    yiq.z = clamp(yiq.z + reach * tint, -0.5226, 0.5226);
    return mul(yiq, toRgb);
}

float LiftRange(float l, float low, float high, float amount)
{
    return l >= low && l <= high ? saturate(l + 0.5 * amount) : l;
}

float3 AdjustTone(float3 rgb)
{
    float3 hsl = RgbToHsl(rgb);
    float l = saturate(hsl.z + 0.5 * light);
    l = saturate((l - 0.5) * (1.0 + 0.5 * contrast) + 0.5);
    l = LiftRange(l, 0.5, 0.75, highLight);
    l = LiftRange(l, 0.25, 0.5, shadow);
    l = LiftRange(l, 0.75, 1.0, white);
    l = LiftRange(l, 0.0, 0.25, black);
    return HslToRgb(float3(hsl.x, saturate(hsl.y + saturation), l));
}

float3 WheelOffset(int3 wheel)
{
    float3 phase = frac((float)wheel.x / 360.0 + float3(1.0, 2.0 / 3.0, 1.0 / 3.0));
    float3 hue = saturate(abs(phase * 6.0 - 3.0) - 1.0);
    return (hue - 0.5) * 2.0 * saturate((float)wheel.y / 100.0) + clamp((float)wheel.z / 100.0, -1.0, 1.0);
}

float3 TurnWheels(float3 rgb)
{
    const float strength = 0.26;
    float luma = dot(rgb, float3(0.2126, 0.7152, 0.0722));
    float inShadows = 1.0 - smoothstep(0.0, 0.33, luma);
    float inHighlights = smoothstep(0.55, 1.0, luma);
    float inMidtones = saturate(1.0 - inShadows - inHighlights);

    rgb += WheelOffset(adjust_wheel_shadow) * (1.0 - rgb) * strength * inShadows;
    float3 mid = WheelOffset(adjust_wheel_mid);
    rgb += mid * lerp(1.0 - rgb, rgb, (float3)(mid < 0.0)) * strength * inMidtones;
    rgb += WheelOffset(adjust_wheel_high) * rgb * strength * inHighlights;
    return saturate(rgb);
}

float3 AdjustBands(float3 hsl)
{
    const float halfWidth = 50.0 / 360.0;
    float colourfulness = smoothstep(0.10, 0.45, hsl.y);
    float3 result = hsl;
    [unroll] for (int band = 0; band < 8; ++band) {
        float away = abs(frac(hsl.x - (float)band / 8.0 + 0.5) - 0.5);
        float weight = away < halfWidth ? 0.5 * (1.0 + cos(3.14159265 * away / halfWidth)) * colourfulness : 0.0;
        float3 amount = (float3)adjust_hsl_param[band] * float3(0.45 / 360.0, 0.01, 0.0022);
        float s = min(hsl.y * (1.0 + amount.y), 1.0);
        float l = saturate(hsl.z + amount.z * 4.0 * hsl.z * (1.0 - hsl.z));
        result += weight * float3(amount.x - floor(amount.x + 0.5), s - hsl.y, l - hsl.z);
    }
    return float3(frac(result.x), saturate(result.y), saturate(result.z));
}

// A curve holds 101 values, four to a register; one whose first value is 2 or more is switched off.
#define CURVE_AT(curve, i) curve[(i) / 4][(i) % 4]
#define THROUGH_CURVE(curve, value) \
    (adjust_curve_enabled != 0 && CURVE_AT(curve, 0) < 2.0 ? CURVE_AT(curve, clamp((int)(value * 100.0), 0, 100)) \
                                                           : value)

float4 main(PSInput input) : SV_TARGET
{
    float2 uv = Mirrored(FlippedCoord(input.uv));
#ifdef YUV
    float4 color = SampleYuv(uv);
#else
    float4 color = texture1.Sample(samp0, uv);
#endif

#ifdef COLOR_KEY
    color.a *= KeyFactor(color.rgb);
#endif
#ifdef WHITE_BALANCE
    color.rgb = BalanceWhite(color.rgb);
#endif
#if defined(WHITE_BALANCE) || defined(TONE)
    color.rgb = AdjustTone(color.rgb);
#endif
#ifdef WHEELS
    if (adjust_wheel_enabled != 0)
        color.rgb = TurnWheels(color.rgb);
#endif

#if defined(HSL_BANDS) || defined(CURVES)
    float3 hsl = RgbToHsl(color.rgb);
#ifdef HSL_BANDS
    if (adjust_hsl_enabled != 0)
        hsl = AdjustBands(hsl);
#endif
#ifdef CURVES
    hsl.z = THROUGH_CURVE(adjust_curve_luma, hsl.z);
#endif
    color.rgb = HslToRgb(hsl);
#endif
#ifdef CURVES
    color.r = THROUGH_CURVE(adjust_curve_r, color.r);
    color.g = THROUGH_CURVE(adjust_curve_g, color.g);
    color.b = THROUGH_CURVE(adjust_curve_b, color.b);
#endif

#ifdef SCREEN_MASK
    color = ApplyScreenMask(color, input.pos);
#endif
    return color;
}
)";

} // namespace

namespace u7_d3d11_shaders {

// For a quad from -1 to 1, a `scalar` of 0.5 with scale 1 and offset 0 gives x from -0.5 to 0.5,
// and the shift by -(1 - 0.5) moves it to -1 to 0, the left half. The shift uses `scalar` but not
// `scale`, so scaling and rotation work about the centre of the box. `vf` picks the vertical side
// the offset counts from. The two pads before `rotation` bring the matrix to byte 32, a register
// boundary.
const char* const kImageVS = R"(
cbuffer TransformCB : register(b0)
{
    float2 offset;
    float2 scalar;
    float2 scale;
    float u7_transformPad0;
    float u7_transformPad1;
    float4x4 rotation;
    int vf;
    int u7_transformPad2;
    int u7_transformPad3;
    int u7_transformPad4;
};

struct VSInput
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct PSInput
{
    float4 pos : SV_POSITION;
    float2 uv : TEXCOORD0;
};

PSInput main(VSInput input)
{
    float4 p = mul(rotation, float4(input.pos.xy * scalar * scale, input.pos.z, 1.0));
    // The unscaled box starts in the top (or bottom) left corner of the target; the offset moves it from there.
    p.x += offset.x - (1.0 - scalar.x);
    p.y += (offset.y + 1.0 - scalar.y) * (vf > 0 ? 1.0 : -1.0);
    PSInput output;
    output.pos = p;
    output.uv = input.uv;
    return output;
}
)";

// The plain picture: one sample, turned by `f` and `mirror`, then the mask at the target's own
// pixel. Without a mask the texel leaves unchanged, alpha included.
const char* const kImagePS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING U7_MIRROR U7_SCREEN_MASK R"(
float4 main(PSInput input) : SV_TARGET
{
    return ApplyScreenMask(texture1.Sample(samp0, Mirrored(FlippedCoord(input.uv))), input.pos);
}
)";

// LiftRange calls build on each other: a lightness of 0.7 with highLight 0.2 rises to 0.8 and is
// then in reach of `white`. AdjustBands instead works out all eight bands from the incoming colour
// and sums the differences, so their order is free; bands lie 45 degrees apart and reach 50, so
// neighbours overlap. A curve is read without interpolation: 0.5 gives index 50, which is
// curve[12][2]. For 10-bit studio YUV, peak is 1023 and codeStep 4, so black is 64 / 1023 and
// lumaGain 1023 / 876.
const char* const kVideoPS = kVideo;

// The same text, which the catalog compiles with YUV and every stage defined.
const char* const kNv12PS = kVideo;

// uUseTexture 0 gives uColor, 2 takes the texel's alpha alone, and other values multiply all four
// channels. With uColor (1, 0, 0, 0.8) and a texel (0.2, 0.4, 0.6, 0.5), mode 2 gives (1, 0, 0,
// 0.4) and mode 1 gives (0.2, 0, 0, 0.4).
const char* const kMaterialLostPS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING U7_MIRROR U7_SCREEN_MASK R"(
// One colour: flat, times a texture, or in the shape of a texture's alpha.
float4 main(PSInput input) : SV_TARGET
{
    float4 color = uColor;
    if (uUseTexture != 0) {
        float4 texel = texture1.Sample(samp0, Mirrored(FlippedCoord(input.uv)));
        color *= uUseTexture == 2 ? float4(1.0, 1.0, 1.0, texel.a) : texel;
    }
    return ApplyScreenMask(color, input.pos);
}
)";

// A full blur takes two passes, one with `horizontal` set and one without, the second reading the
// result of the first. The centre weight plus twice the other five is 1, so a gain of 1 keeps the
// brightness; gain scales alpha as well. The stride is in texels of the source: a texelStep of 2
// reaches 10 texels to each side, and 0 or less counts as 1. There is no `f` here, so the picture
// is not flipped.
const char* const kGaussBlurPS = U7_PS_INPUT R"(
// One direction of a Gaussian blur of eleven taps, whose sigma is 2.425 steps.
Texture2D image : register(t0);
cbuffer BlurCB : register(b2)
{
    int horizontal;
    float gain;
    float texelStep;
    float u7_blurPad;
};

float4 main(PSInput input) : SV_TARGET
{
    static const float weights[6] = {0.163967222, 0.151360810, 0.119064637, 0.0798114091, 0.0455890037, 0.0221905485};
    uint width;
    uint height;
    image.GetDimensions(width, height);
    float2 axis = horizontal != 0 ? float2(1.0, 0.0) : float2(0.0, 1.0);
    float2 stride = axis * (texelStep > 0.0 ? texelStep : 1.0) / float2(width, height);
    float4 sum = image.Sample(samp0, input.uv) * weights[0];
    [unroll] for (int i = 1; i < 6; ++i) {
        float2 away = stride * (float)i;
        sum += (image.Sample(samp0, input.uv - away) + image.Sample(samp0, input.uv + away)) * weights[i];
    }
    return sum * gain;
}
)";

// Blend gets the layer as s and the backdrop as b. Mode 4 is HardLight with the arguments swapped,
// so there the backdrop decides between darkening and lightening. The lerps with a comparison as
// weight choose per channel. In mode 7 a layer channel of 0 over 0.5 divides by `tiny`, is capped
// at 1 and gives 0, while over 1.0 it gives 1. A layer alpha of 0.5 with video_blend_transparent
// 0.5 covers a quarter. The result is opaque, so the alpha of texture2 is not used.
const char* const kBlendPS = U7_PS_INPUT R"(
// Blends a straight-alpha layer (texture1) over what lies below it (texture2).
Texture2D texture1 : register(t0);
Texture2D texture2 : register(t1);
cbuffer BlendCB : register(b1)
{
    int f;
    int video_blend_mode;
    float video_blend_transparent;
    float u7_blendPad;
};

float3 HardLight(float3 s, float3 b)
{
    return lerp(1.0 - 2.0 * (1.0 - s) * (1.0 - b), 2.0 * s * b, (float3)(s <= 0.5));
}

float3 SoftLight(float3 s, float3 b)
{
    float3 darker = 2.0 * s * b + b * b * (1.0 - 2.0 * s);
    float3 lighter = 2.0 * b * (1.0 - s) + sqrt(b) * (2.0 * s - 1.0);
    return lerp(lighter, darker, (float3)(s <= 0.5));
}

float3 Blend(float3 s, float3 b)
{
    // Far below one 8-bit step: dividing by it saturates, and 0 divided by it stays 0.
    const float tiny = 1e-6;
    switch (video_blend_mode) {
    case 1: return max(s, b);
    case 2: return 1.0 - (1.0 - s) * (1.0 - b);
    case 3: return min(s, b);
    case 4: return HardLight(b, s);
    case 5: return HardLight(s, b);
    case 6: return SoftLight(s, b);
    case 7: return 1.0 - min((1.0 - b) / max(s, tiny), 1.0);
    case 8: return max(s + b - 1.0, 0.0);
    case 9: return min(b / max(1.0 - s, tiny), 1.0);
    case 10: return s * b;
    default: return s;
    }
}

float4 main(PSInput input) : SV_TARGET
{
    float2 uv = float2(input.uv.x, f > 0 ? 1.0 - input.uv.y : input.uv.y);
    float4 layer = texture1.Sample(samp0, uv);
    float3 below = texture2.Sample(samp0, uv).rgb;
    float share = max(layer.a * video_blend_transparent, 0.0);
    return float4(lerp(below, saturate(Blend(layer.rgb, below)), share), 1.0);
}
)";

// Bytes 255 and 255 decode to 1, and 128 and 0 to just above 0, the edge. `range` turns that into
// texels: 50 for a 200 by 100 texture. A feather of 50 maps uv 0 to 1 onto -0.25 to 1.25, so the
// shape fills the middle two thirds. Out there the nearest border texel is read, its distance is
// capped at 0 and the way to the border is subtracted; otherwise a shape touching the border would
// smear outwards. With feather the edge itself gets 0.5, without it 1.
const char* const kMaskPS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING R"(
// Coverage of a mask shape. texture1 holds the signed distance to its edge, positive inside, as 16 bits in red and
// green; the two bytes cannot be filtered apart, so the interpolation is done here.
float StoredDistance(int2 texel, int2 size)
{
    float2 bytes = round(texture1.Load(int3(clamp(texel, int2(0, 0), size - 1), 0)).rg * 255.0);
    return 2.0 * (bytes.x * 256.0 + bytes.y) / 65535.0 - 1.0;
}

float InterpolatedDistance(float2 uv, int2 size)
{
    float2 position = uv * (float2)size - 0.5;
    int2 corner = (int2)floor(position);
    float2 share = frac(position);
    float upper = lerp(StoredDistance(corner, size), StoredDistance(corner + int2(1, 0), size), share.x);
    float lower = lerp(StoredDistance(corner + int2(0, 1), size), StoredDistance(corner + int2(1, 1), size), share.x);
    return lerp(upper, lower, share.y);
}

float4 main(PSInput input) : SV_TARGET
{
    uint width;
    uint height;
    texture1.GetDimensions(width, height);
    int2 size = max(int2(width, height), int2(1, 1));
    float range = 0.5 * (float)min(size.x, size.y);
    float softness = clamp(feather, 0.0, 100.0) / 100.0;
    bool feathered = softness > 0.001;

    // The shape shrinks about its centre to leave room for the feather.
    float2 uv = feathered ? FlippedCoord(input.uv) * (1.0 + softness) - 0.5 * softness : FlippedCoord(input.uv);
    float2 inside = saturate(uv);
    float d = InterpolatedDistance(inside, size) * range;
    float beyond = length((uv - inside) * (float2)size);
    if (beyond > 0.001)
        d = min(d, 0.0) - beyond;

    float coverage = feathered ? smoothstep(-softness * range, softness * range, d) : step(0.0, d);
    return float4(coverage, coverage, coverage, 1.0);
}
)";

// A mask of 0 shows texture1 and 1 shows texture2; `invert` swaps them. The mask is sampled at the
// same flipped uv as the two frames, unlike ApplyScreenMask, which goes by pixel position. Alpha
// is mixed along with colour.
const char* const kEffectMaskMixPS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING R"(
// The frame without (texture1) and with (texture2) an effect, mixed by a mask (texture3).
Texture2D texture2 : register(t1);
Texture2D texture3 : register(t2);

float4 main(PSInput input) : SV_TARGET
{
    float2 uv = FlippedCoord(input.uv);
    float m = texture3.Sample(samp0, uv).r;
    return lerp(texture1.Sample(samp0, uv), texture2.Sample(samp0, uv), invert > 0 ? 1.0 - m : m);
}
)";

// Intensity is not clamped: 1 moves a colour a quarter of the way to its table entry, and 4 would
// move it all the way. The output is opaque whatever the alpha of the source.
const char* const kLutPS = U7_PS_INPUT U7_FILTER_CB U7_SAMPLING "Texture2D textureLUT : register(t1);\n" U7_LUT R"(
// The built-in grades, which apply a quarter of their table at full intensity.
float4 main(PSInput input) : SV_TARGET
{
    float3 rgb = texture1.Sample(samp0, FlippedCoord(input.uv)).rgb;
    return float4(lerp(rgb, LookUp(textureLUT, rgb), 0.25 * intensity), 1.0);
}
)";

// For a table of 33 entries a side, 0 is read at 0.5 / 33 and 1 at 32.5 / 33. Reading at rgb
// itself would squeeze the grade near both ends. Intensity is clamped here, unlike in kLutPS.
const char* const kLut3DPS = U7_PS_INPUT U7_FILTER_CB U7_SAMPLING R"(
Texture3D textureLUT3D : register(t4);

float4 main(PSInput input) : SV_TARGET
{
    float3 rgb = texture1.Sample(samp0, FlippedCoord(input.uv)).rgb;
    // The entries for 0 and 1 lie at the centres of the outermost texels.
    uint width;
    uint height;
    uint depth;
    textureLUT3D.GetDimensions(width, height, depth);
    float3 size = float3(width, height, depth);
    float3 graded = textureLUT3D.Sample(samp0, (rgb * (size - 1.0) + 0.5) / size).rgb;
    return float4(lerp(rgb, graded, saturate(intensity)), 1.0);
}
)";

// Reads its table through LookUp and so expects the same sheet of 8 by 8 tiles as kLutPS, but
// applies it in full at intensity 1. With skinOnly the amount follows SkinWeight of the ungraded
// colour, which leaves greys almost untouched.
const char* const kLutStrip2DPS =
    U7_PS_INPUT U7_FILTER_CB U7_SAMPLING "Texture2D textureLUT : register(t1);\n" U7_LUT R"(
cbuffer PluginParamCB : register(b2)
{
    int skinOnly;
    int u7_stripPad0;
    int u7_stripPad1;
    int u7_stripPad2;
};

float4 main(PSInput input) : SV_TARGET
{
    float3 rgb = texture1.Sample(samp0, FlippedCoord(input.uv)).rgb;
    float amount = saturate(intensity) * (skinOnly > 0 ? SkinWeight(rgb) : 1.0);
    return float4(lerp(rgb, LookUp(textureLUT, rgb), amount), 1.0);
}
)";

// The lookup uses the blurred colour, but the result is mixed with the sharp one, and skin is
// judged on the sharp one too. Blue picks a single tile without blending: 0.5 gives floor(31.5) =
// 31, in both tables. The blur averages nine samples blurRadius pixels apart, and the max keeps a
// resolution of 0 from dividing by zero. The mask picture is read through its alpha and turned
// upside down whatever `f` says.
const char* const kLutSkinBgPS = U7_PS_INPUT U7_FILTER_CB U7_SAMPLING R"(
// One table for skin and another for the rest, told apart by a mask picture or by the colour itself.
Texture2D textureLUTBg : register(t1);
Texture2D textureLUTSkin : register(t2);
Texture2D textureMask : register(t3);
cbuffer PluginParamCB : register(b2)
{
    int useMaskTex;
    float blurRadius;
    float u7_skinPad0;
    float u7_skinPad1;
};
)" U7_LUT R"(
float3 BoxBlur(float2 uv)
{
    float2 stride = blurRadius / max(float2(resolutionX, resolutionY), 1.0);
    float3 sum = float3(0.0, 0.0, 0.0);
    [unroll] for (int y = -1; y <= 1; ++y)
        [unroll] for (int x = -1; x <= 1; ++x)
            sum += texture1.Sample(samp0, uv + float2(x, y) * stride).rgb;
    return sum / 9.0;
}

float4 main(PSInput input) : SV_TARGET
{
    float2 uv = FlippedCoord(input.uv);
    float3 rgb = texture1.Sample(samp0, uv).rgb;
    float3 key = blurRadius > 0.001 ? BoxBlur(uv) : rgb;
    float tile = floor(key.b * 63.0);
    float skin = useMaskTex > 0 ? textureMask.Sample(samp0, float2(input.uv.x, 1.0 - input.uv.y)).a : SkinWeight(rgb);
    float3 graded = lerp(LookUpTile(textureLUTBg, key, tile), LookUpTile(textureLUTSkin, key, tile), skin);
    return float4(lerp(rgb, graded, saturate(intensity)), 1.0);
}
)";

// Grey is the plain mean of the channels, not a weighted luma. (0.9, 0.3, 0) gives 0.4, and at
// intensity 0.5 the result is (0.65, 0.35, 0.2).
const char* const kBlackWhitePS = U7_COLOR_FILTER(R"(
    float grey = (rgb.r + rgb.g + rgb.b) / 3.0;
    return float4(lerp(rgb, float3(grey, grey, grey), intensity), 1.0);
)");

// The matrix stands on the left of mul, so each row of three numbers makes one output channel.
// White would come to (1.351, 1.203, 0.937); the min cuts that to (1, 1, 0.937) before the mix,
// which keeps a partial intensity from mixing in values above 1.
const char* const kNostalgiaPS = U7_COLOR_FILTER(R"(
    float3 sepia = min(mul(float3x3(0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131), rgb), 1.0);
    return float4(lerp(rgb, sepia, intensity), 1.0);
)");

// Red and green pass through. Blue reaches 1 from 1 / 144 upwards: at full intensity an 8-bit blue
// of 1 becomes about 0.75, and 2 or more becomes full.
const char* const kYellowTonePS = U7_COLOR_FILTER(R"(
    float3 toned = float3(rgb.rg, min(12.0 * sqrt(rgb.b), 1.0));
    return float4(lerp(rgb, toned, intensity), 1.0);
)");

// The string becomes the body of Incoming, the weight of texture2 at point p. Here it is the same
// all over the frame: 0 shows texture1, 1 shows texture2. In all these programs the pictures stay
// in place and the share alone changes.
const char* const kTransitionFadePS = U7_TRANSITION U7_TRANSITION_MAIN("progress");
// step(a, b) is 1 where b >= a, so the incoming picture covers x up to `progress`: the left
// quarter at 0.25.
const char* const kTransitionHMovePS = U7_TRANSITION U7_TRANSITION_MAIN("step(p.x, progress)");
// As p.y counts upwards, the incoming picture rises from the bottom edge.
const char* const kTransitionVMovePS = U7_TRANSITION U7_TRANSITION_MAIN("step(p.y, progress)");
// p.x - p.y runs from -1 in the top left corner to 1 in the bottom right, and the threshold is
// stretched to the same span. At 0.5 the edge is the diagonal p.x = p.y.
const char* const kTransitionDiagonalPS = U7_TRANSITION U7_TRANSITION_MAIN("step(p.x - p.y, 2.0 * progress - 1.0)");
// The sum less 1 runs from -1 in the bottom left corner to 1 in the top right, so the edge sweeps
// that way.
const char* const kTransitionDiagonal2PS =
    U7_TRANSITION U7_TRANSITION_MAIN("step(p.x + p.y - 1.0, 2.0 * progress - 1.0)");
// frac restarts ten times over the height, so ten strips open at once, each from its lower edge.
// At 0.3 the first covers y from 0 to 0.03 and the next 0.10 to 0.13.
const char* const kTransitionHLouverPS = U7_TRANSITION U7_TRANSITION_MAIN("step(frac(10.0 * p.y), progress)");
// The same ten strips across the width, each opening from its left edge.
const char* const kTransitionVLouverPS = U7_TRANSITION U7_TRANSITION_MAIN("step(frac(10.0 * p.x), progress)");
// True where the distance exceeds 1 - progress, so the incoming picture closes in on the centre.
// At 0.4 it shows beyond 0.6 frame heights.
const char* const kTransitionIRoundPS =
    U7_TRANSITION U7_TRANSITION_MAIN("(1.0 - DistanceFromCentre(p) < progress) ? 1.0 : 0.0");
// A growing disc of the incoming picture. The comparison is strict, so at progress 0 not even the
// centre shows it.
const char* const kTransitionORoundPS =
    U7_TRANSITION U7_TRANSITION_MAIN("(DistanceFromCentre(p) < progress) ? 1.0 : 0.0");

// A gate of 50 gives a threshold of 0.695. Luma below 0.575 turns black, from 0.695 up it passes
// in full, and the ramp between avoids a hard rim around bright areas. Colours are scaled as a
// whole, so their hue is kept.
const char* const kBloomBrightPS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING R"(
// Keeps the parts of the frame that are bright enough to bloom.
cbuffer BloomCB : register(b2)
{
    float gate;
    float u7_bloomPad0;
    float2 iResolution;
};

float4 main(PSInput input) : SV_TARGET
{
    float3 rgb = texture1.Sample(samp0, FlippedCoord(input.uv)).rgb;
    float threshold = lerp(0.45, 0.94, clamp(gate, 0.0, 100.0) / 100.0);
    return float4(rgb * smoothstep(threshold - 0.12, threshold, dot(rgb, float3(0.299, 0.587, 0.114))), 1.0);
}
)";

// The power keeps low settings gentle: a returnAmt of 100 adds the glow 1.4 times, one of 50 about
// 0.61 times. The sum is cut at 1, and alpha comes from the scene, so glow does not make clear
// areas opaque.
const char* const kBloomCompositePS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING R"(
// Adds the glow (texture2) back to the scene (texture1).
Texture2D texture2 : register(t1);
cbuffer BloomCB : register(b2)
{
    float returnAmt;
    float u7_bloomPad0;
    float2 iResolution;
};

float4 main(PSInput input) : SV_TARGET
{
    float2 uv = FlippedCoord(input.uv);
    float4 scene = texture1.Sample(samp0, uv);
    float amount = pow(clamp(returnAmt, 0.0, 100.0) / 100.0, 1.2) * 1.4;
    return float4(min(scene.rgb + texture2.Sample(samp0, uv).rgb * amount, 1.0), scene.a);
}
)";

// Mode 0 spreads the taps over three sigmas to each side, so a sigmaPx of 4 reaches 12 pixels,
// with a Gaussian weight that falls to about 0.011 at the ends. Mode 1 walks from the pixel
// towards the centre, with amount 0.1 a tenth of the way. Other modes turn the pixel about the
// centre by up to `amount` degrees either way, in pixels, so that arcs stay round on a wide frame.
// Positions stay unflipped until the sample itself. SampleLevel names mip level 0, so the run-time
// loop needs no screen derivatives.
const char* const kSoftenDirectionalPS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING R"(
// Motion blurs. Positions are shares of the frame with y up, on both backends.
cbuffer SoftenCB : register(b2)
{
    int mode;
    float sigmaPx;
    float2 centerUv;
    float angleDeg;
    float amount;
    float2 iResolution;
    int tapCount;
    int u7_softenPad0;
    int u7_softenPad1;
    int u7_softenPad2;
};

float2 TapPosition(float2 texCoord, float along)
{
    float t = 2.0 * along - 1.0;
    if (mode == 0)
        return texCoord + float2(cos(radians(angleDeg)), sin(radians(angleDeg))) * t * sigmaPx * 3.0 / iResolution;
    if (mode == 1)
        return lerp(texCoord, centerUv, along * amount);
    float turn = radians(t * amount);
    float2 arm = (texCoord - centerUv) * iResolution;
    return centerUv + mul(arm, float2x2(cos(turn), sin(turn), -sin(turn), cos(turn))) / iResolution;
}

float4 main(PSInput input) : SV_TARGET
{
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    float total = 0.0;
    [loop] for (int i = 0; i < tapCount; ++i) {
        float along = (float)i / (float)max(tapCount - 1, 1);
        float sigmas = 3.0 * (2.0 * along - 1.0);
        float weight = mode == 0 ? exp(-0.5 * sigmas * sigmas) : 1.0;
        float2 p = TapPosition(input.uv, along);
        sum += texture1.SampleLevel(samp0, float2(p.x, f > 0 ? 1.0 - p.y : p.y), 0.0) * weight;
        total += weight;
    }
    return sum / max(total, 0.0001);
}
)";

// Weight is 0 inside the sharp region and reaches 1 featherPx outside it; a `keep` of 0.25 then
// limits the blur to 75 percent everywhere. The oval's distance is scaled by the shorter radius:
// with radii 200 and 100, a point 100 pixels beyond the long end counts as 50, so the feather is
// wider there. On a level band, bandPos 0 puts the middle on the top edge and 1 on the bottom. The
// minimum of 0.5 keeps smoothstep from getting an empty range.
const char* const kSoftenCompositePS = U7_PS_INPUT U7_IMAGE_CB U7_SAMPLING R"(
// Mixes the sharp frame (texture1) with its blurred copy (texture2).
Texture2D texture2 : register(t1);
cbuffer SoftenCB : register(b2)
{
    // What stays sharp: 0 nothing, 1 an oval, 2 a band.
    int mode;
    float keep;
    // Shares of the frame, y up.
    float2 centerUv;
    float2 radiusUv;
    float bandPos;
    float angleDeg;
    float halfSpanPx;
    float featherPx;
    float2 iResolution;
};

float2 ToPixels(float2 uv)
{
    return float2(uv.x, 1.0 - uv.y) * iResolution;
}

float DistanceOutsideOval(float2 p)
{
    float2 radius = max(radiusUv * iResolution, 1.0);
    return (length((p - ToPixels(centerUv)) / radius) - 1.0) * min(radius.x, radius.y);
}

float DistanceOutsideBand(float2 p)
{
    float2 normal = float2(-sin(radians(angleDeg)), cos(radians(angleDeg)));
    float2 centre = 0.5 * iResolution + normal * (bandPos - 0.5) * dot(abs(normal), iResolution);
    return abs(dot(p - centre, normal)) - halfSpanPx;
}

float4 main(PSInput input) : SV_TARGET
{
    float2 p = ToPixels(input.uv);
    float outside = mode == 1 ? DistanceOutsideOval(p) : DistanceOutsideBand(p);
    float weight = mode == 0 ? 1.0 : smoothstep(0.0, max(featherPx, 0.5), outside);
    float2 uv = FlippedCoord(input.uv);
    return lerp(texture1.Sample(samp0, uv), texture2.Sample(samp0, uv), weight * (1.0 - keep));
}
)";

} // namespace u7_d3d11_shaders
