#version 330 core
// One direction of a Gaussian blur of eleven taps, whose sigma is 2.425 steps.
in vec2 TexCoords;
out vec4 FragColor;

uniform sampler2D image;
uniform bool horizontal;
uniform float gain;
uniform float texelStep;

const float kWeights[6] = float[](0.163967222, 0.151360810, 0.119064637, 0.0798114091, 0.0455890037, 0.0221905485);

void main()
{
    vec2 axis = horizontal ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec2 stride = axis * (texelStep > 0.0 ? texelStep : 1.0) / vec2(textureSize(image, 0));
    vec4 sum = texture(image, TexCoords) * kWeights[0];
    for (int i = 1; i < 6; ++i) {
        vec2 away = stride * float(i);
        sum += (texture(image, TexCoords - away) + texture(image, TexCoords + away)) * kWeights[i];
    }
    FragColor = sum * gain;
}
