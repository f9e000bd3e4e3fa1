#pragma once

#include "render/IU7ShaderCatalog.h"

#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"
#include "d3d11/D3DCompiler.h"

#include <string>
#include <vector>

/// What a program handle of the Direct3D 11 catalog stands for: the two stages a draw binds, the input layout of the
/// vertices that program is drawn with, and the byte code of both stages, from whose reflection the device learns
/// where each named constant lives.
///
/// The input layout reads the device's vertices: float3 "POSITION" at byte 0 and float2 "TEXCOORD" at byte 12, 20
/// bytes a vertex, as the fullscreen quad has them (v = 1 at the top) and triangles are given to it (at depth 0).
/// A named constant where a stage keeps it, for a catalog that describes its programs' constants itself. Each array
/// element starts a 16-byte register, as HLSL packs them.
struct U7D3D11Constant {
    std::string name;
    bool pixelStage = true;
    UINT bRegister = 0;
    UINT offset = 0;
    /// Of each element; 16 for a 4 x 4 matrix.
    UINT components = 1;
    /// 1 for a value that is not an array.
    UINT elements = 1;
    /// Values are converted to integers, as OpenGL converts them for an int or bool.
    bool isInteger = false;
};

struct U7D3D11Program {
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    ComPtr<ID3D11InputLayout> inputLayout;
    ComPtr<ID3DBlob> vertexCode;
    ComPtr<ID3DBlob> pixelCode;
    /// Constants beside those the byte code's reflection gives.
    std::vector<U7D3D11Constant> constants;
};

/// The shader catalog of the Direct3D 11 device: the catalog the compositor sees, and the programs the device binds.
/// Owned by its device and used under the device's lock.
class IU7D3D11ShaderCatalog : public IU7ShaderCatalog {
public:
    /// Makes the programs on `device`, which stays alive until Shutdown. False when the catalog cannot work there.
    virtual bool Initialize(ID3D11Device* device) = 0;
    /// Lets every program go. With `abandon` their objects are dropped unreleased, as the thread or the time of the
    /// call no longer allows the device to be used.
    virtual void Shutdown(bool abandon) = 0;
    /// Null for a handle that this catalog did not issue.
    virtual const U7D3D11Program* FindProgram(U7GpuHandle program) const = 0;
};
