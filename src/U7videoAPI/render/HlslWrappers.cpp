/*
 * Builds whole HLSL shaders as text, setting translated code between fixed declarations and a
 * generated main. HLSL wants a name declared before its use, so constant blocks, statics and
 * helpers come first, then the code, and main last. What GLSL code reads and writes as globals
 * becomes `static` variables: main fills the inputs, unpacks the plug-in parameters where the kind
 * has them, and calls the code. clipAnim and textAnim return their colour, while u7_entry leaves
 * its result in a static that main hands on. The functions keep no state between calls and check
 * nothing in the code they are given.
 */
#include "render/HlslWrappers.h"

namespace hlsl_wrap {
namespace {

// The pixel mains take this struct and BuiltinVertex returns it, so both stages agree on semantics
// and order. kTextLibrary spells out its own copy of it, of samp0 and of ImageCB, so a change here
// has to be made there as well.
constexpr char kInput[] = "struct PSInput\n{\n    float4 pos : SV_POSITION;\n    float2 uv : TEXCOORD0;\n};\n\n";

constexpr char kSampler[] = "SamplerState samp0 : register(s0);\n";

// The order is the memory layout: eight four-byte members fill bytes 0 to 31 and overlayColor
// starts at 32. HLSL does not let a float4 cross a 16-byte boundary, so a ninth scalar before it
// would move it to byte 48. ClipAnim and TextAnim read their own values out of mosaicProgress and
// overlayColor.
constexpr char kImageConstants[] = "cbuffer ImageCB : register(b1)\n"
                                   "{\n"
                                   "    int f;\n"
                                   "    int mirror;\n"
                                   "    int useMask;\n"
                                   "    float feather;\n"
                                   "    int useTexture;\n"
                                   "    int invert;\n"
                                   "    float mosaicProgress;\n"
                                   "    int clipAnimMode;\n"
                                   "    float4 overlayColor;\n"
                                   "};\n";

// Array elements in a constant buffer start 16 bytes apart, so parameter 3 sits at byte 48 even if
// it is a single float. The 16 here must be no smaller than kParameterSlots, which bounds the
// indexes that Unpacking writes.
constexpr char kParameterConstants[] = "cbuffer PluginParamsCB : register(b2)\n"
                                       "{\n"
                                       "    float4 u7_pp[16];\n"
                                       "};\n";

// GLSL's mod takes the sign of the divisor; HLSL's fmod that of the dividend, so negative values differ.
constexpr char kModHelpers[] = "float u7_mod(float x, float y) { return x - y * floor(x / y); }\n"
                               "float2 u7_mod(float2 x, float2 y) { return x - y * floor(x / y); }\n"
                               "float3 u7_mod(float3 x, float3 y) { return x - y * floor(x / y); }\n"
                               "float4 u7_mod(float4 x, float4 y) { return x - y * floor(x / y); }\n"
                               "float2 u7_mod(float2 x, float y) { return x - y * floor(x / y); }\n"
                               "float3 u7_mod(float3 x, float y) { return x - y * floor(x / y); }\n"
                               "float4 u7_mod(float4 x, float y) { return x - y * floor(x / y); }\n"
                               "\n";

// GLSL's component-wise comparisons.
constexpr char kComparisonHelpers[] = R"(bool2 lessThan(float2 a, float2 b) { return a < b; }
bool3 lessThan(float3 a, float3 b) { return a < b; }
bool4 lessThan(float4 a, float4 b) { return a < b; }
bool all(bool2 v) { return v.x && v.y; }
bool all(bool3 v) { return v.x && v.y && v.z; }
bool all(bool4 v) { return v.x && v.y && v.z && v.w; }
bool2 greaterThan(float2 a, float2 b) { return a > b; }
bool2 greaterThanEqual(float2 a, float2 b) { return a >= b; }
bool3 greaterThanEqual(float3 a, float3 b) { return a >= b; }
bool4 greaterThanEqual(float4 a, float4 b) { return a >= b; }
bool2 lessThanEqual(float2 a, float2 b) { return a <= b; }
bool3 lessThanEqual(float3 a, float3 b) { return a <= b; }
bool4 lessThanEqual(float4 a, float4 b) { return a <= b; }
)";

// GLSL's textureSize, of level 0.
constexpr char kSizeHelpers[] = R"(int2 u7_textureSize(Texture2D t)
{
    uint width;
    uint height;
    t.GetDimensions(width, height);
    return int2(width, height);
}
int3 u7_textureSize(Texture3D t)
{
    uint width;
    uint height;
    uint depth;
    t.GetDimensions(width, height, depth);
    return int3(width, height, depth);
}
)";

