#version 330 core
// A circle that opens on the incoming picture.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return float(DistanceFromCentre(p) < progress);
}
