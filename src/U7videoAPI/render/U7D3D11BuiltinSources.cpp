#include "render/U7D3D11BuiltinSources.h"

#include "render/GlslToHlsl.h"
#include "render/IU7RenderDevice.h"
#include "render/ShaderSource.h"

#include <QByteArray>

namespace {

using enum U7BuiltinProgram;

// The clip programs come first, as their variants, then these.
constexpr U7D3D11BuiltinRow kRows[] = {
    {MaterialLostOverlay, "MaterialLostPS"},
    {Blur, "GaussBlurPS"},
    {Blend, "BlendPS"},
    {Mask, "MaskPS"},
    {EffectMaskMix, "EffectMaskMixPS"},
    {Lut, "LutPS"},
    {Lut3D, "Lut3DPS"},
    {LutStrip2D, "LutStrip2DPS"},
    {LutSkinBg, "LutSkinBgPS"},
    {BlackWhite, "BlackWhitePS"},
    {Nostalgia, "NostalgiaPS"},
    {YellowTone, "YellowTonePS"},
    {TransitionFade, "TransitionFadePS"},
    {TransitionHMove, "TransitionHMovePS"},
    {TransitionVMove, "TransitionVMovePS"},
    {TransitionDiagonal, "TransitionDiagonalPS"},
    {TransitionDiagonal2, "TransitionDiagonal2PS"},
    {TransitionHLouver, "TransitionHLouverPS"},
    {TransitionVLouver, "TransitionVLouverPS"},
    {TransitionIRound, "TransitionIRoundPS"},
    {TransitionORound, "TransitionORoundPS"},
    {TransitionLayer, "TransitionLayerPS"},
    {BloomBright, "BloomBrightPS"},
    {BloomComposite, "BloomCompositePS"},
    {SoftenDirectional, "SoftenDirectionalPS"},
    {SoftenComposite, "SoftenCompositePS"},
};

// The units the draw paths bind the programs' samplers to. OpenGL is told them as the samplers' values; in HLSL they
// are the textures' registers.
constexpr SamplerUnit kSamplerUnits[] = {
    {"texture1", 0},
    {"texture2", 1},
    {"texture3", 2},
    {"image", 0},
    {"maskScreen", IU7RenderDevice::kScreenMaskUnit},
    {"y_channel", IU7RenderDevice::kYuvPlaneUnits[0]},
    {"uv_channels", IU7RenderDevice::kYuvPlaneUnits[1]},
    {"textureLUT", 1},
    {"textureLUTBg", 1},
    {"textureLUTSkin", 2},
    {"textureMask", 3},
    {"textureLUT3D", IU7RenderDevice::kCubeUnit},
};

/// Where the Direct3D 11 programs differ from the OpenGL ones: GLSL put in the place of some of the GLSL before it is
/// translated. Each must be found in at least one program.
struct Difference {
    const char* glsl;
    const char* direct3d;
};
constexpr Difference kDifferences[] = {
    // A hardware decoder hands its frames over as textures, some stored on their side; the device passes their
    // clockwise turn (and their matrix and range, as the YUV parameters).
    {"vec4 SampleYuv(vec2 uv)\n{\n", R"(uniform int displayRotation;

vec2 DecoderFrameUpright(vec2 t)
{
    if (displayRotation == 90)
        return vec2(t.y, 1.0 - t.x);
    if (displayRotation == 180)
        return vec2(1.0 - t.x, 1.0 - t.y);
    if (displayRotation == 270)
        return vec2(1.0 - t.y, t.x);
    return t;
}

vec4 SampleYuv(vec2 uv)
{
    uv = DecoderFrameUpright(uv);
)"},
};

QString Translate(const char* path, bool vertexStage, QString* error)
{
    QString glsl = QString::fromUtf8(LoadShaderSource(QString::fromLatin1(path)));
    if (glsl.isEmpty()) {
        if (error)
            *error = QStringLiteral("no GLSL at ") + QLatin1String(path);
        return {};
    }
    for (const Difference& difference : kDifferences)
        glsl.replace(QString::fromUtf8(difference.glsl), QString::fromUtf8(difference.direct3d));
    QString why;
    const QString hlsl = ConvertBuiltinGlslToHlsl(glsl, vertexStage, kSamplerUnits, &why);
    if (hlsl.isEmpty() && error)
        *error = QLatin1String(path) + QStringLiteral(": ") + why;
    return hlsl;
}

} // namespace

std::span<const U7D3D11BuiltinRow> U7D3D11BuiltinRows()
{
    return kRows;
}

QString U7D3D11TranslateBuiltinProgram(U7BuiltinProgram program, QString* error)
{
    if (program == Video)
        return Translate(kVideoFragment, false, error);
    const U7BuiltinProgramSource* source = FindBuiltinProgramSource(program);
    if (!source) {
        if (error)
            *error = QStringLiteral("not a built-in program");
        return {};
    }
    return Translate(source->fragment, false, error);
}

QString U7D3D11TranslateVertexStage(QString* error)
{
    return Translate(kVideoStage, true, error);
}

/// Whether every place where Direct3D 11 differs is still there in the GLSL; the build checks it.
bool U7D3D11DifferencesFound(QString* missing)
{
    for (const Difference& difference : kDifferences) {
        bool found = false;
        for (const U7BuiltinProgramSource& source : BuiltinProgramSources())
            found = found || LoadShaderSource(QString::fromLatin1(source.fragment)).contains(difference.glsl);
        found = found || LoadShaderSource(QString::fromLatin1(kVideoFragment)).contains(difference.glsl);
        if (!found) {
            if (missing)
                *missing = QString::fromUtf8(difference.glsl);
            return false;
        }
    }
    return true;
}