/// The program's own constants, where the device finds them by name. Each stage names its block apart, as OpenGL
/// takes blocks of one name in two stages for one.
QString ConstantBuffer(const std::vector<Constant>& constants, const char* name, int bRegister)
{
    if (constants.empty())
        return {};
    QString text = QStringLiteral("cbuffer %1 : register(b%2)\n{\n").arg(QLatin1String(name)).arg(bRegister);
    for (const Constant& constant : constants)
        text += QStringLiteral("    %1 %2%3;\n").arg(constant.type, constant.name, constant.array);
    return text + QStringLiteral("};\n");
}

// Declares the parameters as `static`, because HLSL treats a plain global as a read-only uniform,
// and main has to assign these. Parameters past kParameterSlots are left out here and in Unpacking
// alike; the two limits must stay equal, or main would assign a name that was never declared.
QString ParameterDeclarations(const Program& program)
{
    QString text;
    const int count = std::min<int>(static_cast<int>(program.parameters.size()), kParameterSlots);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("static %1 %2;\n").arg(program.parameters[i].type, program.parameters[i].name);
    return text + u'\n';
}

/// The unpacking of the slots and the deferred initialisations, at the start of main.
QString Unpacking(const Program& program)
{
    QString text;
    const int count = std::min<int>(static_cast<int>(program.parameters.size()), kParameterSlots);
    for (int i = 0; i < count; ++i) {
        const Parameter& parameter = program.parameters[i];
        // The index in the list is the slot, one whole float4 to a parameter whatever its size, so
        // reordering the list changes which values a parameter receives.
        const QString slot = QStringLiteral("u7_pp[%1]").arg(i);
        QString value;
        switch (parameter.components) {
        case 1:
            // Slots hold floats. For slot 3 an int becomes `(int)u7_pp[3].x`, which cuts the
            // fraction off, so 2.9 gives 2; a bool is true for anything but zero; other types take
            // x as it is.
            value = parameter.type == u"int"    ? QStringLiteral("(int)%1.x").arg(slot)
                    : parameter.type == u"bool" ? QStringLiteral("%1.x != 0.0f").arg(slot)
                                                : QStringLiteral("%1.x").arg(slot);
            break;
        case 2: value = slot + QStringLiteral(".xy"); break;
        case 3: value = slot + QStringLiteral(".xyz"); break;
        default: value = slot; break;
        }
        // An integer vector takes its slot's floats converted.
        if (parameter.components > 1 && parameter.type.startsWith(u"int"))
            value = QStringLiteral("(%1)%2").arg(parameter.type, value);
        text += QStringLiteral("    %1 = %2;\n").arg(parameter.name, value);
    }
    // These run after the parameters have their values, since an initialiser may read them. They
    // keep the order of the list, so a later one can use an earlier one.
    for (const DeferredInit& init : program.deferred)
        text += QStringLiteral("    %1 = %2;\n").arg(init.name, init.initializer);
    return text;
}

