#version 330 core
// Ten vertical slats.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return step(fract(10.0 * p.x), progress);
}
