/*
 * Sums blocks of stereo samples on the graphics card. Initialize makes the device, the compiled
 * shader and the constant buffer as one set; MixAll needs that set and sums on the processor until
 * it exists. MixAll loads the first block into one sum buffer, then uploads each further block and
 * runs Dispatch, swapping the two sum buffers, and at last copies the result through a staging
 * buffer into the first block. A failure on the way hands the unchanged blocks to the base class.
 */
#include "playback/sound/U7SoundCompositorD3D11GPU.h"

#include "d3d11/D3DCompiler.h"

#include <QDebug>

#include <cstring>
#include <utility>

namespace {

// Must equal numthreads in the shader, as Dispatch turns frames into thread groups with it.
constexpr UINT kGroupSize = 64;
// Two 16-bit channels; also the stride of the structured buffers, which must match the shader's
// int.
constexpr UINT kFrameBytes = 4;

// One word is one sample frame: the left channel in its low half, the right one in its high half.
constexpr char kMixShader[] = R"(
StructuredBuffer<int> data1 : register(t0);
StructuredBuffer<int> data2 : register(t1);
RWStructuredBuffer<int> outData : register(u0);
cbuffer MixParams : register(b0) { uint sampleCount; uint pad0; uint pad1; uint pad2; };

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= sampleCount)
        return;
    int a = data1[i];
    int b = data2[i];
    int high = clamp((a >> 16) + (b >> 16), -32768, 32767);
    int low = clamp(((a << 16) >> 16) + ((b << 16) >> 16), -32768, 32767);
    outData[i] = (high << 16) | (low & 0xFFFF);
}
)";

// Laid out as the shader's cbuffer. The padding brings it to 16 bytes, since Direct3D takes
// constant buffers only in multiples of 16.
struct MixParams {
    std::uint32_t sampleCount;
    std::uint32_t pad[3];
};

} // namespace

U7SoundCompositorD3D11GPU::~U7SoundCompositorD3D11GPU()
{
    Release();
}

void U7SoundCompositorD3D11GPU::Initialize()
{
    U7SoundCompositor::Initialize();
    if (m_shader)
        return;
    if (!CreateDevice() || !CreateProgram()) {
        qWarning("U7SoundCompositorD3D11GPU: initialize failed");
        // The shader may exist although the constant buffer failed. Clearing everything lets a
        // non-null m_shader stand for the complete set, which MixAll and UsesGpu rely on.
        Release();
    }
}

bool U7SoundCompositorD3D11GPU::CreateDevice()
{
    if (m_device)
        return true;
    // A device of level 10 passes here but cannot create a cs_5_0 shader, so CreateProgram fails
    // on it and mixing stays on the processor.
    static constexpr D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                    D3D_FEATURE_LEVEL_10_0};
    HRESULT result = E_FAIL;
    for (int attempt = 0; attempt < 2 && FAILED(result); ++attempt)
        result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, kLevels, UINT(std::size(kLevels)),
                                   D3D11_SDK_VERSION, &m_device, nullptr, &m_context);
    if (FAILED(result))
        qWarning("U7SoundCompositorD3D11GPU: D3D11CreateDevice failed hr=0x%08lx", static_cast<unsigned long>(result));
    return SUCCEEDED(result);
}

bool U7SoundCompositorD3D11GPU::CreateProgram()
{
    ComPtr<ID3DBlob> code;
    ComPtr<ID3DBlob> errors;
    if (FAILED(D3DCompile(kMixShader, std::strlen(kMixShader), "SoundMixCS", nullptr, nullptr, "main", "cs_5_0",
                          D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors))) {
        if (errors)
            qWarning("U7SoundCompositorD3D11GPU: CS compile failed: %s",
                     static_cast<const char*>(errors->GetBufferPointer()));
        return false;
    }
    const D3D11_BUFFER_DESC constants{
        sizeof(MixParams), D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    return SUCCEEDED(
               m_device->CreateComputeShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &m_shader)) &&
           SUCCEEDED(m_device->CreateBuffer(&constants, nullptr, &m_constants));
}

bool U7SoundCompositorD3D11GPU::Ensure(Buffer& buffer, UINT frames, bool writable)
{
    // A buffer of 1000 frames also serves 800; 1200 need a new one. An output further needs a
    // write view.
    if (buffer.buffer && buffer.frames >= frames && (!writable || buffer.write))
        return true;
    // The old contents are lost, so MixAll calls Ensure for its buffers before the first Upload.
    buffer = {};
    const D3D11_BUFFER_DESC desc{frames * kFrameBytes,
                                 D3D11_USAGE_DEFAULT,
                                 D3D11_BIND_SHADER_RESOURCE | (writable ? UINT(D3D11_BIND_UNORDERED_ACCESS) : 0u),
                                 0,
                                 D3D11_RESOURCE_MISC_BUFFER_STRUCTURED,
                                 kFrameBytes};
    D3D11_SHADER_RESOURCE_VIEW_DESC read{};
    read.Format = DXGI_FORMAT_UNKNOWN;
    read.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    read.Buffer = {0, frames};
    D3D11_UNORDERED_ACCESS_VIEW_DESC write{};
    write.Format = DXGI_FORMAT_UNKNOWN;
    write.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    write.Buffer = {0, frames, 0};
    if (FAILED(m_device->CreateBuffer(&desc, nullptr, &buffer.buffer)) ||
        FAILED(m_device->CreateShaderResourceView(buffer.buffer.Get(), &read, &buffer.read)) ||
        (writable && FAILED(m_device->CreateUnorderedAccessView(buffer.buffer.Get(), &write, &buffer.write)))) {
        // A partly made buffer is dropped, leaving frames at 0, so that the next mix tries again.
        buffer = {};
        return false;
    }
    buffer.frames = frames;
    return true;
}

