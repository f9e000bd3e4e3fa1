#version 330 core
// Adds the glow (texture2) back to the scene (texture1).
#include "Sampling.glsl"

uniform sampler2D texture2;
// 0..100.
uniform float returnAmt;

void main()
{
    vec2 uv = FlippedCoord();
    vec4 scene = texture(texture1, uv);
    float amount = pow(clamp(returnAmt, 0.0, 100.0) / 100.0, 1.2) * 1.4;
    FragColor = vec4(min(scene.rgb + texture(texture2, uv).rgb * amount, 1.0), scene.a);
}
