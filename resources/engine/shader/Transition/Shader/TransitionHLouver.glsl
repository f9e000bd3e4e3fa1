#version 330 core
// Ten horizontal slats.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return step(fract(10.0 * p.y), progress);
}
