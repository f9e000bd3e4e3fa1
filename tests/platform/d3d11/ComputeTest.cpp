/*
 * Runs one compute shader over two structured buffers of 100 ints and checks every element of its
 * output on the CPU. The data goes from vectors through UpdateSubresource into the inputs, through
 * Dispatch into the output buffer, and back through CopyResource and Map. The output starts out
 * filled with -7, so elements the shader leaves alone can be told from those it writes.
 */
#include "LayerFixture.h"

#include <cstring>
#include <numeric>

using namespace layer_test;

namespace {

// The shape of the renderer's sound mixer: two inputs summed into a third buffer.
constexpr char kMixShader[] = R"(
StructuredBuffer<int> data1 : register(t0);
StructuredBuffer<int> data2 : register(t1);
RWStructuredBuffer<int> outData : register(u0);
cbuffer MixParams : register(b0) { uint sampleCount; uint pad0; uint pad1; uint pad2; };
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= sampleCount)
        return;
    outData[id.x] = data1[id.x] + data2[id.x] * 2;
}
)";

TEST(Compute, AShaderWritesAStructuredBufferThatACopyAndMapThenRead)
{
    Device gpu;
    ASSERT_TRUE(gpu);
    constexpr UINT kCount = 100;
    constexpr UINT kBytes = kCount * 4;
    const UINT kStructured = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    std::vector<int> first(kCount);
    std::vector<int> second(kCount);
    std::iota(first.begin(), first.end(), 0);
    // The second ramp starts at 1000 and is weighted by 2, so swapped inputs show up: element 5
    // must be 5 + 2 * 1005 = 2015, while swapped inputs would give 1015.
    std::iota(second.begin(), second.end(), 1000);

    const auto a = gpu.Buffer(kBytes, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, D3D11_USAGE_DEFAULT,
                              nullptr, kStructured, 4);
    const auto b = gpu.Buffer(kBytes, D3D11_BIND_SHADER_RESOURCE, D3D11_USAGE_DEFAULT, nullptr, kStructured, 4);
    const std::vector<int> marks(kCount, -7);
    const auto c = gpu.Buffer(kBytes, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, D3D11_USAGE_DEFAULT,
                              marks.data(), kStructured, 4);
    // Byte ranges, as the mixer fills its inputs.
    const D3D11_BOX whole{0, 0, 0, kBytes, 1, 1};
    gpu.context->UpdateSubresource(a.Get(), 0, &whole, first.data(), 0, 0);
    gpu.context->UpdateSubresource(b.Get(), 0, &whole, second.data(), 0, 0);

    const auto code = Compile(kMixShader, "cs_5_0");
    ASSERT_TRUE(code);
    ComPtr<ID3D11ComputeShader> shader;
    ASSERT_EQ(gpu.device->CreateComputeShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader), S_OK);
    const auto aView = gpu.ShaderView(a.Get());
    const auto bView = gpu.ShaderView(b.Get());
    ComPtr<ID3D11UnorderedAccessView> cAccess;
    ASSERT_EQ(gpu.device->CreateUnorderedAccessView(c.Get(), nullptr, &cAccess), S_OK);
    // Fewer samples than elements: the last ones keep their marks.
    const UINT params[4] = {kCount - 4, 0, 0, 0};
    // Constant buffers are sized in steps of 16 bytes, hence the three pads behind the one count.
    const auto paramBuffer = gpu.Constants(params, sizeof params);

    gpu.context->CSSetShader(shader.Get(), nullptr, 0);
    ID3D11ShaderResourceView* const inputs[] = {aView.Get(), bView.Get()};
    gpu.context->CSSetShaderResources(0, 2, inputs);
    gpu.context->CSSetUnorderedAccessViews(0, 1, cAccess.GetAddressOf(), nullptr);
    gpu.context->CSSetConstantBuffers(0, 1, paramBuffer.GetAddressOf());
    // Groups of 64 are rounded up: (100 + 63) / 64 = 2 groups, or 128 invocations. Ids 96 to 127
    // return at the shader's test before they write.
    gpu.context->Dispatch((kCount + 63) / 64, 1, 1);

    // The CPU cannot read a default-usage buffer directly, so the result goes through a staging
    // copy.
    const auto staging = gpu.Buffer(kBytes, 0, D3D11_USAGE_STAGING);
    gpu.context->CopyResource(staging.Get(), c.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(gpu.context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    std::vector<int> result(kCount);
    std::memcpy(result.data(), mapped.pData, kBytes);
    gpu.context->Unmap(staging.Get(), 0);
    // Elements 0 to 95 must hold the sum, 96 to 99 the mark.
    for (UINT i = 0; i < kCount; ++i)
        EXPECT_EQ(result[i], i < kCount - 4 ? first[i] + 2 * second[i] : -7) << i;
}

} // namespace
