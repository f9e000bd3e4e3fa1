// The device's draw state: pipeline objects, programs and their constants, textures on units, and the draws.
#include "foundation/ColorMatrix.h"
#include "render/DrawParamUniforms.h"
#include "render/U7D3D11ComposeDevice.h"
#include "render/U7D3D11Device.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Five 4-byte floats per vertex: x, y, z, u, v. The fullscreen quad and the vertices DrawTriangles
// expands both have this form, so a change here has to reach both.
constexpr UINT kQuadStride = 20;
constexpr UINT kVertexStride = sizeof(U7OverlayVertex);
// Small draws share one buffer of this size instead of making a new one whenever the vertex count
// rises a little.
constexpr std::size_t kMinStreamBytes = 4096;
// Constant buffers are packed in registers of four floats. Array elements and matrix vectors each
// start on a new register, so offsets below step by this size.
constexpr UINT kRegisterBytes = 16;
// Has to stay within the length of m_unitViews, since SetUnitView indexes that array with no check
// of its own.
constexpr int kTextureUnits = 16;

// Positions pass through unchanged, so callers give vertices in device coordinates from -1 to 1,
// with y = +1 at the top.
constexpr char kOverlayVertexShader[] = R"(
struct VSInput { float2 pos : POSITION; float2 uv : TEXCOORD0; };
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
PSInput main(VSInput input)
{
    PSInput output;
    output.pos = float4(input.pos, 0.0, 1.0);
    output.uv = input.uv;
    return output;
}
)";

// A round point is cut out of the texture coordinates, with its centre at (0.5, 0.5) and its rim
// at distance 0.5. The edge fades over at least 1/64: up to 0.484375 the alpha is full, at 0.5 it
// is 0 and the pixel is discarded. Only alpha is scaled by the fade, so the result is straight
// alpha, not premultiplied.
constexpr char kOverlayPixelShader[] = R"(
Texture2D texture1 : register(t0);
SamplerState samp0 : register(s0);
cbuffer OverlayCB : register(b0) { float4 color; int useTexture; int roundPoint; int _pad0; int _pad1; };
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
float4 main(PSInput input) : SV_TARGET
{
    float pointAlpha = 1.0;
    if (roundPoint != 0) {
        float dist = length(input.uv - float2(0.5, 0.5));
        float aa = max(fwidth(dist), 1.0 / 64.0);
        pointAlpha = 1.0 - smoothstep(0.5 - aa, 0.5, dist);
        if (pointAlpha <= 0.0)
            discard;
    }
    float4 result = color;
    if (useTexture != 0)
        result *= texture1.Sample(samp0, input.uv);
    result.a *= pointAlpha;
    return result;
}
)";

// Byte for byte the layout of OverlayCB in the pixel shader: 16 bytes of colour, two integers and
// 8 bytes of padding. The padding brings it to 32, as the size of a constant buffer has to be a
// multiple of 16.
struct OverlayConstants {
    float color[4];
    std::int32_t useTexture;
    std::int32_t roundPoint;
    std::int32_t pad[2];
};

bool Has(U7ClearMask mask, U7ClearMask bit)
{
    return (static_cast<std::uint32_t>(mask) & static_cast<std::uint32_t>(bit)) != 0;
}

// Returns null on failure. The error blob is tested before use because a failed compile need not
// produce one.
ComPtr<ID3DBlob> CompileOverlay(const char* source, const char* target)
{
    ComPtr<ID3DBlob> code;
    ComPtr<ID3DBlob> errors;
    if (FAILED(D3DCompile(source, std::strlen(source), "U7D3D11Overlay", nullptr, nullptr, "main", target,
                          D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &errors))) {
        if (errors)
            qWarning("U7D3D11Device overlay compile failed (%s): %s", target,
                     static_cast<const char*>(errors->GetBufferPointer()));
        return nullptr;
    }
    return code;
}

// `source` weights the colour only. Alpha is always added as source + target * (1 - source), so
// coverage builds up in the target: 0.5 over 0.5 gives 0.75 in either blended state. With `enable`
// false the factors have no effect and only the write mask counts.
D3D11_RENDER_TARGET_BLEND_DESC TargetBlend(bool enable, D3D11_BLEND source, UINT8 writeMask)
{
    return {enable ? TRUE : FALSE, source,          D3D11_BLEND_INV_SRC_ALPHA,
            D3D11_BLEND_OP_ADD,    D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA,
            D3D11_BLEND_OP_ADD,    writeMask};
}

} // namespace

