// Coarse blocks resolve into the picture.
vec4 clipAnim(vec2 uv)
{
    float rest = 1.0 - progress;
    vec2 block = vec2(1.0 / ratio, 1.0) * 0.15 * rest * rest;
    if (block.y < 0.002)
        return getFromColor(uv);
    return getFromColor((floor((uv - 0.5) / block) + 0.5) * block + 0.5);
}
