#version 330 core
// A cross-fade.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return progress;
}
