#version 330 core
// Blends a straight-alpha layer (texture1) over what lies below it (texture2).
#include "Sampling.glsl"

uniform sampler2D texture2;
uniform int video_blend_mode;
uniform float video_blend_transparent;

vec3 HardLight(vec3 s, vec3 b)
{
    return mix(1.0 - 2.0 * (1.0 - s) * (1.0 - b), 2.0 * s * b, lessThanEqual(s, vec3(0.5)));
}

vec3 SoftLight(vec3 s, vec3 b)
{
    vec3 darker = 2.0 * s * b + b * b * (1.0 - 2.0 * s);
    vec3 lighter = 2.0 * b * (1.0 - s) + sqrt(b) * (2.0 * s - 1.0);
    return mix(lighter, darker, lessThanEqual(s, vec3(0.5)));
}

vec3 Blend(vec3 s, vec3 b)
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

void main()
{
    vec2 uv = FlippedCoord();
    vec4 layer = texture(texture1, uv);
    // What lies below holds its colour times its coverage, as blending over transparent black leaves it.
    vec4 below = texture(texture2, uv);
    vec3 backdrop = below.a > 0.0 ? below.rgb / below.a : vec3(0.0);
    float share = max(layer.a * video_blend_transparent, 0.0);
    // A mode blends with what is there: where nothing is, the layer shows as it is.
    vec3 shown = mix(layer.rgb, clamp(Blend(layer.rgb, backdrop), 0.0, 1.0), below.a);
    FragColor = vec4(share * shown + (1.0 - share) * below.rgb, share + (1.0 - share) * below.a);
}
