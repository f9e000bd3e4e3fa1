#version 330 core
// A wipe from the bottom.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return step(p.y, progress);
}
