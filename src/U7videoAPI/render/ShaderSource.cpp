/*
 * Pairs the built-in programs with the resource paths of their two GLSL stages and reads shader
 * resources into text. LoadShaderSource works line by line and calls itself for each include, so
 * includes within included files are spliced in too. The two lookups hand out views of one
 * constant table, so callers need no lock and no order of calls.
 */
#include "render/ShaderSource.h"

#include "PlatformOpen.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(shaderLog, "veldra.shaders", QtWarningMsg)

using enum U7BuiltinProgram;
// Each row gives a program, its vertex stage and its fragment stage. A program may have one row
// only, as the lookup stops at the first match, but a stage may serve several: SamplePS.glsl is
// drawn with the text stage for TextDecal and with the blur stage for Sample. The order of the
// rows has no meaning.
constexpr U7BuiltinProgramSource kPrograms[] = {
    {Image, kVideoStage, kImageFragment},
    {Blend, kVideoStage, ":/shader/Shader/VideoBlendPS.glsl"},
    {MaterialLostOverlay, kVideoStage, ":/shader/Shader/MaterialLostOverlayPS.glsl"},
    {Mask, kVideoStage, ":/shader/Shader/MaskPS.glsl"},
    {EffectMaskMix, kVideoStage, ":/shader/Shader/EffectMaskMixPS.glsl"},
    {CropImage, kCropStage, ":/shader/Shader/CropImagePS.glsl"},
    {YUVToRGB, kCropStage, ":/shader/Shader/yuv2rgbPS.glsl"},

    {BlackWhite, kVideoStage, ":/shader/Filter/Shader/BlackWhite.glsl"},
    {Nostalgia, kVideoStage, ":/shader/Filter/Shader/Nostalgia.glsl"},
    {YellowTone, kVideoStage, ":/shader/Filter/Shader/YellowTone.glsl"},
    {Lut, kVideoStage, ":/shader/Filter/Shader/LutShader.glsl"},
    {Lut3D, kVideoStage, ":/shader/Filter/Shader/Lut3DShader.glsl"},
    {LutStrip2D, kVideoStage, ":/shader/Filter/Shader/LutStrip2DShader.glsl"},
    {LutSkinBg, kVideoStage, ":/shader/Filter/Shader/LutSkinBgShader.glsl"},

    {TransitionFade, kVideoStage, ":/shader/Transition/Shader/TransitionPS.glsl"},
    {TransitionHMove, kVideoStage, ":/shader/Transition/Shader/TransitionHMovePS.glsl"},
    {TransitionVMove, kVideoStage, ":/shader/Transition/Shader/TransitionVMovePS.glsl"},
    {TransitionDiagonal, kVideoStage, ":/shader/Transition/Shader/TransitionDiagonal.glsl"},
    {TransitionDiagonal2, kVideoStage, ":/shader/Transition/Shader/TransitionDiagonal2.glsl"},
    {TransitionHLouver, kVideoStage, ":/shader/Transition/Shader/TransitionHLouver.glsl"},
    {TransitionVLouver, kVideoStage, ":/shader/Transition/Shader/TransitionVLouver.glsl"},
    {TransitionIRound, kVideoStage, ":/shader/Transition/Shader/TransitionIRound.glsl"},
    {TransitionORound, kVideoStage, ":/shader/Transition/Shader/TransitionORound.glsl"},
    {TransitionLayer, kVideoStage, ":/shader/Transition/Shader/TransitionLayerPS.glsl"},

    {BloomBright, kVideoStage, ":/shader/Effect/Shader/BloomBrightPS.glsl"},
    {BloomComposite, kVideoStage, ":/shader/Effect/Shader/BloomCompositePS.glsl"},
    {SoftenDirectional, kVideoStage, ":/shader/Effect/Shader/SoftenDirectionalPS.glsl"},
    {SoftenComposite, kVideoStage, ":/shader/Effect/Shader/SoftenCompositePS.glsl"},

    {Text, kTextStage, ":/shader/Shader/TextPS.glsl"},
    {UnderLine, kTextStage, ":/shader/Shader/UnderLinePS.glsl"},
    {TextDecal, kTextStage, ":/shader/Shader/SamplePS.glsl"},
    {TextBackground, kBlurStage, ":/shader/Shader/TextBackgroundPS.glsl"},
    {Blur, kBlurStage, ":/shader/Shader/GaussBlurPS.glsl"},
    {Sample, kBlurStage, ":/shader/Shader/SamplePS.glsl"},
    {GlowComposite, kBlurStage, ":/shader/Shader/GlowCompositePS.glsl"},
    {RayGlow, kBlurStage, ":/shader/Shader/RayGlowPS.glsl"},
    {Outline, kBlurStage, ":/shader/Shader/OutlinePS.glsl"},
    {OutlineField, kBlurStage, ":/shader/Shader/OutlineFieldPS.glsl"},
    {Overlay, kBlurStage, ":/shader/Shader/OverlayPS.glsl"},
};

} // namespace

// A missing include adds nothing while the rest of the text is still returned, so a result that is
// not empty may lack a part; only the warning tells. Includes must not form a cycle, as the
// recursion has no other end.
QByteArray LoadShaderSource(const QString& resourcePath, const QByteArray& defines)
{
    qCDebug(shaderLog, "load shader: %s", qUtf8Printable(resourcePath));
    QFile file(resourcePath);
    if (!platform::OpenForReading(file)) {
        qCWarning(shaderLog, "CompileShader: invalid resource %s", qUtf8Printable(resourcePath));
        return {};
    }

    QByteArray source;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Only a directive at the very start of the line counts; an indented one is copied as it
        // stands. Splitting `#include "Noise.glsl"` at the quotes gives the name as piece 1. The
        // directive's line break goes with it, so an included file has to end with one of its own,
        // or its last line runs into the next.
        if (line.startsWith("#include \""))
            source += LoadShaderSource(":/shader/Common/" + line.split('"')[1]);
        else
            source += line;
        // GLSL wants the version line ahead of everything but comments and blank space, so the
        // defines can go in no earlier. They must bring their own line breaks. Included files are
        // read without them, so they are not repeated there.
        if (line.startsWith("#version"))
            source += defines;
    }
    if (source.isEmpty())
        qCWarning(shaderLog, "CompileShader: empty shader %s", qUtf8Printable(resourcePath));
    return source;
}

std::span<const U7BuiltinProgramSource> BuiltinProgramSources()
{
    return kPrograms;
}

const U7BuiltinProgramSource* FindBuiltinProgramSource(U7BuiltinProgram program)
{
    // Searching an array yields a plain pointer, so the row found is returned as it is and stays
    // valid for the whole run.
    const auto row = std::ranges::find(kPrograms, program, &U7BuiltinProgramSource::program);
    return row != std::end(kPrograms) ? row : nullptr;
}
