uniform int mirror;

vec2 Mirrored(vec2 uv)
{
    return vec2(mirror > 0 ? 1.0 - uv.x : uv.x, uv.y);
}
