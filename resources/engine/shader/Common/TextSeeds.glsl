// In an outline field every pixel holds its nearest seed, a pixel of the shape, as two 16-bit coordinates.

vec2 pixelAt(vec2 uv)
{
    return clamp(floor(uv * iResolution), vec2(0.0), iResolution - 1.0);
}

// The field's value for no seed is vec4(1.0).
vec4 packSeed(vec2 seed)
{
    vec2 high = floor(seed / 256.0);
    vec2 low = seed - high * 256.0;
    return vec4(low.x, high.x, low.y, high.y) / 255.0;
}

vec4 fieldAt(vec2 pixel)
{
    return getRawColor((pixel + 0.5) / iResolution);
}

float squaredSeedDistance(vec2 pixel, vec4 field)
{
    vec4 bytes = floor(field * 255.0 + 0.5);
    vec2 seed = bytes.xz + bytes.yw * 256.0;
    return seed.x > 65534.5 ? 1e12 : dot(seed - pixel, seed - pixel);
}
