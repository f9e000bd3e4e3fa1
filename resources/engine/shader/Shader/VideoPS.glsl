#version 330 core
// A clip's picture with its colour adjustments. The catalog builds a variant for each set of stages in use, by
// defining YUV, COLOR_KEY, WHITE_BALANCE, TONE, WHEELS, HSL_BANDS, CURVES and SCREEN_MASK.
#include "Sampling.glsl"
#include "Mirror.glsl"
#include "ScreenMask.glsl"
#include "Yuv.glsl"
#include "Hsl.glsl"

uniform vec4 filterColor;
uniform float filterColorIntensity;
uniform float filterColorTransparent;

uniform float temperature;
uniform float tint;
uniform float saturation;
uniform float light;
uniform float contrast;
uniform float highLight;
uniform float shadow;
uniform float white;
uniform float black;

uniform bool adjust_wheel_enabled;
uniform ivec3 adjust_wheel_shadow;
uniform ivec3 adjust_wheel_mid;
uniform ivec3 adjust_wheel_high;

uniform bool adjust_hsl_enabled;
uniform ivec3 adjust_hsl_param[8];

#ifdef CURVES
// A curve whose first entry is 2 or more is switched off.
layout(std140) uniform adjust_curve {
    float adjust_curve_luma[101];
    float adjust_curve_r[101];
    float adjust_curve_g[101];
    float adjust_curve_b[101];
    bool adjust_curve_enabled;
};
#endif

float Saturate(float value)
{
    return clamp(value, 0.0, 1.0);
}

// A colour is keyed when its root mean square distance from the key's lies within the intensity. Where the channels
// differ alike it is their mean difference, so a strength takes the shades it always took; a plain mean would call a
// colour that differs in one channel alone near (a black key would take a dark green with it), and the largest channel
// alone would leave a green screen's shadow that its key always took.
float KeyFactor(vec3 rgb)
{
    vec3 apart = rgb - filterColor.rgb;
    float difference = sqrt(dot(apart, apart) / 3.0);
    return filterColor.a > 0.0 && difference < filterColorIntensity ? 1.0 - filterColorTransparent : 1.0;
}

vec3 BalanceWhite(vec3 rgb)
{
    const mat3 toYiq = mat3(0.299, 0.596, 0.212, 0.587, -0.274, -0.523, 0.114, -0.322, 0.311);
    const mat3 toRgb = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.105, 0.621, -0.647, 1.702);
    const float reach = 0.2613;

    vec3 yiq = toYiq * rgb;
    yiq.y = clamp(yiq.y + reach * temperature, -0.596, 0.596);
    yiq = toYiq * (toRgb * yiq);
    yiq.z = clamp(yiq.z + reach * tint, -0.5226, 0.5226);
    return toRgb * yiq;
}

float LiftRange(float l, float low, float high, float amount)
{
    return l >= low && l <= high ? Saturate(l + 0.5 * amount) : l;
}

vec3 AdjustTone(vec3 rgb)
{
    vec3 hsl = RgbToHsl(rgb);
    float l = Saturate(hsl.z + 0.5 * light);
    l = Saturate((l - 0.5) * (1.0 + 0.5 * contrast) + 0.5);
    l = LiftRange(l, 0.5, 0.75, highLight);
    l = LiftRange(l, 0.25, 0.5, shadow);
    l = LiftRange(l, 0.75, 1.0, white);
    l = LiftRange(l, 0.0, 0.25, black);
    return HslToRgb(vec3(hsl.x, Saturate(hsl.y + saturation), l));
}

// A wheel is hue in degrees, saturation 0..100 and luma -100..100.
vec3 WheelOffset(ivec3 wheel)
{
    vec3 phase = fract(float(wheel.x) / 360.0 + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0));
    vec3 hue = clamp(abs(phase * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return (hue - 0.5) * 2.0 * Saturate(float(wheel.y) / 100.0) + clamp(float(wheel.z) / 100.0, -1.0, 1.0);
}

vec3 TurnWheels(vec3 rgb)
{
    const float strength = 0.26;
    float luma = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    float inShadows = 1.0 - smoothstep(0.0, 0.33, luma);
    float inHighlights = smoothstep(0.55, 1.0, luma);
    float inMidtones = Saturate(1.0 - inShadows - inHighlights);

    rgb += WheelOffset(adjust_wheel_shadow) * (1.0 - rgb) * strength * inShadows;
    vec3 mid = WheelOffset(adjust_wheel_mid);
    rgb += mid * mix(1.0 - rgb, rgb, lessThan(mid, vec3(0.0))) * strength * inMidtones;
    rgb += WheelOffset(adjust_wheel_high) * rgb * strength * inHighlights;
    return clamp(rgb, 0.0, 1.0);
}

// Every band measures from the same colour, so their effects add up.
vec3 AdjustBands(vec3 hsl)
{
    const float halfWidth = 50.0 / 360.0;
    float colourfulness = smoothstep(0.10, 0.45, hsl.y);
    vec3 result = hsl;
    for (int band = 0; band < 8; ++band) {
        float away = abs(fract(hsl.x - float(band) / 8.0 + 0.5) - 0.5);
        float weight = away < halfWidth ? 0.5 * (1.0 + cos(3.14159265 * away / halfWidth)) * colourfulness : 0.0;
        vec3 amount = vec3(adjust_hsl_param[band]) * vec3(0.45 / 360.0, 0.01, 0.0022);
        float s = min(hsl.y * (1.0 + amount.y), 1.0);
        float l = Saturate(hsl.z + amount.z * 4.0 * hsl.z * (1.0 - hsl.z));
        result += weight * vec3(amount.x - floor(amount.x + 0.5), s - hsl.y, l - hsl.z);
    }
    return vec3(fract(result.x), clamp(result.yz, 0.0, 1.0));
}

#define THROUGH_CURVE(curve, value) \
    (adjust_curve_enabled && curve[0] < 2.0 ? curve[clamp(int(value * 100.0), 0, 100)] : value)

void main()
{
    vec2 uv = Mirrored(FlippedCoord());
#ifdef YUV
    vec4 color = SampleYuv(uv);
#else
    vec4 color = texture(texture1, uv);
#endif

#ifdef COLOR_KEY
    color.a *= KeyFactor(color.rgb);
#endif
#ifdef WHITE_BALANCE
    color.rgb = BalanceWhite(color.rgb);
#endif
    // The tone stage also brings what the white balance pushed out of range back in.
#if defined(WHITE_BALANCE) || defined(TONE)
    color.rgb = AdjustTone(color.rgb);
#endif
#ifdef WHEELS
    if (adjust_wheel_enabled)
        color.rgb = TurnWheels(color.rgb);
#endif

#if defined(HSL_BANDS) || defined(CURVES)
    vec3 hsl = RgbToHsl(color.rgb);
#ifdef HSL_BANDS
    if (adjust_hsl_enabled)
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
    color = ApplyScreenMask(color);
#endif
    FragColor = color;
}
