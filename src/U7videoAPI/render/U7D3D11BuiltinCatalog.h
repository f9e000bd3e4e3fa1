#pragma once

#include "render/U7D3D11Program.h"
#include "render/U7D3D11ShaderCatalog.h"

#include <unordered_map>

/// The engine's programs as the Direct3D 11 device binds them: the shader catalog's built-in and plug-in programs,
/// each with the one vertex stage and input layout, and the constants of both stages by the names the catalog's
/// layouts give. Owned by the device and used under its lock.
class U7D3D11BuiltinCatalog final : public IU7D3D11ShaderCatalog {
public:
    bool Initialize(ID3D11Device* device) override;
    void Shutdown(bool abandon) override;
    const U7D3D11Program* FindProgram(U7GpuHandle program) const override;

    void CompileAll() override { m_catalog.CompileAll(); }
    U7GpuHandle GetProgram(U7BuiltinProgram program) const override { return m_catalog.GetProgram(program); }
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures features) const override
    {
        return m_catalog.GetVideoProgramVariant(features);
    }
    U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource) override
    {
        return m_catalog.CompilePluginProgram(fragmentSource, vertexSource);
    }

private:
    U7D3D11ShaderCatalog m_catalog;
    /// Made at a program's first draw; they hold references of their own to the catalog's objects.
    mutable std::unordered_map<std::uint64_t, U7D3D11Program> m_programs;
};
