#pragma once

#include "playback/sound/U7SoundCompositor.h"

#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"

/// Mixes with a compute shader on a Direct3D 11 device of its own, which no renderer shares, so it takes no lock of
/// theirs. Where that device or its program cannot be made it mixes on the processor, which gives the same samples.
class U7SoundCompositorD3D11GPU final : public U7SoundCompositorCPU {
public:
    ~U7SoundCompositorD3D11GPU() override;
    void Initialize() override;
    bool UsesGpu() const { return static_cast<bool>(m_shader); }

protected:
    /// The running sum stays on the device, in two buffers that take turns as input and output, and only the last
    /// one is read back.
    U7Audio MixAll(std::vector<U7Audio> blocks) override;

private:
    /// The two inputs and the output, each of one word a sample frame.
    struct Buffer {
        ComPtr<ID3D11Buffer> buffer;
        ComPtr<ID3D11ShaderResourceView> read;
        ComPtr<ID3D11UnorderedAccessView> write;
        UINT frames = 0;
    };

    bool CreateDevice();
    bool CreateProgram();
    bool Ensure(Buffer& buffer, UINT frames, bool writable);
    bool EnsureStaging(UINT frames);
    void Upload(const Buffer& buffer, const U7Audio& block);
    /// `sum` = `first` + `second`, over the first `frames` of each.
    bool Dispatch(const Buffer& first, const Buffer& second, const Buffer& sum, UINT frames);
    void Release();

    ComPtr<ID3D11Device> m_device;
    ComPtr<ID3D11DeviceContext> m_context;
    ComPtr<ID3D11ComputeShader> m_shader;
    ComPtr<ID3D11Buffer> m_constants;
    /// The two sums in turn, and the block added to one to give the other.
    Buffer m_sumA;
    Buffer m_block;
    Buffer m_sumC;
    ComPtr<ID3D11Buffer> m_staging;
    UINT m_stagingFrames = 0;
};
