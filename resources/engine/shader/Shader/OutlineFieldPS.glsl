#version 330 core
// An outline of any width by jump flooding. Between the passes every pixel holds its nearest seed (a pixel of the
// silhouette) as two 16-bit coordinates.
out vec4 FragColor;

uniform sampler2D image;
// 0 marks the seeds, 1 floods by `jump` pixels, anything else draws the outline.
uniform int mode;
uniform float jump;
uniform float radius;
uniform float alphaScale;
uniform vec3 outlineColor;
uniform vec2 texSize;

const ivec2 kNoSeed = ivec2(65535);

vec4 Pack(ivec2 seed)
{
    return vec4(seed.x & 255, seed.x >> 8, seed.y & 255, seed.y >> 8) / 255.0;
}

ivec2 SeedAt(ivec2 pixel)
{
    ivec4 bytes = ivec4(round(texelFetch(image, pixel, 0) * 255.0));
    return bytes.rb + 256 * bytes.ga;
}

bool InTexture(ivec2 pixel)
{
    return all(greaterThanEqual(pixel, ivec2(0))) && all(lessThan(vec2(pixel), texSize));
}

float SquaredDistance(ivec2 pixel, ivec2 seed)
{
    vec2 d = vec2(pixel - seed);
    return seed == kNoSeed ? 2e12 : dot(d, d);
}

ivec2 Flood(ivec2 pixel)
{
    int stride = int(round(jump));
    ivec2 best = SeedAt(pixel);
    float bestDistance = SquaredDistance(pixel, best);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            ivec2 neighbour = pixel + ivec2(x, y) * stride;
            ivec2 seed = InTexture(neighbour) ? SeedAt(neighbour) : kNoSeed;
            float d = SquaredDistance(pixel, seed);
            if (d < bestDistance) {
                best = seed;
                bestDistance = d;
            }
        }
    }
    return best;
}

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    if (!InTexture(pixel)) {
        FragColor = vec4(0.0);
    } else if (mode == 0) {
        FragColor = Pack(texelFetch(image, pixel, 0).a >= 0.5 ? pixel : kNoSeed);
    } else if (mode == 1) {
        FragColor = Pack(Flood(pixel));
    } else {
        float away = sqrt(SquaredDistance(pixel, SeedAt(pixel)));
        FragColor = vec4(outlineColor, clamp(radius + 0.5 - away, 0.0, 1.0) * alphaScale);
    }
}
