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
///
/// A name a draw sets that the byte code keeps under another: a value the OpenGL programs call otherwise, or a plug-in
/// parameter packed into one element of an array. The values given to `name` go to `member`, a constant the
/// reflection of either stage finds, and only where the program has no constant of that name itself.
struct U7D3D11Alias {
    std::string name;
    std::string member;
    /// The element of an array member the values go to; 0 for a member that is not an array.
    UINT element = 0;
    /// How many values it takes; 0 for all that the member (or its element) holds.
    UINT components = 0;
    /// The first of the values given that it takes, for a name whose values are spread over several members.
    UINT firstValue = 0;
};

struct U7D3D11Program {
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    ComPtr<ID3D11InputLayout> inputLayout;
    ComPtr<ID3DBlob> vertexCode;
    ComPtr<ID3DBlob> pixelCode;
    std::vector<U7D3D11Alias> aliases;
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