// Holds what the text animations call. glyphTex carries floats, not colours: textLoadFloat
// rebuilds one from four 8-bit channels, red lowest, so 1.0 (0x3F800000) is stored as 0, 0, 128,
// 63. With 3 glyphs the texels are: 0 to 3 the content rectangle, 4 to 15 the glyph rectangles, 16
// and 17 the padding, and textGlyphBase is 18. From there come the grid at 18 and 19, the layer
// kinds from 22, the content bounds at 30 and, from 34, five per glyph: its tile, then its bounds.
// The glyph count stops at 48 in these offsets.
constexpr char kTextLibrary[] = R"(Texture2D texture1 : register(t0);
Texture2D glyphTex : register(t1);
Texture2D glyphLayerTex : register(t2);
SamplerState samp0 : register(s0);
cbuffer ImageCB : register(b1)
{
    int f;
    int mirror;
    int useMask;
    float feather;
    int useTexture;
    int invert;
    float mosaicProgress;
    int clipAnimMode;
    float4 overlayColor;
};
struct PSInput
{
    float4 pos : SV_POSITION;
    float2 uv : TEXCOORD0;
};

static float progress;
static float glyphCount;
static float2 iResolution;
static float textLayerCode;

// Every read has an explicit level: gradients are not allowed inside the loops of text animations.
float textLoadFloat(int i)
{
    float4 texel = glyphTex.Load(int3(i, 0, 0));
    uint4 bytes = uint4(texel * 255.0 + 0.5);
    return asfloat(bytes.r | (bytes.g << 8) | (bytes.b << 16) | (bytes.a << 24));
}

float4 getFromColor(float2 uv) { return texture1.SampleLevel(samp0, uv, 0); }
float4 getRawColor(float2 uv) { return texture1.SampleLevel(samp0, uv, 0); }
float4 getRawAux(float2 uv) { return glyphTex.SampleLevel(samp0, uv, 0); }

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

int textCount() { return int(glyphCount + 0.5); }

float4 textContentRect() { return float4(textLoadFloat(0), textLoadFloat(1), textLoadFloat(2), textLoadFloat(3)); }

float4 textGlyphRect(int index)
{
    int i = 4 + 4 * index;
    return float4(textLoadFloat(i), textLoadFloat(i + 1), textLoadFloat(i + 2), textLoadFloat(i + 3));
}

float2 textAnimPad()
{
    int i = 4 + 4 * min(textCount(), 48);
    return max(float2(textLoadFloat(i), textLoadFloat(i + 1)), float2(0.0, 0.0));
}

float textCoreDist(float2 src, float4 rect, float2 pad)
{
    float2 mid = (rect.xy + rect.zw) * 0.5;
    bool padded = pad.x > 0.0 || pad.y > 0.0;
    float2 lo = padded ? min(rect.xy + pad, mid) : mid;
    float2 hi = padded ? max(rect.zw - pad, mid) : mid;
    float2 d = (src - clamp(src, lo, hi)) * max(iResolution, float2(1.0, 1.0));
    return dot(d, d);
}

bool textGlyphMode() { return textLayerCode > 1.5; }

bool glyphOwns(int self, float2 src, int n)
{
    if (textGlyphMode())
        return true;
    float2 pad = textAnimPad();
    float selfDist = textCoreDist(src, textGlyphRect(self), pad);
    bool inOwnCore = selfDist <= 0.25;
    // Inside its own core only an earlier glyph can claim the pixel.
    int rivals = min(inOwnCore ? min(self, n) : n, 48);
    [loop] for (int j = 0; j < rivals; ++j) {
        if (j != self && textCoreDist(src, textGlyphRect(j), pad) <= 0.25)
            return false;
    }
    float2 padPx = pad * max(iResolution, float2(1.0, 1.0));
    float reach = max(max(padPx.x, padPx.y) - 6.0, 2.0);
    return selfDist <= reach * reach;
}

float4 textOver(float4 dst, float4 src)
{
    float below = dst.a * (1.0 - src.a);
    float a = src.a + below;
    return a <= 0.0001 ? float4(0.0, 0.0, 0.0, 0.0) : float4((src.rgb * src.a + dst.rgb * below) / a, a);
}

int textGlyphBase() { return 4 + 4 * min(textCount(), 48) + 2; }

int textLayer() { return textGlyphMode() ? int(textLayerCode - 2.0 + 0.5) : 0; }

int textLayerKind() { return textGlyphMode() ? int(textLoadFloat(textGlyphBase() + 4 + textLayer()) + 0.5) : 5; }

