#version 330 core
// A circle that closes on the outgoing picture.
#include "Transition.glsl"

float Incoming(vec2 p)
{
    return float(1.0 - DistanceFromCentre(p) < progress);
}
