#version 330 core
// Motion blurs. Positions are shares of the frame with y up.
#include "Sampling.glsl"

// 0 streak, 1 burst, 2 whirl.
uniform int mode;
uniform float sigmaPx;
uniform float angleDeg;
uniform vec2 centerUv;
// Burst: the share of the way to the centre. Whirl: degrees to either side.
uniform float amount;
uniform int tapCount;
uniform vec2 iResolution;

// `along` runs from 0 to 1 over the taps.
vec2 TapPosition(float along)
{
    float t = 2.0 * along - 1.0;
    if (mode == 0)
        return TexCoord + vec2(cos(radians(angleDeg)), sin(radians(angleDeg))) * t * sigmaPx * 3.0 / iResolution;
    if (mode == 1)
        return mix(TexCoord, centerUv, along * amount);
    float turn = radians(t * amount);
    vec2 arm = (TexCoord - centerUv) * iResolution;
    return centerUv + mat2(cos(turn), sin(turn), -sin(turn), cos(turn)) * arm / iResolution;
}

void main()
{
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < tapCount; ++i) {
        float along = float(i) / float(max(tapCount - 1, 1));
        float sigmas = 3.0 * (2.0 * along - 1.0);
        float weight = mode == 0 ? exp(-0.5 * sigmas * sigmas) : 1.0;
        vec2 p = TapPosition(along);
        sum += textureLod(texture1, vec2(p.x, f > 0 ? 1.0 - p.y : p.y), 0.0) * weight;
        total += weight;
    }
    FragColor = sum / max(total, 0.0001);
}