bool U7D3D11Device::CreateFullscreenQuad()
{
    // v = 1 at the top, where device y = +1 is memory row 0.
    static constexpr float kVertices[] = {1, 1, 0, 1, 1, 1, -1, 0, 1, 0, -1, -1, 0, 0, 0, -1, 1, 0, 0, 1};
    // Two triangles sharing the edge from bottom right (vertex 1) to top left (vertex 3). Their
    // winding does not matter, as the rasterizer states cull nothing.
    static constexpr std::uint16_t kIndices[] = {0, 1, 3, 1, 2, 3};
    // Immutable buffers must receive their contents at creation and cannot be written later, which
    // suits a quad that never changes.
    const D3D11_BUFFER_DESC vertexDesc{sizeof kVertices, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    const D3D11_BUFFER_DESC indexDesc{sizeof kIndices, D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA vertices{kVertices, 0, 0};
    const D3D11_SUBRESOURCE_DATA indices{kIndices, 0, 0};
    return SUCCEEDED(m_device->CreateBuffer(&vertexDesc, &vertices, &m_quadVertexBuffer)) &&
           SUCCEEDED(m_device->CreateBuffer(&indexDesc, &indices, &m_quadIndexBuffer));
}

// Makes the fixed states that draws choose between later. It stops at the first failure and
// returns false, leaving the objects made so far in their members.
bool U7D3D11Device::CreatePipelineObjects()
{
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    // Clamping keeps linear filtering at a picture's border from mixing in the opposite edge.
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sampler.MaxLOD = std::numeric_limits<float>::max();
    if (FAILED(m_device->CreateSamplerState(&sampler, &m_sampler)))
        return false;

    // The fields are the operations for stencil failure, depth failure and pass, then the
    // comparison. Depth testing is off in all three states below, so only the stencil decides.
    const D3D11_DEPTH_STENCILOP_DESC keep{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                          D3D11_COMPARISON_ALWAYS};
    // Writes the reference value wherever a draw covers a pixel, whatever the stencil held before.
    const D3D11_DEPTH_STENCILOP_DESC replace{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_REPLACE,
                                             D3D11_COMPARISON_ALWAYS};
    const D3D11_DEPTH_STENCILOP_DESC equal{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                           D3D11_COMPARISON_EQUAL};
    const D3D11_DEPTH_STENCIL_DESC off{
        FALSE, D3D11_DEPTH_WRITE_MASK_ZERO, D3D11_COMPARISON_LESS, FALSE, 0xFF, 0xFF, keep, keep};
    const D3D11_DEPTH_STENCIL_DESC write{
        FALSE, D3D11_DEPTH_WRITE_MASK_ZERO, D3D11_COMPARISON_LESS, TRUE, 0xFF, 0xFF, replace, replace};
    // The write mask of 0 and the keep operations leave the stencil intact, so a mask written once
    // can hold back several draws. Only pixels whose stencil equals the reference pass.
    const D3D11_DEPTH_STENCIL_DESC test{
        FALSE, D3D11_DEPTH_WRITE_MASK_ZERO, D3D11_COMPARISON_LESS, TRUE, 0xFF, 0x00, equal, equal};
    const D3D11_RASTERIZER_DESC rasterizer{
        D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    // Differs from the plain state in the scissor alone, so confining a draw changes nothing else
    // about how it is rasterized.
    D3D11_RASTERIZER_DESC confined = rasterizer;
    confined.ScissorEnable = TRUE;
    const auto blend = [this](const D3D11_RENDER_TARGET_BLEND_DESC& target, ComPtr<ID3D11BlendState>& state) {
        D3D11_BLEND_DESC desc{};
        desc.RenderTarget[0] = target;
        return SUCCEEDED(m_device->CreateBlendState(&desc, &state));
    };
    // The last blend state has a write mask of 0: a draw with it leaves the colour alone but can
    // still write the stencil.
    return SUCCEEDED(m_device->CreateDepthStencilState(&off, &m_depthStencilOff)) &&
           SUCCEEDED(m_device->CreateDepthStencilState(&write, &m_depthStencilWrite)) &&
           SUCCEEDED(m_device->CreateDepthStencilState(&test, &m_depthStencilTest)) &&
           SUCCEEDED(m_device->CreateRasterizerState(&rasterizer, &m_rasterizerState)) &&
           SUCCEEDED(m_device->CreateRasterizerState(&confined, &m_confinedRasterizerState)) &&
           blend(TargetBlend(true, D3D11_BLEND_SRC_ALPHA, D3D11_COLOR_WRITE_ENABLE_ALL), m_blendAlpha) &&
           blend(TargetBlend(true, D3D11_BLEND_ONE, D3D11_COLOR_WRITE_ENABLE_ALL), m_blendPremultiplied) &&
           blend(TargetBlend(false, D3D11_BLEND_ONE, D3D11_COLOR_WRITE_ENABLE_ALL), m_blendOpaque) &&
           blend(TargetBlend(false, D3D11_BLEND_ONE, 0), m_blendNoColor);
}

void U7D3D11Device::BindRenderTarget(U7GpuHandle target)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Remembered before the context is tested. Clear and BindTexture2D go by this handle, not by
    // what the context has bound.
    m_currentTarget = target;
    if (!m_context)
        return;
    // An empty handle means the window. The size is brought up to date before its view is bound,
    // as the view belongs to the swap chain's buffer. No depth-stencil view goes with it, so
    // stencil modes hold nothing back there.
    if (!target) {
        ResizeIfNeeded();
        if (m_backBufferView)
            m_context->OMSetRenderTargets(1, m_backBufferView.GetAddressOf(), nullptr);
        return;
    }
    const FramebufferRecord* framebuffer = FindFramebuffer(target);
    ID3D11RenderTargetView* view = TargetViewOf(target);
    if (!framebuffer || !view)
        return;
    // A target never stays bound for reading while it is drawn into.
    if (const TextureRecord* color = FindTexture(framebuffer->colorTexture)) {
        // The texture may sit on several units, so all are searched. Going through SetUnitView
        // keeps m_unitViews in step with the context.
        for (std::size_t unit = 0; unit < m_unitViews.size(); ++unit) {
            if (m_unitViews[unit] && m_unitViews[unit] == color->shaderView.Get())
                SetUnitView(UINT(unit), nullptr);
        }
    }
    m_context->OMSetRenderTargets(1, &view, framebuffer->depthStencilView.Get());
}

void U7D3D11Device::Clear(U7ClearMask mask, const U7ClearValue& value)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_context)
        return;
    ID3D11RenderTargetView* view = TargetViewOf(m_currentTarget);
    const FramebufferRecord* framebuffer = m_currentTarget ? FindFramebuffer(m_currentTarget) : nullptr;
    // A target handle that names no framebuffer clears nothing.
    if (m_currentTarget && !framebuffer)
        return;
    // This clears the whole view: neither the viewport nor the rectangle of ConfineDraws limits
    // it. ClearRects is the way to clear a part.
    if (Has(mask, U7ClearMask::Color) && view) {
        const float colour[4] = {value.r, value.g, value.b, value.a};
        m_context->ClearRenderTargetView(view, colour);
    }
    // Depth is cleared to 1 and the stencil to 0, so a later Test with a non-zero reference passes
    // only where a Write has drawn since. The window has no such view, and these bits do nothing
    // for it.
    const UINT depthStencil = (Has(mask, U7ClearMask::Depth) ? D3D11_CLEAR_DEPTH : 0) |
                              (Has(mask, U7ClearMask::Stencil) ? D3D11_CLEAR_STENCIL : 0);
    if (depthStencil && framebuffer && framebuffer->depthStencilView)
        m_context->ClearDepthStencilView(framebuffer->depthStencilView.Get(), depthStencil, 1.0f, 0);
}

