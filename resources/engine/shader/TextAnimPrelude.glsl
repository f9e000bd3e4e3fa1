#version 330 core

// What every text animation may use; docs/plugins.md describes it for authors.
// Positions are texture coordinates with y downward, rectangles are (left, top, right, bottom).

out vec4 FragColor;
in vec2 TexCoord;
uniform sampler2D texture1;
uniform sampler2D glyphTex;
uniform float progress;
uniform float glyphCount;
uniform vec2 iResolution;
uniform sampler2D glyphLayerTex;
uniform float textLayerCode;

// The glyph table holds one float per texel, least significant byte in red. For n glyphs (48 at most):
//   0        the content rectangle
//   4        n glyph rectangles
//   4 + 4n   padding x, y
//   B = 4n + 6, in glyph-layer mode:
//   B        atlas columns, rows, layer count, a spare, then the kinds of eight layers
//   B + 12   the bounds of all expanded rectangles
//   B + 16   per glyph its atlas cell and its expanded rectangle
float textLoadFloat(int i)
{
    uvec4 bytes = uvec4(texelFetch(glyphTex, ivec2(i, 0), 0) * 255.0 + 0.5);
    return uintBitsToFloat(bytes.r | (bytes.g << 8u) | (bytes.b << 16u) | (bytes.a << 24u));
}

vec4 getFromColor(vec2 uv)
{
    return texture(texture1, vec2(uv.x, 1.0 - uv.y));
}

vec4 getRawColor(vec2 uv)
{
    return texture(texture1, uv);
}

vec4 getRawAux(vec2 uv)
{
    return texture(glyphTex, uv);
}

float textEaseOut(float t)
{
    float rest = 1.0 - clamp(t, 0.0, 1.0);
    return 1.0 - rest * rest;
}

float textEaseIn(float t)
{
    float done = clamp(t, 0.0, 1.0);
    return done * done;
}

int textCount()
{
    return int(glyphCount + 0.5);
}

vec4 textContentRect()
{
    return vec4(textLoadFloat(0), textLoadFloat(1), textLoadFloat(2), textLoadFloat(3));
}

vec4 textGlyphRect(int index)
{
    int i = 4 + 4 * index;
    return vec4(textLoadFloat(i), textLoadFloat(i + 1), textLoadFloat(i + 2), textLoadFloat(i + 3));
}

vec2 textAnimPad()
{
    int i = 4 + 4 * min(textCount(), 48);
    return max(vec2(textLoadFloat(i), textLoadFloat(i + 1)), vec2(0.0));
}

// The squared distance in pixels to the rectangle without its padding, or to its centre when there is no padding.
float textCoreDist(vec2 src, vec4 rect, vec2 pad)
{
    vec2 mid = (rect.xy + rect.zw) * 0.5;
    bool padded = pad.x > 0.0 || pad.y > 0.0;
    vec2 lo = padded ? min(rect.xy + pad, mid) : mid;
    vec2 hi = padded ? max(rect.zw - pad, mid) : mid;
    vec2 d = (src - clamp(src, lo, hi)) * max(iResolution, vec2(1.0));
    return dot(d, d);
}

bool textGlyphMode()
{
    return textLayerCode > 1.5;
}

// A neighbour's body is never taken, but an outline outside the bodies goes with every glyph that reaches it.
// That keeps glyphs that move apart from tearing a seam in the outline.
bool glyphOwns(int self, vec2 src, int n)
{
    if (textGlyphMode())
        return true;

    vec2 pad = textAnimPad();
    float selfDist = textCoreDist(src, textGlyphRect(self), pad);
    bool inOwnCore = selfDist <= 0.25;
    // Inside its own core only an earlier glyph can claim the pixel.
    int rivals = min(inOwnCore ? min(self, n) : n, 48);
    for (int j = 0; j < rivals; ++j) {
        if (j != self && textCoreDist(src, textGlyphRect(j), pad) <= 0.25)
            return false;
    }

    vec2 padPx = pad * max(iResolution, vec2(1.0));
    float reach = max(max(padPx.x, padPx.y) - 6.0, 2.0);
    return selfDist <= reach * reach;
}

