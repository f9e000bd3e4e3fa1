#version 330 core
// Rays that leave a centre: each pixel gathers the light that lies between it and the centre.
in vec2 TexCoords;
out vec4 FragColor;

uniform sampler2D image;
uniform vec2 centerPx;
uniform float rayLength;
uniform float strength;

const float kExposure = 0.12;
const float kMaxSteps = 96.0;

void main()
{
    vec2 size = vec2(textureSize(image, 0));
    vec2 pixel = TexCoords * size;
    float away = distance(pixel, centerPx);
    vec2 direction = away > 0.5 ? (pixel - centerPx) / away : vec2(0.0, 1.0);
    float reach = max(rayLength, 1.0);
    float stride = max(reach / kMaxSteps, 1.0);
    int steps = int(clamp(ceil(reach / stride), 1.0, kMaxSteps));

    float coverage = 0.0;
    vec4 sum = vec4(0.0);
    for (int i = 1; i <= steps; ++i) {
        float travelled = float(i) * stride;
        vec2 at = pixel - direction * travelled;
        if (travelled >= away || any(lessThan(at, vec2(-1.0))) || any(greaterThan(at, size + 1.0)))
            break;
        vec4 source = textureLod(image, at / size, 0.0);
        if (source.a <= 0.002)
            continue;
        coverage += source.a * pow(max(1.0 - travelled / reach, 0.0), 1.6) * stride;
        sum += vec4(source.rgb * source.a, source.a);
    }

    coverage *= strength * kExposure;
    if (coverage <= 0.002 || sum.a <= 0.0)
        discard;
    FragColor = vec4(sum.rgb / sum.a, min(coverage, 1.0));
}