void U7D3D11Device::SetViewport(const U7Viewport& viewport)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_context)
        return;
    // Passed on without a flip, since y counts down from memory row 0 here as it does in Direct3D.
    const D3D11_VIEWPORT area{
        float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height), 0.0f, 1.0f};
    m_context->RSSetViewports(1, &area);
}

// Builds a program's constant table from the reflection data of its two shaders: the blocks to
// upload, and for each name the places it is written to. The aliases are then laid over those
// names, and each block gets its buffer. All values start at zero.
U7D3D11Device::ProgramState U7D3D11Device::MakeProgramState(const U7D3D11Program& program)
{
    ProgramState state;
    state.program = &program;
    // The block of a stage's register, made at its first member and grown to hold every member.
    const auto blockAt = [&state](bool pixel, UINT bRegister, std::size_t bytes) {
        // Stage and register together identify a block: b0 of the vertex shader and b0 of the
        // pixel shader are two blocks with separate buffers.
        auto found = std::ranges::find_if(state.blocks, [&](const ConstantBlock& block) {
            return block.pixelStage == pixel && block.bRegister == bRegister;
        });
        if (found == state.blocks.end()) {
            state.blocks.push_back({pixel, bRegister, {}, {}, true});
            found = std::prev(state.blocks.end());
        }
        // Room to the end of the last register, as a buffer smaller than its block would read nothing there.
        const std::size_t rounded = (bytes + kRegisterBytes - 1) / kRegisterBytes * kRegisterBytes;
        // Blocks only ever grow. A size of 20 bytes is rounded to 32, and one of 32 stays 32.
        if (found->bytes.size() < rounded)
            found->bytes.resize(rounded, 0);
        // An index rather than a pointer, because adding a block may move the others in memory.
        return static_cast<std::size_t>(found - state.blocks.begin());
    };

    // Both stages add to the same table, so a name used in both collects a slot from each and one
    // write reaches them all.
    for (const auto& [code, pixel] : {std::pair{program.vertexCode.Get(), false}, {program.pixelCode.Get(), true}}) {
        ComPtr<ID3D11ShaderReflection> reflection;
        // A stage without byte code, or whose reflection fails, adds no constants; the other stage
        // is still read.
        if (!code || FAILED(D3DReflect(code->GetBufferPointer(), code->GetBufferSize(), IidOf<ID3D11ShaderReflection>(),
                                       reinterpret_cast<void**>(reflection.GetAddressOf()))))
            continue;
        D3D11_SHADER_DESC desc{};
        reflection->GetDesc(&desc);
        for (UINT index = 0; index < desc.ConstantBuffers; ++index) {
            ID3D11ShaderReflectionConstantBuffer* buffer = reflection->GetConstantBufferByIndex(index);
            D3D11_SHADER_BUFFER_DESC bufferDesc{};
            D3D11_SHADER_INPUT_BIND_DESC bind{};
            // Bound resources are textures and samplers too: the buffer's register is found by its name.
            if (FAILED(buffer->GetDesc(&bufferDesc)) ||
                FAILED(reflection->GetResourceBindingDescByName(bufferDesc.Name, &bind)))
                continue;
            const std::size_t block = blockAt(pixel, bind.BindPoint, bufferDesc.Size);
            for (UINT member = 0; member < bufferDesc.Variables; ++member) {
                ID3D11ShaderReflectionVariable* variable = buffer->GetVariableByIndex(member);
                D3D11_SHADER_VARIABLE_DESC variableDesc{};
                D3D11_SHADER_TYPE_DESC type{};
                if (FAILED(variable->GetDesc(&variableDesc)) || FAILED(variable->GetType()->GetDesc(&type)))
                    continue;
                // A matrix is laid out with one register per column, each holding as many
                // components as there are rows: a float3x4 becomes 4 vectors of 3 components.
                // Anything else is a single vector.
                const bool matrix = type.Class == D3D_SVC_MATRIX_ROWS || type.Class == D3D_SVC_MATRIX_COLUMNS;
                state.slots[variableDesc.Name].push_back({block, variableDesc.StartOffset, variableDesc.Size, type.Type,
                                                          matrix ? type.Rows : type.Columns, matrix ? type.Columns : 1,
                                                          type.Elements});
            }
        }
    }
    // Aliases point at what the byte code has, never at one another.
    std::unordered_map<std::string, std::vector<ConstantSlot>> aliased;
    for (const U7D3D11Alias& alias : program.aliases) {
        const auto member = state.slots.find(alias.member);
        // An alias is dropped when its member is not in the byte code, and a real member of the
        // same name takes precedence over it.
        if (member == state.slots.end() || state.slots.contains(alias.name))
            continue;
        // The slot is copied, so narrowing it for the alias leaves the member's own slot as it
        // was.
        for (ConstantSlot slot : member->second) {
            // For an array member the alias names a single element. Element 2 of a float4 array
            // starts 2 * 1 * 16 = 32 bytes in and is 16 bytes long, and from then on counts as no
            // array. An element past the end is skipped.
            if (slot.elements > 0) {
                if (alias.element >= slot.elements)
                    continue;
                slot.offset += alias.element * slot.vectors * kRegisterBytes;
                slot.size = slot.vectors * kRegisterBytes;
                slot.elements = 0;
            }
            // Limits the alias to the leading components: 2 of a float4 make a slot of 8 bytes, so
            // writing the alias leaves z and w alone.
            if (alias.components > 0 && slot.vectors == 1 && alias.components < slot.components) {
                slot.components = alias.components;
                slot.size = alias.components * UINT(sizeof(float));
            }
            // Lets several aliases of one name share out the values of a single call. With
            // firstValue 0 and 4, the first slot starts at the first value and the second at the
            // fifth.
            slot.firstValue = alias.firstValue;
            aliased[alias.name].push_back(slot);
        }
    }
    // Merging moves over only names not yet present; the test in the loop has already ruled out
    // clashes with real members.
    state.slots.merge(aliased);
    // The sizes are multiples of 16, as Direct3D requires. If a buffer cannot be made its pointer
    // stays null, and PrepareDraw passes over that block.
    for (ConstantBlock& block : state.blocks) {
        const D3D11_BUFFER_DESC desc{
            UINT(block.bytes.size()), D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        m_device->CreateBuffer(&desc, nullptr, &block.buffer);
    }
    return state;
}

// Gives the state of the program in use, building it on first need; null when no program is set or
// the catalog has not even the image program. The caller holds the context's lock.
U7D3D11Device::ProgramState* U7D3D11Device::CurrentProgram()
{
    if (!m_currentProgram)
        return nullptr;
    U7GpuHandle handle = m_currentProgram;
    const U7D3D11Program* program = m_catalog->FindProgram(handle);
    // A handle that names no program draws with the image program, which shows the picture as it is.
    if (!program) {
        handle = m_catalog->GetProgram(U7BuiltinProgram::Image);
        program = m_catalog->FindProgram(handle);
    }
    if (!program)
        return nullptr;
    // States are kept by handle, so a program gets its earlier values back when it is used again.
    // If the catalog now has another program object under that handle, the state is rebuilt and
    // its values start from zero.
    auto found = m_programs.find(handle.id);
    if (found == m_programs.end() || found->second.program != program)
        found = m_programs.insert_or_assign(handle.id, MakeProgramState(*program)).first;
    return &found->second;
}

void U7D3D11Device::UseProgram(U7GpuHandle program)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // The handle is kept as given even when the image program stands in for it, so each later
    // lookup asks the catalog again.
    m_currentProgram = program;
    if (!m_context)
        return;
    const ProgramState* state = CurrentProgram();
    m_context->VSSetShader(state ? state->program->vertexShader.Get() : nullptr, nullptr, 0);
    m_context->PSSetShader(state ? state->program->pixelShader.Get() : nullptr, nullptr, 0);
    if (state)
        m_context->IASetInputLayout(state->program->inputLayout.Get());
}

