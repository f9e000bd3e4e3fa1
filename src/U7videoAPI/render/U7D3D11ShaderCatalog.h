#pragma once

#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"
#include "render/U7D3D11Program.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

/// The programs of the Direct3D 11 render device: the built-in programs, translated from their GLSL by the build
/// (U7D3D11BuiltinSources.h) and compiled once by Initialize, and the plug-in programs, compiled on demand (HLSL as it
/// is, GLSL after its translation to HLSL). Every program is a pixel shader that runs with the one vertex shader and
/// input layout kept here; a program handle names one until the next Shutdown.
///
/// Owned by the render device, which initialises it and shuts it down. It has no lock of its own: it is used on the
/// thread that draws with the device, inside the device's own serialisation.
///
/// How a draw sets a program's inputs: each program record carries the byte code of both stages, whose reflection
/// tells the device where each constant lies, and the aliases by which the names the OpenGL programs set reach the
/// constants that carry them here, among them a translated plug-in's parameters in their slots.
class U7D3D11ShaderCatalog final : public IU7D3D11ShaderCatalog {
public:
    U7D3D11ShaderCatalog();
    ~U7D3D11ShaderCatalog() override;
    U7D3D11ShaderCatalog(const U7D3D11ShaderCatalog&) = delete;
    U7D3D11ShaderCatalog& operator=(const U7D3D11ShaderCatalog&) = delete;

    /// Compiles the vertex shader, the input layout and every built-in program on the device. False, with the catalog
    /// empty again, when any of them fails; the failures are logged.
    bool Initialize(ID3D11Device* device) override;
    /// Forgets every program. `abandon` drops the shader objects without releasing them, for a device that may be
    /// gone already.
    void Shutdown(bool abandon) override;
    bool IsReady() const { return m_device != nullptr; }
    const U7D3D11Program* FindProgram(U7GpuHandle program) const override;

    /// Nothing to do: Initialize has compiled everything.
    void CompileAll() override {}
    U7GpuHandle GetProgram(U7BuiltinProgram program) const override;
    /// Variants other than the two built ahead (every stage, with and without YUV) are compiled when first asked for.
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures features) const override;
    /// Only the fragment source counts: every program runs with the one vertex shader. A source that fails is kept as
    /// the empty handle, and not compiled again until Shutdown.
    U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource) override;

private:
    /// `defines` are each defined as 1; a plug-in program is compiled with the looser flags of plug-ins.
    U7GpuHandle AddProgram(const QByteArray& source, const char* name, const std::vector<const char*>& defines,
                           bool plugin) const;
    bool CompileImageProgram();
    bool CompileBuiltinPixelShaders();
    U7GpuHandle CompileHlslPixelShader(const QString& source) const;
    U7GpuHandle CompileVideoVariant(U7VideoFeatures features, const char* name) const;

    ID3D11Device* m_device = nullptr;
    ComPtr<ID3D11VertexShader> m_vertexShader;
    ComPtr<ID3D11InputLayout> m_inputLayout;
    ComPtr<ID3DBlob> m_vertexCode;
    std::map<U7BuiltinProgram, U7GpuHandle> m_builtins;
    // Variants are compiled from const accessors, as on OpenGL; failures are kept as empty handles.
    mutable std::map<U7VideoFeatures, U7GpuHandle> m_videoVariants;
    mutable std::unordered_map<std::uint64_t, U7D3D11Program> m_programs;
    QHash<QString, U7GpuHandle> m_pluginPrograms;
    mutable std::uint64_t m_nextProgramId = 1;
};