bool textMainLayer() { return textLayerKind() == 5; }

float4 textGlyphBounds(int index)
{
    int i = textGlyphMode() ? textGlyphBase() + 17 + 5 * index : 4 + 4 * index;
    return float4(textLoadFloat(i), textLoadFloat(i + 1), textLoadFloat(i + 2), textLoadFloat(i + 3));
}

float4 textContentBounds()
{
    int i = textGlyphMode() ? textGlyphBase() + 12 : 0;
    return float4(textLoadFloat(i), textLoadFloat(i + 1), textLoadFloat(i + 2), textLoadFloat(i + 3));
}

float4 getGlyphColor(int index, float2 uv)
{
    float4 r = textGlyphBounds(index);
    if (uv.x < r.x || uv.x > r.z || uv.y < r.y || uv.y > r.w)
        return float4(0.0, 0.0, 0.0, 0.0);
    if (!textGlyphMode())
        return glyphOwns(index, uv, min(textCount(), 48)) ? getFromColor(uv) : float4(0.0, 0.0, 0.0, 0.0);
    int base = textGlyphBase();
    float2 grid = max(float2(textLoadFloat(base), textLoadFloat(base + 1)), float2(1.0, 1.0));
    float tile = textLoadFloat(base + 16 + 5 * index);
    float row = floor((tile + 0.5) / grid.x);
    return glyphLayerTex.SampleLevel(samp0, (float2(tile - row * grid.x, row) + uv) / grid, 0);
}

float textCharProgress(int index, float windowU, float fromEnd)
{
    int n = textCount();
    if (n <= 1)
        return clamp(windowU, 0.0, 1.0);
    float span = 0.65;
    float rank = float(fromEnd > 0.5 ? n - 1 - index : index);
    return clamp((windowU - rank * span / float(n - 1)) / (1.0 - span), 0.0, 1.0);
}

float2 textPivotCenter()
{
    float4 r = textContentRect();
    return (r.xy + r.zw) * 0.5;
}

float2 textPivotBottom()
{
    float4 r = textContentRect();
    return float2((r.x + r.z) * 0.5, r.w);
}

float2 textPivotBottomLeft() { return textContentRect().xw; }

float2 textUnmap(float2 uv, float2 pivot, float sx, float sy, float deg, float2 offsetUv)
{
    float2 p = uv - pivot - offsetUv;
    float a = -deg * 0.017453292519943295;
    float c = cos(a);
    float s = sin(a);
    float2 turned = float2(c * p.x - s * p.y, s * p.x + c * p.y);
    return turned / max(abs(float2(sx, sy)), float2(0.0001, 0.0001)) + pivot;
}

float3 textPalette(int index)
{
    int i = index >= 0 ? index % 6 : 5 - (-index - 1) % 6;
    if (i == 0)
        return float3(1.0, 0.106, 0.655);
    if (i == 1)
        return float3(0.600, 0.0, 0.973);
    if (i == 2)
        return float3(0.086, 0.0, 0.969);
    if (i == 3)
        return float3(1.0, 0.161, 0.114);
    if (i == 4)
        return float3(0.984, 1.0, 0.294);
    return float3(1.0, 0.435, 0.153);
}

)";

} // namespace