// Changes only the copy in memory; PrepareDraw uploads it before the next draw. A name the program
// lacks is ignored, which lets callers set a full group of parameters on any program.
void U7D3D11Device::WriteConstant(ProgramState& state, std::string_view name, std::span<const float> values)
{
    const auto found = state.slots.find(std::string(name));
    if (found == state.slots.end())
        return;
    for (const ConstantSlot& slot : found->second) {
        ConstantBlock& block = state.blocks[slot.block];
        // Clamped, so a call with fewer values than firstValue yields an empty span rather than
        // one that starts past the end.
        const std::span<const float> taken = values.subspan(std::min<std::size_t>(slot.firstValue, values.size()));
        // Zero elements means the member is no array, which is still one item to write.
        const UINT elements = std::max<UINT>(slot.elements, 1);
        std::size_t next = 0;
        for (UINT element = 0; element < elements; ++element) {
            for (UINT vector = 0; vector < slot.vectors; ++vector) {
                // Values come tightly packed and are spread over registers. For an array of float2
                // the third value goes to byte 16, not 8. When the values run out, the remaining
                // components keep what they had.
                for (UINT component = 0; component < slot.components && next < taken.size(); ++component) {
                    const std::size_t at =
                        slot.offset + (element * slot.vectors + vector) * kRegisterBytes + component * sizeof(float);
                    // Nothing is written past the member or its block, so surplus values cannot
                    // spill into a neighbouring constant.
                    if (at + sizeof(float) > block.bytes.size() || at + sizeof(float) > slot.offset + slot.size)
                        continue;
                    const float value = taken[next++];
                    if (slot.type == D3D_SVT_FLOAT) {
                        std::memcpy(block.bytes.data() + at, &value, sizeof value);
                    } else {
                        // Integer and boolean constants hold 32-bit integers, so their bits cannot
                        // be copied from a float. The fraction is cut off: 2.9 is stored as 2.
                        const auto integer = static_cast<std::int32_t>(value);
                        std::memcpy(block.bytes.data() + at, &integer, sizeof integer);
                    }
                }
            }
        }
        block.dirty = true;
    }
}

