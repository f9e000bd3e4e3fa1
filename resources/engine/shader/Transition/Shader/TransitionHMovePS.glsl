#version 330 core
// A wipe from the left.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return step(p.x, progress);
}
