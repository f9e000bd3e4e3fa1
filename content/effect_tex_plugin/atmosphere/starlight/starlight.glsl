// A star twinkles in some cells of a grid. The atlas holds its life from dark to bright and back.
uniform vec2 iResolution;
uniform int blendMode;
uniform float atlasCols;
uniform float atlasRows;
uniform float frameCount;
uniform float seqDuration;
uniform float density;
uniform vec3 tint;

float random(vec2 seed)
{
    return fract(sin(dot(seed, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec2 grid = TexCoord * vec2(iResolution.x / iResolution.y, 1.0) * 5.0;
    vec2 cell = floor(grid);
    float age = Time / seqDuration + random(cell);
    vec2 seed = cell + floor(age) * 0.37;
    float size = 0.4 + 0.5 * random(seed + 1.0);
    vec2 corner = vec2(random(seed + 2.0), random(seed + 3.0)) * (1.0 - size);
    vec2 inStar = clamp((fract(grid) - corner) / size, 0.01, 0.99);

    float frame = floor(fract(age) * frameCount);
    float row = floor((frame + 0.5) / atlasCols);
    vec2 tile = vec2(frame - row * atlasCols, atlasRows - 1.0 - row);
    float star = SampleTexture(texture2, (tile + inStar) / vec2(atlasCols, atlasRows)).r;
    star *= step(random(seed + 4.0), density / 100.0);

    vec4 color = texture(texture1, TexCoord);
    FragColor = vec4(blendMode == 1 ? min(color.rgb + tint * star, 1.0) : mix(color.rgb, tint, star), color.a);
}
