// The start of every fragment program that follows the video vertex stage and reads one upright picture.
in vec2 TexCoord;
out vec4 FragColor;

uniform sampler2D texture1;
uniform int f;

vec2 FlippedCoord()
{
    return vec2(TexCoord.x, f > 0 ? 1.0 - TexCoord.y : TexCoord.y);
}