void U7D3D11Device::SetUniformValues(std::string_view name, std::span<const float> values)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // The values go to the program current at this moment, so UseProgram has to come first. With
    // no program they are dropped.
    if (ProgramState* state = CurrentProgram())
        WriteConstant(*state, name, values);
}

// Puts a texture on a unit for both stages. For a two-plane frame on unit 0 it also takes unit 1
// and writes constants to the current program, so UseProgram and SetImageDrawParams belong before
// it, and a texture meant for unit 1 after it.
void U7D3D11Device::BindTexture2D(int unit, U7GpuHandle texture)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_context || unit < 0 || unit >= kTextureUnits)
        return;
    const auto slot = UINT(unit);
    const TextureRecord* record = FindTexture(texture);
    // Direct3D does not allow a texture to be read while it is the render target. Here reading
    // wins: the target is taken off, and the caller has to bind one again before drawing.
    // BindRenderTarget settles the same conflict the other way round.
    if (record && m_currentTarget) {
        const FramebufferRecord* framebuffer = FindFramebuffer(m_currentTarget);
        if (framebuffer && framebuffer->colorTexture.id == texture.id) {
            m_context->OMSetRenderTargets(0, nullptr, nullptr);
            m_currentTarget = {};
        }
    }
    // An unknown handle or a volume empties the unit, so no earlier texture is sampled by mistake.
    SetUnitView(slot, record && !record->is3D ? record->shaderView.Get() : nullptr);
    m_context->PSSetSamplers(slot, 1, m_sampler.GetAddressOf());
    m_context->VSSetSamplers(slot, 1, m_sampler.GetAddressOf());
    if (unit == 0 && record && record->isNv12) {
        SetUnitView(1, record->chromaView.Get());
        m_context->PSSetSamplers(1, 1, m_sampler.GetAddressOf());
        UploadNv12Constants(*record);
    }
}

// The one place that changes a unit's view, so that m_unitViews matches the context. It expects a
// context and a unit below 16, which callers check. The pointer is stored without a reference and
// serves for comparison.
void U7D3D11Device::SetUnitView(UINT unit, ID3D11ShaderResourceView* view)
{
    m_unitViews[unit] = view;
    m_context->PSSetShaderResources(unit, 1, &view);
    m_context->VSSetShaderResources(unit, 1, &view);
}

void U7D3D11Device::BindTexture3D(int unit, U7GpuHandle texture)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_context || unit < 0 || unit >= kTextureUnits)
        return;
    const TextureRecord* record = FindTexture(texture);
    // A flat texture empties the unit here, the reverse of BindTexture2D: a view of the wrong
    // dimension would not fit the shader's declaration.
    SetUnitView(UINT(unit), record && record->is3D ? record->shaderView.Get() : nullptr);
    m_context->PSSetSamplers(UINT(unit), 1, m_sampler.GetAddressOf());
}

// The frame's own orientation, range and matrix come with the last image parameters the caller set.
void U7D3D11Device::UploadNv12Constants(const TextureRecord& record)
{
    const U7ImageDrawParams& image = m_lastImageParams;
    SetUniform("f", image.f);
    SetUniform("mirror", image.mirror);
    // The record keeps the rotation as it was registered, while the program is given the clockwise
    // turn that makes the picture upright.
    SetUniform("displayRotation", MapDisplayRotationClockwise(record.rotation));
    // The matrix follows the frame's own flag, as a wrong choice between the two standards would
    // shift its colours.
    const YuvCoefficients factors = CoefficientsOf(record.bt709 ? ColorMatrix::Bt709 : ColorMatrix::Bt601);
    SetYuvDrawParams({8, record.fullRange, factors.crv, factors.cbu, factors.cgu, factors.cgv});
    SetUniform("fullRange", record.fullRange);
    SetUniform("bt709", record.bt709);
    SetUniform("useMask", image.useMask);
    SetUniform("invert", image.invert);
    SetUniform("mosaicProgress", image.progress);
    SetUniform("clipAnimMode", image.clipAnimMode);
}