// Wraps a clip animation, whose code supplies clipAnim(uv) and returns the colour. ImageCB has no
// members named after its inputs, so main takes progress from mosaicProgress, ratio from
// overlayColor.x and the resolution from overlayColor.yz. The turns by f and mirror happen once,
// on TexCoord, so getFromColor reads where it is told: with f set, y 0.2 reaches clipAnim as 0.8.
QString ClipAnim(const Program& program)
{
    QString text = QStringLiteral("Texture2D texture1 : register(t0);\n"
                                  "Texture2D maskScreen : register(t2);\n") +
                   kSampler + kImageConstants + kParameterConstants + kInput +
                   QStringLiteral("static float2 TexCoord;\n"
                                  "static float progress;\n"
                                  "static float ratio;\n"
                                  "static float2 iResolution;\n\n");
    // u7_mod has to stand before the code that calls it. For x = -0.25 and y = 1 it gives 0.75,
    // where fmod gives -0.25.
    text += ParameterDeclarations(program) + kModHelpers;
    // The mask is read with Load at the pixel being drawn, not at the animated coordinate, so it
    // stays fixed on the screen while the picture moves. A pixel centre of 10.5 is cut to texel
    // 10. All four channels are scaled, alpha included: an inverted mask of 0.25 multiplies the
    // colour by 0.75.
    text += QStringLiteral("float4 SampleTexture(Texture2D tex, float2 uv) { return tex.Sample(samp0, uv); }\n"
                           "float4 getFromColor(float2 uv) { return SampleTexture(texture1, uv); }\n"
                           "float4 ApplyScreenMask(float4 color, float4 pos)\n"
                           "{\n"
                           "    if (useMask > 0) {\n"
                           "        float m = maskScreen.Load(int3(int2(pos.xy), 0)).r;\n"
                           "        if (invert > 0)\n"
                           "            m = 1.0 - m;\n"
                           "        color *= m;\n"
                           "    }\n"
                           "    return color;\n"
                           "}\n\n");
    text += program.code;
    text += QStringLiteral("\nfloat4 main(PSInput input) : SV_TARGET\n"
                           "{\n"
                           "    TexCoord = input.uv;\n"
                           "    if (f > 0)\n"
                           "        TexCoord.y = 1.0 - TexCoord.y;\n"
                           "    if (mirror > 0)\n"
                           "        TexCoord.x = 1.0 - TexCoord.x;\n"
                           "    progress = mosaicProgress;\n"
                           "    ratio = overlayColor.x;\n"
                           "    iResolution = overlayColor.yz;\n");
    // Unpacking goes in after the assignments above, so that a deferred initialiser can already
    // read TexCoord, progress, ratio and iResolution.
    text += Unpacking(program);
    text += QStringLiteral("    return ApplyScreenMask(clipAnim(TexCoord), input.pos);\n}\n");
    return text;
}

