#pragma once

#include <QByteArray>

#include <memory>

namespace d3d11_detail {
class KeptPrograms;
class ShaderStore;
} // namespace d3d11_detail

/// Linked GLSL programs kept between processes in the driver's own binary form, so that a start loads the programs
/// that the process before it linked instead of compiling them again. A program is found by the driver's identity and
/// its two sources; one that the driver refuses to load (another build of the driver, a damaged or foreign file) is
/// compiled from source and kept anew, so the store can cost a start time but never a program. Made and used on the
/// thread where its context is current; the keeping is the platform's, which the Direct3D 11 layer's programs share.
class GlProgramBinaries {
public:
    /// Null when the current context's driver has no binary form of programs, or `store` is null.
    static std::unique_ptr<GlProgramBinaries> ForCurrentContext(std::shared_ptr<d3d11_detail::ShaderStore> store);
    ~GlProgramBinaries();
    Q_DISABLE_COPY_MOVE(GlProgramBinaries)

    /// A linked program of these stages, or 0 where they do not compile or link (logged, as BuildGlslProgram does).
    unsigned Build(const QByteArray& vertexSource, const QByteArray& fragmentSource);
    /// What the store files a program of these stages under, for this driver.
    QByteArray KeyOf(const QByteArray& vertexSource, const QByteArray& fragmentSource) const;

private:
    explicit GlProgramBinaries(std::unique_ptr<d3d11_detail::KeptPrograms> kept);

    const std::unique_ptr<d3d11_detail::KeptPrograms> m_kept;
};