vec4 textOver(vec4 dst, vec4 src)
{
    float below = dst.a * (1.0 - src.a);
    float a = src.a + below;
    return a <= 0.0001 ? vec4(0.0) : vec4((src.rgb * src.a + dst.rgb * below) / a, a);
}

int textGlyphBase()
{
    return 4 + 4 * min(textCount(), 48) + 2;
}

int textLayer()
{
    return textGlyphMode() ? int(textLayerCode - 2.0 + 0.5) : 0;
}

// 0 shadow, 1 extrusion, 2 glow, 3 outline outside the extrusion, 4 outline, 5 fill.
int textLayerKind()
{
    return textGlyphMode() ? int(textLoadFloat(textGlyphBase() + 4 + textLayer()) + 0.5) : 5;
}

bool textMainLayer()
{
    return textLayerKind() == 5;
}

vec4 textGlyphBounds(int index)
{
    int i = textGlyphMode() ? textGlyphBase() + 17 + 5 * index : 4 + 4 * index;
    return vec4(textLoadFloat(i), textLoadFloat(i + 1), textLoadFloat(i + 2), textLoadFloat(i + 3));
}

vec4 textContentBounds()
{
    int i = textGlyphMode() ? textGlyphBase() + 12 : 0;
    return vec4(textLoadFloat(i), textLoadFloat(i + 1), textLoadFloat(i + 2), textLoadFloat(i + 3));
}

vec4 getGlyphColor(int index, vec2 uv)
{
    vec4 r = textGlyphBounds(index);
    if (uv.x < r.x || uv.x > r.z || uv.y < r.y || uv.y > r.w)
        return vec4(0.0);
    if (!textGlyphMode())
        return glyphOwns(index, uv, min(textCount(), 48)) ? getFromColor(uv) : vec4(0.0);

    int base = textGlyphBase();
    vec2 grid = max(vec2(textLoadFloat(base), textLoadFloat(base + 1)), vec2(1.0));
    float tile = textLoadFloat(base + 16 + 5 * index);
    float row = floor((tile + 0.5) / grid.x);
    return textureLod(glyphLayerTex, (vec2(tile - row * grid.x, row) + uv) / grid, 0.0);
}

// Each glyph animates over 35 % of the window; the starts are spread over the first 65 %.
float textCharProgress(int index, float windowU, float fromEnd)
{
    int n = textCount();
    if (n <= 1)
        return clamp(windowU, 0.0, 1.0);
    float span = 0.65;
    float rank = float(fromEnd > 0.5 ? n - 1 - index : index);
    return clamp((windowU - rank * span / float(n - 1)) / (1.0 - span), 0.0, 1.0);
}

vec2 textPivotCenter()
{
    vec4 r = textContentRect();
    return (r.xy + r.zw) * 0.5;
}

vec2 textPivotBottom()
{
    vec4 r = textContentRect();
    return vec2((r.x + r.z) * 0.5, r.w);
}

vec2 textPivotBottomLeft()
{
    return textContentRect().xw;
}

// Where to read for a pixel of text that is scaled and turned about the pivot and then moved.
vec2 textUnmap(vec2 uv, vec2 pivot, float sx, float sy, float deg, vec2 offsetUv)
{
    vec2 p = uv - pivot - offsetUv;
    float c = cos(radians(-deg));
    float s = sin(radians(-deg));
    vec2 turned = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
    return turned / max(abs(vec2(sx, sy)), vec2(0.0001)) + pivot;
}

vec3 textPalette(int index)
{
    // The remainder of a negative number is undefined in GLSL.
    int i = index >= 0 ? index % 6 : 5 - (-index - 1) % 6;
    if (i == 0)
        return vec3(1.0, 0.106, 0.655);
    if (i == 1)
        return vec3(0.600, 0.0, 0.973);
    if (i == 2)
        return vec3(0.086, 0.0, 0.969);
    if (i == 3)
        return vec3(1.0, 0.161, 0.114);
    if (i == 4)
        return vec3(0.984, 1.0, 0.294);
    return vec3(1.0, 0.435, 0.153);
}
