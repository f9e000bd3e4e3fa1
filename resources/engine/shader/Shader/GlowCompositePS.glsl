#version 330 core
// Turns a blurred silhouette into a glow: in one colour when linearGain is set, else a soft rim.
in vec2 TexCoords;
out vec4 FragColor;

uniform sampler2D image;
uniform float strength;
uniform float linearGain;
uniform vec3 glowColor;

void main()
{
    vec4 blurred = texture(image, TexCoords);
    if (linearGain > 0.0) {
        float alpha = clamp(blurred.a * linearGain, 0.0, 1.0);
        if (alpha <= 0.002)
            discard;
        FragColor = vec4(glowColor, alpha);
        return;
    }
    // The falloff steepens as the strength drops.
    float s = clamp(strength, 0.0, 1.0);
    FragColor = blurred.a > 0.001 ? blurred * (pow(blurred.a, 1.7 - 0.9 * s) * s / blurred.a) : vec4(0.0);
}
