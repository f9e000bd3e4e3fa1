// A picture that fills text or its plate.
uniform sampler2D decal;
uniform bool useDecal;
uniform bool isStretch;
uniform vec2 outputSize;

// Stretched over the area 0..1, or repeated at its own pixel size.
vec4 SampleDecal(vec2 uv)
{
    return texture(decal, isStretch ? uv : uv * outputSize / vec2(textureSize(decal, 0)));
}