void U7D3D11Device::SetStencilMode(U7StencilMode mode, std::uint8_t reference)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Only recorded; PrepareDraw applies it at the next draw with a program. The reference is the
    // value stored in Write mode and the one compared with in Test mode.
    m_stencilMode = mode;
    m_stencilRef = reference;
}

void U7D3D11Device::SetColorWriteEnabled(bool enabled)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // While this is off, PrepareDraw uses the state that writes no colour whatever blend is asked
    // for. Together with Write mode that draws a mask into the stencil alone.
    m_colorWriteEnabled = enabled;
}

void U7D3D11Device::SetImageDrawParams(const U7ImageDrawParams& params)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Kept because binding a two-plane texture later writes these values again, to whichever
    // program is current by then.
    m_lastImageParams = params;
    SetDrawParamUniforms(*this, params);
}

void U7D3D11Device::SetBlendDrawParams(const U7BlendDrawParams& params)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    SetDrawParamUniforms(*this, params);
}

void U7D3D11Device::SetFilterDrawParams(const U7FilterDrawParams& params)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    SetDrawParamUniforms(*this, params);
}

void U7D3D11Device::SetTransitionDrawParams(const U7TransitionDrawParams& params)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    SetDrawParamUniforms(*this, params);
}

void U7D3D11Device::SetYuvDrawParams(const U7YuvDrawParams& params)
{
    // BindTexture2D gets here through UploadNv12Constants with the lock already held, so the mutex
    // has to let its holder lock it again.
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    SetDrawParamUniforms(*this, params);
}

void U7D3D11Device::SetVideoAdjustDrawParams(const U7VideoAdjustDrawParams& params)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    SetDrawParamUniforms(*this, params);
}

void U7D3D11Device::SetEffectTextureMask(bool useMask, bool invert)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // These names are separate from the image parameters' "useMask" and "invert", so an effect's
    // mask does not disturb the picture's.
    SetUniform("useEffectMask", useMask);
    SetUniform("effectMaskInvert", invert);
}

// Sets everything a draw with the current program depends on except vertices, textures, target and
// viewport. DrawFlat replaces much of the same state, so it is all set anew on each call instead
// of being taken as still in place.
bool U7D3D11Device::PrepareDraw(U7BlendState blend)
{
    ProgramState* state = m_context ? CurrentProgram() : nullptr;
    if (!state)
        return false;
    for (ConstantBlock& block : state->blocks) {
        if (!block.buffer)
            continue;
        // Discarding gives fresh memory with undefined contents, so the whole block is copied even
        // if one value changed. When the mapping fails the block stays dirty and is tried again at
        // the next draw.
        if (block.dirty) {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            if (SUCCEEDED(m_context->Map(block.buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
                std::memcpy(mapped.pData, block.bytes.data(), block.bytes.size());
                m_context->Unmap(block.buffer.Get(), 0);
                block.dirty = false;
            }
        }
        // Bound even when nothing changed, because DrawFlat puts its own buffer on b0 of both
        // stages.
        if (block.pixelStage)
            m_context->PSSetConstantBuffers(block.bRegister, 1, block.buffer.GetAddressOf());
        else
            m_context->VSSetConstantBuffers(block.bRegister, 1, block.buffer.GetAddressOf());
    }
    m_context->VSSetShader(state->program->vertexShader.Get(), nullptr, 0);
    m_context->PSSetShader(state->program->pixelShader.Get(), nullptr, 0);
    m_context->IASetInputLayout(state->program->inputLayout.Get());
    SetRasterizer(true);
    m_context->OMSetDepthStencilState(m_stencilMode == U7StencilMode::Write  ? m_depthStencilWrite.Get()
                                      : m_stencilMode == U7StencilMode::Test ? m_depthStencilTest.Get()
                                                                             : m_depthStencilOff.Get(),
                                      m_stencilRef);
    // Disabled colour writing outranks the requested blend; a blend that is neither straight nor
    // premultiplied alpha replaces the target's pixels.
    ID3D11BlendState* blendState = !m_colorWriteEnabled                        ? m_blendNoColor.Get()
                                   : blend == U7BlendState::StraightAlpha      ? m_blendAlpha.Get()
                                   : blend == U7BlendState::PremultipliedAlpha ? m_blendPremultiplied.Get()
                                                                               : m_blendOpaque.Get();
    const float factor[4] = {0, 0, 0, 0};
    m_context->OMSetBlendState(blendState, factor, 0xFFFFFFFF);
    return true;
}

// Software GL under the layer bins only the tiles within the scissor, so a confined pass costs the pixels it may write.
bool U7D3D11Device::ConfineDraws(const std::optional<U7BlitRect>& rect)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Lifting the confinement always succeeds. Setting one fails without a context or scissor
    // state, and then the earlier confinement stays in force.
    if (rect && (!m_context || !m_confinedRasterizerState))
        return false;
    m_confined = rect;
    return true;
}

void U7D3D11Device::SetRasterizer(bool confined)
{
    if (!confined || !m_confined) {
        m_context->RSSetState(m_rasterizerState.Get());
        return;
    }
    // Right and bottom are exclusive: x0 = 10 and x1 = 20 cover columns 10 to 19. A reversed
    // rectangle becomes an empty one, x0 = 50 and x1 = 20 giving 50 to 50, so nothing is drawn
    // rather than everything.
    const D3D11_RECT scissor{m_confined->x0, m_confined->y0, std::max(m_confined->x1, m_confined->x0),
                             std::max(m_confined->y1, m_confined->y0)};
    m_context->RSSetScissorRects(1, &scissor);
    m_context->RSSetState(m_confinedRasterizerState.Get());
}

// Fills the current viewport, not necessarily the whole target, with the current program's output.
void U7D3D11Device::DrawFullscreenQuad(bool alphaBlend)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_quadVertexBuffer || !m_quadIndexBuffer ||
        !PrepareDraw(alphaBlend ? U7BlendState::StraightAlpha : U7BlendState::Replace))
        return;
    const UINT stride = kQuadStride;
    const UINT offset = 0;
    m_context->IASetVertexBuffers(0, 1, m_quadVertexBuffer.GetAddressOf(), &stride, &offset);
    m_context->IASetIndexBuffer(m_quadIndexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
    m_context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_context->DrawIndexed(6, 0, 0);
}