// Wraps filters and effects, whose code supplies u7_entry and writes u7_fragColor. With effectMask
// set it also declares the mask at t3, its block at b3 and the masked sampling functions; without
// it those names stay undeclared. FilterCB fills two 16-byte rows, the pads included, so
// resolutionX starts at byte 16.
QString Filter(const Program& program, bool effectMask)
{
    QString text = QStringLiteral("Texture2D texture1 : register(t0);\n"
                                  "Texture2D texture2 : register(t1);\n"
                                  "Texture2D texture3 : register(t2);\n") +
                   kSampler +
                   QStringLiteral("cbuffer FilterCB : register(b1)\n"
                                  "{\n"
                                  "    int f;\n"
                                  "    float intensity;\n"
                                  "    float time;\n"
                                  "    float u7_filterPad0;\n"
                                  "    float resolutionX;\n"
                                  "    float resolutionY;\n"
                                  "    float u7_filterPad1;\n"
                                  "    float u7_filterPad2;\n"
                                  "};\n") +
                   kParameterConstants + kInput +
                   QStringLiteral("static float2 TexCoord;\n"
                                  "static float4 u7_fragColor;\n"
                                  "static float Time;\n"
                                  "static float2 iResolution;\n");
    // SV_POSITION is an argument of main, so functions that need the pixel get it through the
    // static u7_fragCoord, which main sets before it calls u7_entry.
    if (effectMask) {
        text += QStringLiteral("Texture2D effectMask : register(t3);\n"
                               "cbuffer EffectMaskCB : register(b3)\n"
                               "{\n"
                               "    int useEffectMask;\n"
                               "    int effectMaskInvert;\n"
                               "    int u7_maskPad0;\n"
                               "    int u7_maskPad1;\n"
                               "};\n"
                               "static float2 u7_fragCoord;\n");
    }
    text += u'\n' + ParameterDeclarations(program) + kModHelpers;
    // The GLSL code works in OpenGL's texture coordinates: y upward, as on the shared quad. Uploaded pictures are
    // stored alike on both backends, but a frame the renderer drew has its top row first here and last on OpenGL,
    // so reads of the frame turn y over and give the picture OpenGL gives. SampleTexture keeps OpenGL's own turn
    // with `f` = 0.
    text +=
        QStringLiteral("bool2 lessThan(float2 a, float2 b) { return bool2(a.x < b.x, a.y < b.y); }\n"
                       "bool all(bool2 v) { return v.x && v.y; }\n"
                       "float4 SampleTexture(Texture2D tex, float2 uv)\n"
                       "{\n"
                       "    return f > 0 ? tex.Sample(samp0, uv) : tex.Sample(samp0, float2(uv.x, 1.0 - uv.y));\n"
                       "}\n"
                       "float4 u7_SampleFrame(Texture2D tex, float2 uv)\n"
                       "{\n"
                       "    return tex.Sample(samp0, float2(uv.x, 1.0 - uv.y));\n"
                       "}\n"
                       "float4 u7_SampleFrameOriented(Texture2D tex, float2 uv)\n"
                       "{\n"
                       "    return f > 0 ? u7_SampleFrame(tex, uv) : u7_SampleFrame(tex, float2(uv.x, 1.0 - uv.y));\n"
                       "}\n");
    // The masked functions call SampleTexture and u7_SampleFrameOriented and so have to follow
    // them. The two sources differ in their turn: with f = 0 and y = 0.2, SampleTexture reads at
    // 0.8 and u7_SampleFrameOriented at 0.2, and with f = 1 the other way round. The mask itself
    // is loaded by screen pixel, whatever uv is.
    if (effectMask) {
        text += QStringLiteral("float4 u7_MaskEffect(float4 color)\n"
                               "{\n"
                               "    if (useEffectMask != 0) {\n"
                               "        float m = effectMask.Load(int3(int2(u7_fragCoord), 0)).r;\n"
                               "        if (effectMaskInvert != 0)\n"
                               "            m = 1.0 - m;\n"
                               "        color *= m;\n"
                               "    }\n"
                               "    return color;\n"
                               "}\n"
                               "float4 SampleEffectMap(Texture2D tex, float2 uv)\n"
                               "{\n"
                               "    return u7_MaskEffect(SampleTexture(tex, uv));\n"
                               "}\n"
                               "float4 u7_SampleEffectMapFrame(Texture2D tex, float2 uv)\n"
                               "{\n"
                               "    return u7_MaskEffect(u7_SampleFrameOriented(tex, uv));\n"
                               "}\n");
    }
    text += u'\n' + program.code;
    text += QStringLiteral("\nfloat4 main(PSInput input) : SV_TARGET\n"
                           "{\n"
                           "    TexCoord = input.uv;\n");
    if (effectMask)
        text += QStringLiteral("    u7_fragCoord = input.pos.xy;\n");
    // Transparent black is the result when the code returns without writing a colour.
    text += QStringLiteral("    u7_fragColor = float4(0.0, 0.0, 0.0, 0.0);\n"
                           "    Time = time;\n"
                           "    iResolution = float2(resolutionX, resolutionY);\n");
    text += Unpacking(program);
    text += QStringLiteral("    u7_entry();\n    return u7_fragColor;\n}\n");
    return text;
}

