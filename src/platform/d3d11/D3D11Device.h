#pragma once

#include "D3D11Context.h"
#include "D3D11Objects.h"
#include "GlWorker.h"
#include "KeptPrograms.h"

#include <map>
#include <memory>

namespace d3d11_detail {

/// A Direct3D 11 device over one OpenGL context on a thread of its own (GlWorker). Its objects keep it alive with a
/// DeviceRef; when its callers let go of it, its immediate context drops what is bound, and the thread ends when the
/// last object made on it is gone.
class DeviceImpl final : public ID3D11Device, public IDXGIDevice {
public:
    /// Null when OpenGL 4.5 is not to be had.
    static DeviceImpl* Create(D3D_FEATURE_LEVEL level);
    ~DeviceImpl();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    void AddInternal() { ++m_internal; }
    void ReleaseInternal();

    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                         ID3D11Buffer** buffer) override;
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture2D** texture) override;
    HRESULT CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture3D** texture) override;
    HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** view) override;
    HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D11RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D11DepthStencilView** view) override;
    HRESULT CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                      ID3D11UnorderedAccessView** view) override;
    HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                               ID3D11VertexShader** shader) override;
    HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                              ID3D11PixelShader** shader) override;
    HRESULT CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                ID3D11ComputeShader** shader) override;
    HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length,
                              ID3D11InputLayout** layout) override;
    HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
    HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) override;
    HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) override;
    void GetImmediateContext(ID3D11DeviceContext** context) override;
    D3D_FEATURE_LEVEL GetFeatureLevel() override { return m_level; }

    HRESULT GetParent(REFIID iid, void** parent) override;
    HRESULT GetAdapter(IDXGIAdapter** adapter) override;

    /// Runs `work` on the device's thread, with its context current, after all that was posted before.
    void Gl(const std::function<void()>& work) { m_worker->Run(work); }
    /// Has `work` run there later, in order; for calls that give nothing back. It must own all it uses.
    void Post(std::function<void()> work) { m_worker->Post(std::move(work)); }

    // For the immediate context, on the device's thread.
    /// The framebuffer drawing into these targets; 0 when there is nothing to draw into.
    GLuint Framebuffer(const std::array<GLuint, 8>& colors, GLuint depth, bool stencil);
    /// The program of a pair of stages, linked at its first use; 0 when it does not link.
    GLuint Program(VertexShaderImpl* vertex, PixelShaderImpl* pixel);
    GLuint ComputeProgram(ComputeShaderImpl* shader);
    /// A texture that reads as (0, 0, 0, 0) everywhere, for units left unbound.
    GLuint BlankTexture(SamplerShape shape) const { return shape == SamplerShape::Volume ? m_blank3D : m_blank2D; }
    /// Zeros for unbound constant and storage buffers.
    GLuint ZeroBuffer() const { return m_zeroBuffer; }
    GLuint DefaultSampler() const { return m_defaultSampler; }
    GLuint EmptyVertexArray() const { return m_emptyVertexArray; }

    /// The programs kept between processes; null when the driver cannot give them back or nothing is kept.
    KeptPrograms* Kept() const { return m_kept.get(); }

    // For the objects, on the device's thread, as they go.
    void ForgetTexture(GLuint name);
    void ForgetShader(std::uint64_t serial);

private:
    explicit DeviceImpl(D3D_FEATURE_LEVEL level);
    bool Start();
    void DeleteOwnObjects();
    std::uint64_t NextSerial() { return ++m_serial; }
    /// The program kept for these stages, or theirs linked now (each stage compiled first where its compile was put
    /// off) and kept; 0 when a stage does not compile or they do not link.
    GLuint KeptOrLinked(std::initializer_list<std::pair<GLuint*, const ShaderBytecode*>> stages);

    std::atomic<ULONG> m_external{1};
    std::atomic<ULONG> m_internal{1};
    D3D_FEATURE_LEVEL m_level;
    std::unique_ptr<GlWorker> m_worker;
    ContextImpl m_context;
    std::atomic<std::uint64_t> m_serial{0};

    // Owned by the device's thread.
    struct FramebufferKey {
        std::array<GLuint, 8> colors{};
        GLuint depth = 0;
        auto operator<=>(const FramebufferKey&) const = default;
    };
    std::map<FramebufferKey, GLuint> m_framebuffers;
    std::map<std::pair<std::uint64_t, std::uint64_t>, GLuint> m_programs;
    std::map<std::uint64_t, GLuint> m_computePrograms;
    std::unique_ptr<KeptPrograms> m_kept;
    GLuint m_blank2D = 0;
    GLuint m_blank3D = 0;
    GLuint m_zeroBuffer = 0;
    GLuint m_defaultSampler = 0;
    GLuint m_emptyVertexArray = 0;
};

/// The size of the zero buffer, and the room every constant buffer gets: a block may be larger than what is bound.
constexpr GLsizeiptr kConstantRoom = 65536;

} // namespace d3d11_detail
