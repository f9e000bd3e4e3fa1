uniform int fillMode;
uniform int stopCount;
uniform vec4 stopColor[10];
uniform float stopPos[10];
uniform float angleRad;
// x, y, width and height in pixels of the target.
uniform vec4 contentRect;

const int kGradientFill = 2;

// The fill of this fragment: the linear gradient when that is the fill mode, else the plain colour.
vec3 FillColor(vec3 plain)
{
    if (fillMode != kGradientFill || stopCount < 1)
        return plain;
    if (stopCount < 2 || contentRect.z < 1.0 || contentRect.w < 1.0)
        return stopColor[0].rgb;

    vec2 uv = (gl_FragCoord.xy - contentRect.xy) / contentRect.zw;
    vec2 direction = vec2(cos(angleRad), sin(angleRad));
    float reach = 0.5 * (abs(direction.x) + abs(direction.y));
    float t = clamp(dot(uv - 0.5, direction) / reach * 0.5 + 0.5, 0.0, 1.0);
    if (t <= stopPos[0])
        return stopColor[0].rgb;

    int last = min(stopCount, 10) - 1;
    int i = 1;
    while (i < last && t > stopPos[i])
        ++i;
    float share = clamp((t - stopPos[i - 1]) / max(stopPos[i] - stopPos[i - 1], 0.0001), 0.0, 1.0);
    return mix(stopColor[i - 1].rgb, stopColor[i].rgb, share);
}
