#pragma once

#include "render/U7D3D11Program.h"

#include <QString>

#include <map>
#include <string>

namespace test {

/// A catalog of two HLSL programs in the manner of the engine's: a flat colour ("MaterialLostOverlay", the colour in
/// ImageCB's overlayColor, times the texture with useTexture) and a texture drawn as it is ("Image", "Video", every
/// variant; flipped by f). Plug-in programs are HLSL pixel stages. Every program runs with the
/// engine's own vertex stage, which places the quad by TransformCB.
class D3D11TestCatalog final : public IU7D3D11ShaderCatalog {
public:
    bool Initialize(ID3D11Device* device) override;
    void Shutdown(bool abandon) override;
    const U7D3D11Program* FindProgram(U7GpuHandle program) const override;

    void CompileAll() override {}
    U7GpuHandle GetProgram(U7BuiltinProgram program) const override;
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures) const override { return m_textured; }
    U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource) override;

    int ShutdownCount() const { return m_shutdowns; }

private:
    U7GpuHandle Add(const std::string& pixelSource);

    ComPtr<ID3D11Device> m_device;
    ComPtr<ID3DBlob> m_vertexCode;
    ComPtr<ID3D11VertexShader> m_vertexShader;
    ComPtr<ID3D11InputLayout> m_quadLayout;
    std::map<std::uint64_t, U7D3D11Program> m_programs;
    std::map<std::string, U7GpuHandle> m_bySource;
    U7GpuHandle m_flat;
    U7GpuHandle m_textured;
    std::uint64_t m_nextId = 1;
    int m_shutdowns = 0;
};

} // namespace test