// Wraps a transition between the pictures at t0 and t1, which its code reaches as getFromColor and
// getToColor. progress and ratio need no statics: a constant buffer's members are global names,
// and the code reads them there directly. For the same reason u7_f leaves the name `f` free for
// the code.
QString Transition(const Program& program, const QStringList& extraTextures)
{
    QString text = QStringLiteral("Texture2D texture1 : register(t0);\n"
                                  "Texture2D texture2 : register(t1);\n"
                                  "Texture2D texture3 : register(t2);\n");
    // The first extra texture takes t3, the second t4, so the order of the list must be the order
    // in which they are bound.
    for (int i = 0; i < extraTextures.size(); ++i)
        text += QStringLiteral("Texture2D %1 : register(t%2);\n").arg(extraTextures[i]).arg(3 + i);
    text += kSampler;
    text += QStringLiteral("cbuffer TransitionCB : register(b1)\n"
                           "{\n"
                           "    int u7_f;\n"
                           "    float progress;\n"
                           "    float ratio;\n"
                           "    float u7_transitionPad;\n"
                           "};\n");
    text += kParameterConstants;
    text += kInput;
    text += QStringLiteral("static float2 TexCoord;\nstatic float4 u7_fragColor;\n\n");
    text += ParameterDeclarations(program) + kModHelpers;
    text += kComparisonHelpers;
    // Both pictures go through the same turn: with u7_f = 0 a read at y = 0.2 lands on 0.8. The
    // factors are pi/180 and 180/pi, so radians(180) is 3.14159.
    text += QStringLiteral(R"(float radians(float v) { return v * 0.017453292519943295; }
float2 radians(float2 v) { return v * 0.017453292519943295; }
float3 radians(float3 v) { return v * 0.017453292519943295; }
float4 radians(float4 v) { return v * 0.017453292519943295; }
float degrees(float v) { return v * 57.29577951308232; }
float2 degrees(float2 v) { return v * 57.29577951308232; }
float3 degrees(float3 v) { return v * 57.29577951308232; }
float4 degrees(float4 v) { return v * 57.29577951308232; }
float4 SampleTexture(Texture2D tex, float2 uv)
{
    return u7_f > 0 ? tex.Sample(samp0, uv) : tex.Sample(samp0, float2(uv.x, 1.0 - uv.y));
}
float4 getFromColor(float2 uv) { return SampleTexture(texture1, uv); }
float4 getToColor(float2 uv) { return SampleTexture(texture2, uv); }

)");
    text += program.code;
    text += QStringLiteral("\nfloat4 main(PSInput input) : SV_TARGET\n"
                           "{\n"
                           "    TexCoord = input.uv;\n"
                           "    u7_fragColor = float4(0.0, 0.0, 0.0, 0.0);\n");
    text += Unpacking(program);
    text += QStringLiteral("    u7_entry();\n    return u7_fragColor;\n}\n");
    return text;
}

// Wraps a text animation, whose code supplies textAnim(uv). It takes plain code, not a Program, so
// these shaders have no parameter slots. ImageCB is reused: mosaicProgress is the progress,
// overlayColor.x the layer code, yz the resolution and w the glyph count. y is turned on the way
// in, so 0.2 arrives as 0.8.
QString TextAnim(const QString& code)
{
    // textLayerCode picks the library's mode. Up to 1.5 the text is one picture, and glyphOwns
    // denies a glyph the pixels in another one's core, the earlier glyph winning where cores meet.
    // Above that, glyphs come from glyphLayerTex and the layer is the code minus 2, so 5 means
    // layer 3; a grid 4 wide puts tile 6 in row 1, column 2. textCharProgress staggers the glyphs:
    // with 5 of them, counted from the start, glyph 2 runs from 0.325 to 0.675 of the window and
    // the last one from 0.65 to 1.
    return QString(kTextLibrary) + kModHelpers + code +
           QStringLiteral("\nfloat4 main(PSInput input) : SV_TARGET\n"
                          "{\n"
                          "    progress = mosaicProgress;\n"
                          "    glyphCount = overlayColor.w;\n"
                          "    iResolution = overlayColor.yz;\n"
                          "    textLayerCode = overlayColor.x;\n"
                          "    return textAnim(float2(input.uv.x, 1.0 - input.uv.y));\n"
                          "}\n");
}

