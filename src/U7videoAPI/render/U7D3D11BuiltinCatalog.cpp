/*
 * Turns program handles into everything a draw has to bind. FindProgram asks the shader catalog
 * for the pixel shader and its constants when it first meets a handle, adds the shared vertex
 * stage and input layout, and keeps the result by the handle's id for later draws. Initialize and
 * Shutdown empty that map, so a pointer from FindProgram must not be kept across either.
 */
#include "render/U7D3D11BuiltinCatalog.h"

namespace {

void AddConstants(const D3D11ConstantLayout& layout, bool pixelStage, std::vector<U7D3D11Constant>& constants)
{
    for (const D3D11ConstantLayout::Constant& constant : layout.Constants())
        constants.push_back({constant.name, pixelStage, UINT(constant.slot), UINT(constant.offset),
                             UINT(constant.components), UINT(constant.elements), constant.isInteger});
}

} // namespace

bool U7D3D11BuiltinCatalog::Initialize(ID3D11Device* device)
{
    m_programs.clear();
    return m_catalog.Initialize(device);
}

void U7D3D11BuiltinCatalog::Shutdown(bool abandon)
{
    // Detach gives up each pointer without releasing it, so clearing the map below makes no call
    // on the objects.
    if (abandon) {
        for (auto& [id, program] : m_programs) {
            program.vertexShader.Detach();
            program.pixelShader.Detach();
            program.inputLayout.Detach();
        }
    }
    m_programs.clear();
    m_catalog.Shutdown(abandon);
}

const U7D3D11Program* U7D3D11BuiltinCatalog::FindProgram(U7GpuHandle program) const
{
    if (const auto found = m_programs.find(program.id); found != m_programs.end())
        return &found->second;
    ID3D11PixelShader* pixelShader = program ? m_catalog.ResolvePixelShader(program) : nullptr;
    const D3D11ConstantLayout* constants = m_catalog.ResolveConstants(program);
    // A failure is not remembered, so the catalog is asked again at the next call.
    if (!pixelShader || !constants)
        return nullptr;
    U7D3D11Program made;
    made.vertexShader = m_catalog.VertexShader();
    made.pixelShader = pixelShader;
    made.inputLayout = m_catalog.InputLayout();
    AddConstants(m_catalog.VertexConstants(), false, made.constants);
    AddConstants(*constants, true, made.constants);
    // Elements of an unordered_map stay where they are when others are added, so pointers returned
    // earlier remain valid.
    return &m_programs.emplace(program.id, std::move(made)).first->second;
}
