// One step of the flood. Parameter: the length of the jump.
#include "TextSeeds.glsl"

vec4 textAnim(vec2 uv)
{
    vec2 pixel = pixelAt(uv);
    float jump = max(textLoadFloat(0), 1.0);
    vec4 best = fieldAt(pixel);
    float nearest = squaredSeedDistance(pixel, best);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 neighbour = pixel + vec2(float(x), float(y)) * jump;
            bool inside = min(neighbour.x, neighbour.y) >= 0.0 && neighbour.x < iResolution.x && neighbour.y < iResolution.y;
            vec4 field = fieldAt(neighbour);
            float away = squaredSeedDistance(pixel, field);
            if (inside && away < nearest) {
                best = field;
                nearest = away;
            }
        }
    }
    return best;
}
