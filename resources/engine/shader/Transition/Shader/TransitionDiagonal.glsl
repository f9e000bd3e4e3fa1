#version 330 core
// A wipe from the top left corner.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return step(p.x - p.y, 2.0 * progress - 1.0);
}
