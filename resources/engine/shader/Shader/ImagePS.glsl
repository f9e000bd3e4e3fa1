#version 330 core
#include "Sampling.glsl"
#include "Mirror.glsl"
#include "ScreenMask.glsl"

void main()
{
    FragColor = ApplyScreenMask(texture(texture1, Mirrored(FlippedCoord())));
}
