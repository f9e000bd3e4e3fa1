// A transition defines Incoming: the share of the incoming picture at a point of the frame, whose y counts upwards.
in vec2 TexCoord;
out vec4 FragColor;

uniform sampler2D texture1;
uniform sampler2D texture2;
uniform int f;
uniform float progress;
uniform float ratio;

float Incoming(vec2 p);

float DistanceFromCentre(vec2 p)
{
    return distance(vec2(p.x * ratio, p.y), vec2(ratio * 0.5, 0.5));
}

void main()
{
    // Unlike the other programs, transitions flip their pictures when f is 0.
    vec2 flipped = vec2(TexCoord.x, 1.0 - TexCoord.y);
    vec2 uv = f > 0 ? TexCoord : flipped;
    FragColor = mix(texture(texture1, uv), texture(texture2, uv), Incoming(f > 0 ? flipped : TexCoord));
}