// Makes sure the shared vertex buffer holds at least `bytes`. It grows but never shrinks: after
// 4096 bytes, a request for 6000 makes a new buffer of 6000 and later smaller ones reuse it.
bool U7D3D11Device::EnsureStreamBuffer(std::size_t bytes)
{
    if (m_streamBuffer && m_streamCapacity >= bytes)
        return true;
    // The old buffer and its capacity go first, so a failed creation leaves no stale size behind
    // and the next call tries again.
    m_streamBuffer = nullptr;
    m_streamCapacity = 0;
    const std::size_t capacity = std::max(bytes, kMinStreamBytes);
    const D3D11_BUFFER_DESC desc{
        UINT(capacity), D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    if (FAILED(m_device->CreateBuffer(&desc, nullptr, &m_streamBuffer)))
        return false;
    m_streamCapacity = capacity;
    return true;
}

void U7D3D11Device::DrawTriangles(std::span<const U7OverlayVertex> vertices, U7BlendState blend)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Programs read the quad's vertices, so each one becomes such a vertex at depth 0.
    std::vector<float> expanded;
    expanded.reserve(vertices.size() * 5);
    for (const U7OverlayVertex& vertex : vertices)
        expanded.insert(expanded.end(), {vertex.x, vertex.y, 0.0f, vertex.u, vertex.v});
    const std::size_t bytes = expanded.size() * sizeof(float);
    // Empty input stops here, before any buffer or state is touched.
    if (vertices.empty() || !m_context || !EnsureStreamBuffer(bytes) || !PrepareDraw(blend))
        return;
    // Discarding lets the buffer be refilled while the graphics processor may still be reading the
    // vertices of an earlier draw.
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(m_context->Map(m_streamBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        return;
    std::memcpy(mapped.pData, expanded.data(), bytes);
    m_context->Unmap(m_streamBuffer.Get(), 0);
    const UINT stride = kQuadStride;
    const UINT offset = 0;
    m_context->IASetVertexBuffers(0, 1, m_streamBuffer.GetAddressOf(), &stride, &offset);
    m_context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_context->Draw(UINT(vertices.size()), 0);
}

bool U7D3D11Device::CreateOverlayPipeline()
{
    const ComPtr<ID3DBlob> vertexCode = CompileOverlay(kOverlayVertexShader, "vs_5_0");
    const ComPtr<ID3DBlob> pixelCode = CompileOverlay(kOverlayPixelShader, "ps_5_0");
    if (!vertexCode || !pixelCode)
        return false;
    // Describes U7OverlayVertex as the overlay's vertex shader reads it: the position at byte 0
    // and the texture coordinates at byte 8. It has to change together with that struct.
    static constexpr D3D11_INPUT_ELEMENT_DESC kElements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    const D3D11_BUFFER_DESC constants{
        sizeof(OverlayConstants), D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    if (FAILED(m_device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                                            &m_overlayVertexShader)) ||
        FAILED(m_device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                                           &m_overlayPixelShader)) ||
        FAILED(m_device->CreateInputLayout(kElements, UINT(std::size(kElements)), vertexCode->GetBufferPointer(),
                                           vertexCode->GetBufferSize(), &m_overlayInputLayout)) ||
        FAILED(m_device->CreateBuffer(&constants, nullptr, &m_overlayConstantBuffer)))
        return false;
    // Set only once every object exists, so after a failure the next flat draw tries the whole
    // pipeline again.
    m_overlayReady = true;
    return true;
}

bool U7D3D11Device::EnsureOverlayResources()
{
    // The overlay shaders are compiled at the first flat draw, not at start-up, and not at all
    // before the device is initialised.
    return m_overlayReady || (m_initialized && m_device && CreateOverlayPipeline());
}

// Lines are one pixel wide here whatever `lineWidth` asks for, as Direct3D draws no wider lines.
void U7D3D11Device::DrawOverlay(U7OverlayTopology topology, std::span<const U7OverlayVertex> vertices,
                                const std::array<float, 4>& color, U7GpuHandle texture, bool roundPoint, float)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    DrawFlat(topology, vertices, color, texture, roundPoint, m_blendAlpha.Get());
}

