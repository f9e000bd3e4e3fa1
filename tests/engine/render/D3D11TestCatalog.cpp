/*
 * Implements a small shader catalog for tests, compiling HLSL on the device it is given.
 * Initialize builds the one vertex stage and quad layout, then Add compiles a pixel stage, joins
 * it with them and files the program under a new id; FindProgram turns a handle back into that
 * program. Initialize must succeed before a plug-in can be added, and Shutdown empties both maps.
 */
#include "D3D11TestCatalog.h"

#include "render/U7D3D11BuiltinPrograms.h"

#include <cstring>

namespace test {
namespace {

// The member order fixes the byte offsets in b1: f at 0, useTexture at 16, overlayColor at 32. A
// member put in between would move the later ones away from the values written for them.
constexpr char kImageConstants[] = R"(
Texture2D texture1 : register(t0);
SamplerState samp0 : register(s0);
cbuffer ImageCB : register(b1) { int f; int mirror; int useMask; float feather; int useTexture; int invert;
                                 float mosaicProgress; int clipAnimMode; float4 overlayColor; };
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
float2 Flipped(float2 uv) { return float2(uv.x, f > 0 ? 1.0 - uv.y : uv.y); }
)";

constexpr char kFlat[] = R"(
float4 main(PSInput input) : SV_TARGET
{
    float4 color = overlayColor;
    if (useTexture != 0)
        color *= texture1.Sample(samp0, Flipped(input.uv));
    return color;
}
)";

constexpr char kTextured[] = R"(
float4 main(PSInput input) : SV_TARGET { return texture1.Sample(samp0, Flipped(input.uv)); }
)";

// The compiler's messages are dropped; a failure shows only as a null blob, which callers must
// test.
ComPtr<ID3DBlob> Compile(const std::string& source, const char* target)
{
    ComPtr<ID3DBlob> code;
    D3DCompile(source.data(), source.size(), "test.hlsl", nullptr, nullptr, "main", target, 0, 0, &code, nullptr);
    return code;
}

} // namespace

bool D3D11TestCatalog::Initialize(ID3D11Device* device)
{
    m_device = device;
    m_vertexCode = Compile(U7D3D11BuiltinVertexHlsl(), "vs_5_0");
    static constexpr D3D11_INPUT_ELEMENT_DESC kQuad[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    if (!m_vertexCode ||
        FAILED(device->CreateVertexShader(m_vertexCode->GetBufferPointer(), m_vertexCode->GetBufferSize(), nullptr,
                                          &m_vertexShader)) ||
        FAILED(device->CreateInputLayout(kQuad, 2, m_vertexCode->GetBufferPointer(), m_vertexCode->GetBufferSize(),
                                         &m_quadLayout)))
        return false;
    m_flat = Add(std::string(kImageConstants) + kFlat);
    m_textured = Add(std::string(kImageConstants) + kTextured);
    return m_flat && m_textured;
}

void D3D11TestCatalog::Shutdown(bool abandon)
{
    ++m_shutdowns;
    if (abandon) {
        // Abandoning has to come before the maps are cleared, because clearing them destroys the
        // pointers. The code blobs are left out: they are plain memory, not device objects.
        for (auto& [id, program] : m_programs) {
            program.pixelShader.Abandon();
            program.vertexShader.Abandon();
            program.inputLayout.Abandon();
        }
        m_quadLayout.Abandon();
        m_vertexShader.Abandon();
        m_device.Abandon();
    }
    // m_nextId runs on, so handles from before find nothing after a new start: the two own
    // programs get ids 1 and 2 first, then 3 and 4 if no plug-in was added.
    m_programs.clear();
    m_bySource.clear();
    m_flat = m_textured = {};
    m_quadLayout = nullptr;
    m_vertexShader = nullptr;
    m_vertexCode = nullptr;
    m_device = nullptr;
}

U7GpuHandle D3D11TestCatalog::Add(const std::string& pixelSource)
{
    // The same text gives the same handle. A failed compile is not filed, so it is tried anew on
    // the next call.
    if (const auto known = m_bySource.find(pixelSource); known != m_bySource.end())
        return known->second;
    U7D3D11Program program;
    program.pixelCode = Compile(pixelSource, "ps_5_0");
    if (!program.pixelCode ||
        FAILED(m_device->CreatePixelShader(program.pixelCode->GetBufferPointer(), program.pixelCode->GetBufferSize(),
                                           nullptr, &program.pixelShader)))
        return {};
    program.vertexShader = m_vertexShader;
    program.vertexCode = m_vertexCode;
    program.inputLayout = m_quadLayout;
    const U7GpuHandle handle{m_nextId++, U7GpuHandle::Kind::Program};
    m_programs.emplace(handle.id, std::move(program));
    m_bySource.emplace(pixelSource, handle);
    return handle;
}

const U7D3D11Program* D3D11TestCatalog::FindProgram(U7GpuHandle program) const
{
    const auto found = m_programs.find(program.id);
    // The pointer stays valid while programs are added, since a std::map does not move its
    // entries; Shutdown ends it.
    return found == m_programs.end() ? nullptr : &found->second;
}

U7GpuHandle D3D11TestCatalog::GetProgram(U7BuiltinProgram program) const
{
    switch (program) {
    case U7BuiltinProgram::MaterialLostOverlay: return m_flat;
    case U7BuiltinProgram::Image:
    case U7BuiltinProgram::Video: return m_textured;
    default: return {};
    }
}

U7GpuHandle D3D11TestCatalog::CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource)
{
    if (!m_device || fragmentSource.isEmpty() || !vertexSource.isEmpty())
        return {};
    return Add(fragmentSource.toStdString());
}

} // namespace test