// Wraps a program of no special kind; the caller supplies its texture declarations, and the code
// supplies u7_entry. This ImageCB is a shorter one: f and mirror keep bytes 0 and 4 as in
// kImageConstants, and the pads complete the 16 bytes in which constant buffers are measured.
QString Generic(const QString& code, const QString& textureDeclarations)
{
    return kSampler + textureDeclarations +
           QStringLiteral("cbuffer ImageCB : register(b1)\n"
                          "{\n"
                          "    int f;\n"
                          "    int mirror;\n"
                          "    int _pad0;\n"
                          "    int _pad1;\n"
                          "};\n") +
           kInput + QStringLiteral("static float2 TexCoord;\nstatic float4 u7_fragColor;\n\n") + kModHelpers + code +
           QStringLiteral("\nfloat4 main(PSInput input) : SV_TARGET\n"
                          "{\n"
                          "    TexCoord = input.uv;\n"
                          "    u7_fragColor = float4(0.0, 0.0, 0.0, 0.0);\n"
                          "    u7_entry();\n"
                          "    return u7_fragColor;\n"
                          "}\n");
}

// Wraps the pixel stage of a built-in program. Only the sampler is declared here, so the code has
// to bring its own Texture2D declarations. The constants go to b1, those of the vertex stage to
// b0.
QString BuiltinPixel(const Stage& stage)
{
    QString text = QString(kInput) + kSampler + ConstantBuffer(stage.constants, "u7_PixelConstants", 1);
    for (const QString& varying : stage.varyings)
        text += QStringLiteral("static float2 %1;\n").arg(varying);
    text += QStringLiteral("static float4 u7_fragCoord;\nstatic float4 u7_fragColor;\n\n");
    text += QString(kModHelpers) + kComparisonHelpers + kSizeHelpers + stage.code;
    text += QStringLiteral("\nfloat4 main(PSInput input) : SV_TARGET\n{\n");
    // The vertex stage hands on one coordinate pair, so every varying receives the same uv under
    // its own name.
    for (const QString& varying : stage.varyings)
        text += QStringLiteral("    %1 = input.uv;\n").arg(varying);
    text += QStringLiteral("    u7_fragCoord = input.pos;\n"
                           "    u7_fragColor = float4(0.0, 0.0, 0.0, 0.0);\n"
                           "    u7_entry();\n"
                           "    return u7_fragColor;\n"
                           "}\n");
    return text;
}

// Wraps the vertex stage: main copies the attributes into statics, runs u7_entry and packs what
// that left in u7_position and the varying into PSInput. u7_position gets no starting value here,
// so the code has to write it. Unlike BuiltinPixel, this adds only the mod helpers, not the
// comparison and size ones.
QString BuiltinVertex(const Stage& stage)
{
    QString text = QStringLiteral("struct VSInput\n{\n");
    for (const VertexInput& input : stage.inputs) {
        // Location 0 is POSITION, 1 is TEXCOORD0 and 2 is TEXCOORD1, and the device's input layout
        // must use the same semantics.
        const QString semantic =
            input.location == 0 ? QStringLiteral("POSITION") : QStringLiteral("TEXCOORD%1").arg(input.location - 1);
        text += QStringLiteral("    %1 %2 : %3;\n").arg(input.type, input.name, semantic);
    }
    text += QStringLiteral("};\n\n") + kInput + ConstantBuffer(stage.constants, "u7_VertexConstants", 0);
    for (const VertexInput& input : stage.inputs)
        text += QStringLiteral("static %1 %2;\n").arg(input.type, input.name);
    for (const QString& varying : stage.varyings)
        text += QStringLiteral("static float2 %1;\n").arg(varying);
    text += QStringLiteral("static float4 u7_position;\n\n") + kModHelpers + stage.code;
    text += QStringLiteral("\nPSInput main(VSInput input)\n{\n");
    for (const VertexInput& input : stage.inputs)
        text += QStringLiteral("    %1 = input.%1;\n").arg(input.name);
    text += QStringLiteral("    u7_entry();\n    PSInput output;\n    output.pos = u7_position;\n");
    // PSInput has room for one varying, so the first in the list is handed on. Without any, uv is
    // still written, because HLSL wants the whole output set.
    text += QStringLiteral("    output.uv = %1;\n    return output;\n}\n")
                .arg(stage.varyings.isEmpty() ? QStringLiteral("float2(0.0, 0.0)") : stage.varyings.front());
    return text;
}

} // namespace hlsl_wrap