// Direct3D 11 clears a view only whole, so each rectangle is a flat quad drawn over it unblended, the viewport
// confining it. Writing the colour unblended gives exactly what a clear gives.
void U7D3D11Device::ClearRects(std::span<const U7BlitRect> rects, const U7ClearValue& value)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_context)
        return;
    static constexpr U7OverlayVertex kQuad[] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1},
                                                {-1, 1, 0, 1},  {1, -1, 1, 0}, {1, 1, 1, 1}};
    // On input this is the room for viewports, on output the number returned. The caller's
    // viewport is saved because each rectangle below replaces it; with none set there is nothing
    // to put back.
    UINT kept = 1;
    D3D11_VIEWPORT viewport{};
    m_context->RSGetViewports(&kept, &viewport);
    for (const U7BlitRect& rect : rects) {
        // An empty or reversed rectangle clears nothing and would make a viewport without a valid
        // size.
        if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
            continue;
        // The quad spans the whole viewport, so the viewport decides what is covered: (10, 20) to
        // (30, 50) becomes an area at 10, 20 that is 20 wide and 30 high.
        const D3D11_VIEWPORT area{float(rect.x0),           float(rect.y0), float(rect.x1 - rect.x0),
                                  float(rect.y1 - rect.y0), 0.0f,           1.0f};
        m_context->RSSetViewports(1, &area);
        // Drawn unconfined, so the rectangle of ConfineDraws does not cut a clear short. The
        // opaque state writes alpha as well as colour.
        DrawFlat(U7OverlayTopology::Triangles, kQuad, {value.r, value.g, value.b, value.a}, {}, false,
                 m_blendOpaque.Get(), false);
    }
    if (kept == 1)
        m_context->RSSetViewports(1, &viewport);
}

void U7D3D11Device::DrawFlat(U7OverlayTopology topology, std::span<const U7OverlayVertex> vertices,
                             const std::array<float, 4>& color, U7GpuHandle texture, bool roundPoint,
                             ID3D11BlendState* blend, bool confined)
{
    if (vertices.empty() || !m_context || !EnsureOverlayResources() || !EnsureStreamBuffer(vertices.size_bytes()))
        return;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(m_context->Map(m_streamBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        return;
    // The overlay's input layout reads U7OverlayVertex directly, so the vertices are copied as
    // they are, without the expansion DrawTriangles needs.
    std::memcpy(mapped.pData, vertices.data(), vertices.size_bytes());
    m_context->Unmap(m_streamBuffer.Get(), 0);
    if (SUCCEEDED(m_context->Map(m_overlayConstantBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        const OverlayConstants constants{{color[0], color[1], color[2], color[3]}, texture.id != 0, roundPoint, {}};
        std::memcpy(mapped.pData, &constants, sizeof constants);
        m_context->Unmap(m_overlayConstantBuffer.Get(), 0);
    }
    const UINT stride = kVertexStride;
    const UINT offset = 0;
    m_context->IASetInputLayout(m_overlayInputLayout.Get());
    m_context->IASetVertexBuffers(0, 1, m_streamBuffer.GetAddressOf(), &stride, &offset);
    // There is no point topology: a round point arrives as triangles, and the pixel shader cuts
    // the disc out of their texture coordinates.
    m_context->IASetPrimitiveTopology(topology == U7OverlayTopology::Lines ? D3D11_PRIMITIVE_TOPOLOGY_LINELIST
                                                                           : D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_context->VSSetShader(m_overlayVertexShader.Get(), nullptr, 0);
    m_context->PSSetShader(m_overlayPixelShader.Get(), nullptr, 0);
    m_context->VSSetConstantBuffers(0, 1, m_overlayConstantBuffer.GetAddressOf());
    m_context->PSSetConstantBuffers(0, 1, m_overlayConstantBuffer.GetAddressOf());
    m_context->OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
    // The current stencil mode and the colour write setting are passed over here: overlays and
    // rectangle clears reach every pixel they cover.
    m_context->OMSetDepthStencilState(m_depthStencilOff.Get(), 0);
    SetRasterizer(confined);
    const TextureRecord* record = FindTexture(texture);
    SetUnitView(0, record && !record->is3D ? record->shaderView.Get() : nullptr);
    m_context->PSSetSamplers(0, 1, m_sampler.GetAddressOf());
    m_context->Draw(UINT(vertices.size()), 0);
    // Unit 0 is left empty, so the texture is not still bound for reading if it becomes a target
    // next. A program that samples unit 0 needs its texture bound again after a flat draw.
    SetUnitView(0, nullptr);
    // The program's own shaders come back at its next draw.
}
