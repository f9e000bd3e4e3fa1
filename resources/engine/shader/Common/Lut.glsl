// Colour tables of 8 x 8 tiles of 64 x 64 pixels: blue picks the tile, red runs along x and green along y.

vec3 LookUpTile(sampler2D table, vec3 color, float tile)
{
    vec2 origin = vec2(mod(tile, 8.0), floor(tile / 8.0)) * 0.125;
    return texture(table, origin + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * color.rg).rgb;
}

vec3 LookUp(sampler2D table, vec3 color)
{
    float blue = color.b * 63.0;
    return mix(LookUpTile(table, color, floor(blue)), LookUpTile(table, color, ceil(blue)), fract(blue));
}

// How much a colour looks like skin, 0..1.
float SkinWeight(vec3 c)
{
    float y = dot(c, vec3(0.299, 0.587, 0.114));
    float cb = 0.564 * (c.b - y) + 0.5;
    float cr = 0.713 * (c.r - y) + 0.5;
    return smoothstep(0.38, 0.48, cr) * (1.0 - smoothstep(0.48, 0.58, cr))
         * smoothstep(0.18, 0.28, cb) * (1.0 - smoothstep(0.42, 0.52, cb));
}
