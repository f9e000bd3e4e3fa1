#include "render/U7OpenglContext.h"

#include "PlatformGlContext.h"
#include "render/GlslProgram.h"

#include <GL/glew.h>

#include <QString>

#include <algorithm>

namespace {

constexpr char kVideoStage[] = ":/shader/Shader/VideoVS.glsl";
constexpr char kTextStage[] = ":/shader/Shader/TextVS.glsl";
constexpr char kBlurStage[] = ":/shader/Shader/GaussBlurVS.glsl";
constexpr char kCropStage[] = ":/shader/Shader/CropImageVS.glsl";
constexpr char kVideoFragment[] = ":/shader/Shader/VideoPS.glsl";
constexpr char kImageFragment[] = ":/shader/Shader/ImagePS.glsl";

struct ProgramRow {
    U7BuiltinProgram program;
    const char* vertex;
    const char* fragment;
};

using enum U7BuiltinProgram;
constexpr ProgramRow kPrograms[] = {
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

bool EnsureGLFunctions()
{
    const bool loaded = platform::LoadGlEntryPoints(
        [] { return glCreateShader && glShaderSource && glCompileShader && glCreateProgram; });
    if (!loaded)
        qWarning("Required OpenGL shader functions are unavailable");
    return loaded;
}

} // namespace

U7OpenglContext::U7OpenglContext() = default;
U7OpenglContext::~U7OpenglContext() = default;

bool U7OpenglContext::Initialize()
{
    return U7OpenglContext().SetUpContext(nullptr);
}

bool U7OpenglContext::SetUpContext(const platform::WindowHandle& window)
{
    CloseContext();
    m_context = platform::GlContext::Create(window);
    if (MakeCurrent() && EnsureGLFunctions())
        return true;
    qWarning("U7OpenglContext: cannot create an OpenGL context");
    CloseContext();
    return false;
}

void U7OpenglContext::CloseContext()
{
    m_context.reset();
    m_programs.clear();
    m_videoVariants.clear();
    m_pluginPrograms.clear();
}

bool U7OpenglContext::MakeCurrent()
{
    return m_context && m_context->MakeCurrent();
}

void U7OpenglContext::DoneCurrent()
{
    if (m_context)
        m_context->DoneCurrent();
}

void U7OpenglContext::SwapBuffers()
{
    if (m_context)
        m_context->SwapBuffers();
}

bool U7OpenglContext::CompileAllShader()
{
    for (const ProgramRow& row : kPrograms)
        GetProgram(row.program);
    if (GetProgram(Video))
        return true;
    qWarning("CompileAllShader: failed to compile the base video program");
    return false;
}

void U7OpenglContext::CompileAll()
{
    CompileAllShader();
}

U7GpuHandle U7OpenglContext::GetProgram(U7BuiltinProgram program) const
{
    if (program == Video)
        return GetVideoProgramVariant(kEveryVideoAdjustment);

    const auto [entry, isNew] = m_programs.try_emplace(program);
    if (isNew) {
        const auto row = std::ranges::find(kPrograms, program, &ProgramRow::program);
        if (row != std::end(kPrograms))
            entry->second = Link(LoadShaderSource(row->vertex), LoadShaderSource(row->fragment));
    }
    const bool hasStandIn = program == Lut3D || program == LutStrip2D || program == LutSkinBg;
    return !entry->second && hasStandIn ? GetProgram(Lut) : entry->second;
}

U7GpuHandle U7OpenglContext::GetVideoProgramVariant(U7VideoFeatures features) const
{
    const auto [entry, isNew] = m_videoVariants.try_emplace(features);
    if (isNew) {
        QByteArray defines;
        for (const auto& [feature, macro] : kVideoFeatureMacros) {
            if (features.*feature)
                defines += QByteArray("#define ") + macro + '\n';
        }
        entry->second = Link(LoadShaderSource(kVideoStage), LoadShaderSource(kVideoFragment, defines));
    }
    return entry->second;
}

U7GpuHandle U7OpenglContext::CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource)
{
    if (fragmentSource.isEmpty() == vertexSource.isEmpty())
        return {};
    const QByteArray vertex = vertexSource.isEmpty() ? LoadShaderSource(kVideoStage) : vertexSource.toUtf8();
    const QByteArray fragment = fragmentSource.isEmpty() ? LoadShaderSource(kImageFragment) : fragmentSource.toUtf8();
    const QByteArray key = vertex + fragment;
    if (!m_pluginPrograms.contains(key))
        m_pluginPrograms.insert(key, Link(vertex, fragment));
    return m_pluginPrograms.value(key);
}

U7GpuHandle U7OpenglContext::Link(const QByteArray& vertexSource, const QByteArray& fragmentSource) const
{
    const unsigned name = m_context ? BuildGlslProgram(vertexSource, fragmentSource) : 0;
    return name ? U7GpuHandle{name, U7GpuHandle::Kind::Program} : U7GpuHandle{};
}
