#pragma once

#include "PlatformWindow.h"
#include "render/IU7ShaderCatalog.h"

#include <QByteArray>
#include <QHash>

#include <map>
#include <memory>

class GlProgramBinaries;
namespace platform {
class GlContext;
}

/// An OpenGL 3.3 context with its functions loaded, and the catalog of the GLSL programs that live in it. The built-in
/// programs are kept linked in the user's cache folder, where the driver can give them back, for the next start.
/// Current on one thread at a time: one thread calls DoneCurrent before another calls MakeCurrent.
class U7OpenglContext final : public IU7ShaderCatalog {
public:
    U7OpenglContext();
    ~U7OpenglContext() override;

    /// Whether this machine can make a context that runs shaders. Leaves no context current.
    static bool Initialize();

    /// Makes the context and leaves it current. A null window draws off screen and needs no display.
    bool SetUpContext(const platform::WindowHandle& window);
    /// Deletes the context and everything in it.
    void CloseContext();

    bool MakeCurrent();
    void DoneCurrent();
    void SwapBuffers();

    /// False when not even the video program compiles.
    bool CompileAllShader();

    void CompileAll() override;
    U7GpuHandle GetProgram(U7BuiltinProgram program) const override;
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures features) const override;
    U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource) override;

private:
    enum class Kept : bool { No, InTheCache };
    U7GpuHandle Link(const QByteArray& vertexSource, const QByteArray& fragmentSource, Kept kept) const;

    std::unique_ptr<platform::GlContext> m_context;
    std::unique_ptr<GlProgramBinaries> m_binaries;
    // Failures are kept as empty handles, so that a broken program is compiled and logged once.
    mutable std::map<U7BuiltinProgram, U7GpuHandle> m_programs;
    mutable std::map<U7VideoFeatures, U7GpuHandle> m_videoVariants;
    QHash<QByteArray, U7GpuHandle> m_pluginPrograms;
};
