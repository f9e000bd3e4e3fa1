/*
 * Sets up an OpenGL context and links shader programs in it on demand, remembering each result.
 * SetUpContext has to succeed first; after that GetProgram, GetVideoProgramVariant and
 * CompilePluginProgram each look in their own map and call Link only for a new key. Failures are
 * remembered as empty handles, so a broken shader is not compiled again on every request.
 * CloseContext empties the maps together with the context, since program names mean nothing
 * outside it.
 */
#include "render/U7OpenglContext.h"

#include "PlatformGlContext.h"
#include "d3d11/ShaderStore.h"
#include "render/GlProgramBinaries.h"
#include "render/GlslProgram.h"

#include <GL/glew.h>

#include <QString>

namespace {

using enum U7BuiltinProgram;

// Needs a current context. GLEW's function names are pointers that stay null until loaded, so the
// lambda tests whether the calls for building shaders are there.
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
    // The attempt runs on a temporary that is gone when the statement ends, so the result only
    // tells whether a context can be set up.
    return U7OpenglContext().SetUpContext(nullptr);
}

bool U7OpenglContext::SetUpContext(const platform::WindowHandle& window)
{
    CloseContext();
    m_context = platform::GlContext::Create(window);
    // The order matters: entry points can be loaded only once the context is current.
    if (MakeCurrent() && EnsureGLFunctions()) {
        m_binaries = GlProgramBinaries::ForCurrentContext(d3d11_detail::ShaderStore::OfUser());
        return true;
    }
    qWarning("U7OpenglContext: cannot create an OpenGL context");
    CloseContext();
    return false;
}

void U7OpenglContext::CloseContext()
{
    m_binaries.reset();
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
    // Results are ignored here: a program that fails leaves an empty handle, and only the video
    // program decides the outcome.
    for (const U7BuiltinProgramSource& row : BuiltinProgramSources())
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
    // Shares its entry with callers that ask for this same variant directly.
    if (program == Video)
        return GetVideoProgramVariant(kEveryVideoAdjustment);

    // The empty handle is inserted before linking and stays if linking fails or the program has no
    // source row.
    const auto [entry, isNew] = m_programs.try_emplace(program);
    if (isNew) {
        if (const U7BuiltinProgramSource* row = FindBuiltinProgramSource(program))
            entry->second = Link(LoadShaderSource(row->vertex), LoadShaderSource(row->fragment), Kept::InTheCache);
    }
    const bool hasStandIn = program == Lut3D || program == LutStrip2D || program == LutSkinBg;
    return !entry->second && hasStandIn ? GetProgram(Lut) : entry->second;
}

U7GpuHandle U7OpenglContext::GetVideoProgramVariant(U7VideoFeatures features) const
{
    const auto [entry, isNew] = m_videoVariants.try_emplace(features);
    if (isNew) {
        QByteArray defines;
        // With yuv and tone set, the text is "#define YUV" and "#define TONE", each on its own
        // line; with nothing set it is empty.
        for (const auto& [feature, macro] : kVideoFeatureMacros) {
            if (features.*feature)
                defines += QByteArray("#define ") + macro + '\n';
        }
        entry->second =
            Link(LoadShaderSource(kVideoStage), LoadShaderSource(kVideoFragment, defines), Kept::InTheCache);
    }
    return entry->second;
}

U7GpuHandle U7OpenglContext::CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource)
{
    // Exactly one source must be given; the other stage is filled in from the built-in shaders.
    if (fragmentSource.isEmpty() == vertexSource.isEmpty())
        return {};
    const QByteArray vertex = vertexSource.isEmpty() ? LoadShaderSource(kVideoStage) : vertexSource.toUtf8();
    const QByteArray fragment = fragmentSource.isEmpty() ? LoadShaderSource(kImageFragment) : fragmentSource.toUtf8();
    const QByteArray key = vertex + fragment;
    if (!m_pluginPrograms.contains(key))
        m_pluginPrograms.insert(key, Link(vertex, fragment, Kept::No));
    return m_pluginPrograms.value(key);
}

U7GpuHandle U7OpenglContext::Link(const QByteArray& vertexSource, const QByteArray& fragmentSource, Kept kept) const
{
    if (!m_context)
        return {};
    // A plug-in's program is made from a user's text: kept, such programs would push the built-in ones out of the
    // bounded cache.
    const unsigned name = m_binaries && kept == Kept::InTheCache ? m_binaries->Build(vertexSource, fragmentSource)
                                                                 : BuildGlslProgram(vertexSource, fragmentSource);
    // Name 0 means that building failed.
    return name ? U7GpuHandle{name, U7GpuHandle::Kind::Program} : U7GpuHandle{};
}