bool U7SoundCompositorD3D11GPU::EnsureStaging(UINT frames)
{
    if (m_staging && m_stagingFrames >= frames)
        return true;
    m_staging = nullptr;
    m_stagingFrames = 0;
    const D3D11_BUFFER_DESC desc{frames * kFrameBytes, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    if (FAILED(m_device->CreateBuffer(&desc, nullptr, &m_staging)))
        return false;
    m_stagingFrames = frames;
    return true;
}

void U7SoundCompositorD3D11GPU::Upload(const Buffer& buffer, const U7Audio& block)
{
    // For a buffer the box counts bytes along x. Without it the update would read as much as the
    // whole buffer holds: 4000 bytes from a block of 3200 when 800 frames go into a buffer kept
    // from a mix of 1000.
    const D3D11_BOX words{0, 0, 0, static_cast<UINT>(block.SampleCount()) * kFrameBytes, 1, 1};
    m_context->UpdateSubresource(buffer.buffer.Get(), 0, &words, block.Data(), 0, 0);
}

bool U7SoundCompositorD3D11GPU::Dispatch(const Buffer& first, const Buffer& second, const Buffer& sum, UINT frames)
{
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Discarding gives fresh memory, so a dispatch still waiting on the card keeps its own values.
    if (FAILED(m_context->Map(m_constants.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        return false;
    const MixParams params{frames, {}};
    std::memcpy(mapped.pData, &params, sizeof params);
    m_context->Unmap(m_constants.Get(), 0);

    ID3D11ShaderResourceView* const inputs[] = {first.read.Get(), second.read.Get()};
    m_context->CSSetShader(m_shader.Get(), nullptr, 0);
    m_context->CSSetShaderResources(0, 2, inputs);
    m_context->CSSetUnorderedAccessViews(0, 1, sum.write.GetAddressOf(), nullptr);
    m_context->CSSetConstantBuffers(0, 1, m_constants.GetAddressOf());
    // Rounded up: 1000 frames take 16 groups, or 1024 threads, and the shader's test of
    // sampleCount stops the last 24.
    m_context->Dispatch((frames + kGroupSize - 1) / kGroupSize, 1, 1);
    // An output still bound as a view could not be read as the next input.
    ID3D11ShaderResourceView* const noInputs[2] = {};
    ID3D11UnorderedAccessView* const noOutput = nullptr;
    m_context->CSSetUnorderedAccessViews(0, 1, &noOutput, nullptr);
    m_context->CSSetShaderResources(0, 2, noInputs);
    return true;
}

U7Audio U7SoundCompositorD3D11GPU::MixAll(std::vector<U7Audio> blocks)
{
    const auto frames = static_cast<UINT>(blocks.front().SampleCount());
    if (frames == 0 || !m_shader || !Ensure(m_sumA, frames, true) || !Ensure(m_block, frames, false) ||
        !Ensure(m_sumC, frames, true) || !EnsureStaging(frames))
        return U7SoundCompositor::MixAll(std::move(blocks));

    const Buffer* sum = &m_sumA;
    const Buffer* next = &m_sumC;
    Upload(*sum, blocks.front());
    for (auto block = std::next(blocks.begin()); block != blocks.end(); ++block) {
        Upload(m_block, *block);
        if (!Dispatch(*sum, m_block, *next, frames))
            return U7SoundCompositor::MixAll(std::move(blocks));
        // The newest sum becomes the next input. Two blocks end in m_sumC, three in m_sumA.
        std::swap(sum, next);
    }

    // The buffers grow and are kept, so the staging copy may be larger than this mix: copy only what it made.
    const D3D11_BOX words{0, 0, 0, frames * kFrameBytes, 1, 1};
    m_context->CopySubresourceRegion(m_staging.Get(), 0, 0, 0, 0, sum->buffer.Get(), 0, &words);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Mapping for reading waits until the card has finished the copy.
    if (FAILED(m_context->Map(m_staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)))
        return U7SoundCompositor::MixAll(std::move(blocks));
    // The first block is overwritten only now, when no fallback can follow.
    U7Audio& result = blocks.front();
    std::memcpy(result.Values().data(), mapped.pData, std::size_t(frames) * kFrameBytes);
    m_context->Unmap(m_staging.Get(), 0);
    return std::move(result);
}

void U7SoundCompositorD3D11GPU::Release()
{
    if (m_context) {
        // The context still holds the shader and constant buffer that Dispatch bound; clearing its
        // state lets go of them.
        m_context->ClearState();
        m_context->Flush();
    }
    m_staging = nullptr;
    m_stagingFrames = 0;
    m_sumA = {};
    m_block = {};
    m_sumC = {};
    m_constants = nullptr;
    m_shader = nullptr;
    m_context = nullptr;
    m_device = nullptr;
}
