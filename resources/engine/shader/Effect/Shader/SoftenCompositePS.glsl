#version 330 core
// Mixes the sharp frame (texture1) with its blurred copy (texture2).
#include "Sampling.glsl"

uniform sampler2D texture2;
// What stays sharp: 0 nothing, 1 an oval, 2 a band.
uniform int mode;
uniform float keep;
// Shares of the frame, y up.
uniform vec2 centerUv;
uniform vec2 radiusUv;
uniform float bandPos;
uniform float angleDeg;
uniform float halfSpanPx;
uniform float featherPx;
uniform vec2 iResolution;

vec2 ToPixels(vec2 uv)
{
    return vec2(uv.x, 1.0 - uv.y) * iResolution;
}

float DistanceOutsideOval(vec2 p)
{
    vec2 radius = max(radiusUv * iResolution, 1.0);
    return (length((p - ToPixels(centerUv)) / radius) - 1.0) * min(radius.x, radius.y);
}

float DistanceOutsideBand(vec2 p)
{
    vec2 normal = vec2(-sin(radians(angleDeg)), cos(radians(angleDeg)));
    vec2 centre = 0.5 * iResolution + normal * (bandPos - 0.5) * dot(abs(normal), iResolution);
    return abs(dot(p - centre, normal)) - halfSpanPx;
}

void main()
{
    vec2 p = ToPixels(TexCoord);
    float outside = mode == 1 ? DistanceOutsideOval(p) : DistanceOutsideBand(p);
    float weight = mode == 0 ? 1.0 : smoothstep(0.0, max(featherPx, 0.5), outside);
    vec2 uv = FlippedCoord();
    FragColor = mix(texture(texture1, uv), texture(texture2, uv), weight * (1.0 - keep));
}
