#version 330 core
// Coverage of a mask shape. texture1 holds the signed distance to its edge, positive inside, as 16 bits in red and
// green; the two bytes cannot be filtered apart, so the interpolation is done here.
#include "Sampling.glsl"

// 0..100.
uniform float feather;

// -1..1.
float StoredDistance(ivec2 texel, ivec2 size)
{
    vec2 bytes = round(texelFetch(texture1, clamp(texel, ivec2(0), size - 1), 0).rg * 255.0);
    return 2.0 * (bytes.x * 256.0 + bytes.y) / 65535.0 - 1.0;
}

float InterpolatedDistance(vec2 uv, ivec2 size)
{
    vec2 position = uv * vec2(size) - 0.5;
    ivec2 corner = ivec2(floor(position));
    vec2 share = fract(position);
    float upper = mix(StoredDistance(corner, size), StoredDistance(corner + ivec2(1, 0), size), share.x);
    float lower = mix(StoredDistance(corner + ivec2(0, 1), size), StoredDistance(corner + 1, size), share.x);
    return mix(upper, lower, share.y);
}

void main()
{
    // A texture left unbound has no size.
    ivec2 size = max(textureSize(texture1, 0), ivec2(1));
    float range = 0.5 * float(min(size.x, size.y));
    float softness = clamp(feather, 0.0, 100.0) / 100.0;
    bool feathered = softness > 0.001;

    // The shape shrinks about its centre to leave room for the feather.
    vec2 uv = feathered ? FlippedCoord() * (1.0 + softness) - 0.5 * softness : FlippedCoord();
    vec2 inside = clamp(uv, 0.0, 1.0);
    float d = InterpolatedDistance(inside, size) * range;
    float beyond = length((uv - inside) * vec2(size));
    if (beyond > 0.001)
        d = min(d, 0.0) - beyond;

    float coverage = feathered ? smoothstep(-softness * range, softness * range, d) : step(0.0, d);
    FragColor = vec4(vec3(coverage), 1.0);
}
