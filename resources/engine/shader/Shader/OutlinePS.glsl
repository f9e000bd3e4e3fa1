#version 330 core
// Grows a silhouette by one pixel. The weights add up to more than 1, which keeps its edge solid.
in vec2 TexCoords;
out vec4 FragColor;

uniform sampler2D image;
uniform vec3 outlineColor;

// For the centre, the four sides and the four corners.
const float kWeights[3] = float[](0.4, 0.33333, 0.2);

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(image, 0));
    float alpha = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            alpha += texture(image, TexCoords + vec2(x, y) * texel).a * kWeights[abs(x) + abs(y)];
    FragColor = vec4(outlineColor, alpha);
}
