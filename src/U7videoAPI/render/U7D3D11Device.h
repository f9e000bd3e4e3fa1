#pragma once

#include "PlatformWindow.h"
#include "render/IU7RenderDevice.h"
#include "render/U7D3D11Program.h"

#include "d3d11/D3D11Shader.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/// The render device on Direct3D 11: one device with its immediate context and a swap chain on the window. While it
/// is initialised it is the process's compose device (U7D3D11ComposeDevice.h), and every operation holds that
/// device's context lock, so it may be called from any thread, one at a time.
///
/// Handles are numbers from one counter that restarts at every Shutdown. Composed frames hold the picture's top row
/// first: device y = +1 is memory row 0. Named constants reach the members of that name in the current program's
/// constant buffers, each program keeping its own values as it would on OpenGL.
class U7D3D11Device final : public IU7RenderDevice {
public:
    explicit U7D3D11Device(std::unique_ptr<IU7D3D11ShaderCatalog> catalog);
    ~U7D3D11Device() override;
    Q_DISABLE_COPY_MOVE(U7D3D11Device)

    /// Creates everything on the window; false leaves the device shut down.
    bool Initialize(const platform::WindowHandle& window);
    /// Releases everything. Called from a thread other than the one that last made the device current, or while the
    /// application is closing down, it lets go of every object without releasing it.
    void Shutdown();
    bool IsInitialized() const { return m_initialized; }
    /// Created with hardware video support, which this platform never gives.
    bool HasVideoSupport() const { return m_videoSupport; }
    /// Not referenced for the caller.
    ID3D11Device* Device() const { return m_device.Get(); }
    /// Clears the window to a dark grey, draws the start-up pattern over it and presents.
    bool PresentSmokeFrame();

    /// Clockwise degrees that turn a picture stored with `degrees` of display rotation upright.
    static int MapDisplayRotationClockwise(int degrees);

    /// A texture made elsewhere, sampled through `view` (or a view of its own); `reuse` keeps an existing handle.
    U7GpuHandle RegisterTexture2D(ID3D11Texture2D* texture, ID3D11ShaderResourceView* view, int width, int height,
                                  U7GpuHandle reuse = {});
    /// A two-plane frame: bound at unit 0 its luma goes to t0, its chroma to t1, and the program gets its rotation,
    /// matrix and range as "displayRotation", "bt709" and "fullRange".
    U7GpuHandle RegisterNv12Texture2D(ID3D11Texture2D* texture, ID3D11ShaderResourceView* luma,
                                      ID3D11ShaderResourceView* chroma, int width, int height, int rotation, bool bt709,
                                      bool fullRange, U7GpuHandle reuse = {});
    bool IsNv12Texture(U7GpuHandle texture) const;
    /// The texture behind a handle, not referenced for the caller; null when unknown.
    ID3D11Texture2D* GetTexture2D(U7GpuHandle texture) const;

    U7RenderBackend GetBackend() const override { return U7RenderBackend::D3D11; }
    bool RowZeroAtBottom() const override { return false; }
    /// The catalog holds no text programs: text comes from the processor's raster.
    bool RastersTextOnCpu() const override { return true; }
    float SmallestBlurStep() const override { return 0; }
    bool MakeCurrent() override;
    void Present() override;
    void Finish() override;
    void Flush() override;
    IU7ShaderCatalog& GetShaderCatalog() override { return *m_catalog; }

    U7GpuHandle CreateTexture2D(const U7TextureDesc& desc, const void* rgba) override;
    U7GpuHandle CreateTexture3D(const U7TextureDesc& desc, const void* rgba) override;
    U7GpuHandle CreateTextureName() override;
    bool UpdateTexture2D(U7GpuHandle texture, int width, int height, const void* rgba) override;
    bool UpdatePlaneTexture(U7GpuHandle texture, const U7PlaneDesc& desc, const void* pixels) override;
    bool CopyColorTexture(U7GpuHandle source, U7GpuHandle destination) override;
    void DestroyTexture(U7GpuHandle& texture) override;

    bool CreateColorRenderTarget(const U7TextureDesc& desc, bool withDepthStencil, U7GpuHandle& target,
                                 U7GpuHandle& colorTexture) override;
    void DestroyColorRenderTarget(U7GpuHandle& target, U7GpuHandle& colorTexture) override;
    void BindRenderTarget(U7GpuHandle target) override;
    void Clear(U7ClearMask mask, const U7ClearValue& value) override;
    void ClearRects(std::span<const U7BlitRect> rects, const U7ClearValue& value) override;
    void Blit(U7GpuHandle sourceTarget, U7GpuHandle destinationTarget, const U7BlitRect& source,
              const U7BlitRect& destination) override;
    bool ReadRenderTarget(U7GpuHandle target, int x, int y, int width, int height, void* out) override;

    void SetViewport(const U7Viewport& viewport) override;
    void UseProgram(U7GpuHandle program) override;
    void BindTexture2D(int unit, U7GpuHandle texture) override;
    void BindTexture3D(int unit, U7GpuHandle texture) override;
    void SetStencilMode(U7StencilMode mode, std::uint8_t reference) override;
    void SetColorWriteEnabled(bool enabled) override;
    bool ConfineDraws(const std::optional<U7BlitRect>& rect) override;

    void SetImageDrawParams(const U7ImageDrawParams& params) override;
    void SetBlendDrawParams(const U7BlendDrawParams& params) override;
    void SetFilterDrawParams(const U7FilterDrawParams& params) override;
    void SetTransitionDrawParams(const U7TransitionDrawParams& params) override;
    void SetYuvDrawParams(const U7YuvDrawParams& params) override;
    void SetVideoAdjustDrawParams(const U7VideoAdjustDrawParams& params) override;
    void SetEffectTextureMask(bool useMask, bool invert) override;
    void SetUniformValues(std::string_view name, std::span<const float> values) override;

    void DrawFullscreenQuad(bool alphaBlend) override;
    void DrawTriangles(std::span<const U7OverlayVertex> vertices, U7BlendState blend) override;
    void DrawOverlay(U7OverlayTopology topology, std::span<const U7OverlayVertex> vertices,
                     const std::array<float, 4>& color, U7GpuHandle texture, bool roundPoint, float lineWidth) override;

    /// Textures alive on this device, those of render targets included.
    std::size_t TextureCount() const { return m_textures.size(); }

private:
    struct TextureRecord {
        ComPtr<ID3D11Texture2D> texture;
        ComPtr<ID3D11Texture3D> volume;
        ComPtr<ID3D11ShaderResourceView> shaderView;
        ComPtr<ID3D11ShaderResourceView> chromaView;
        ComPtr<ID3D11RenderTargetView> targetView;
        int width = 0;
        int height = 0;
        int depth = 1;
        DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM;
        /// Distance between two rows as the texture was last filled.
        int rowBytes = 0;
        bool is3D = false;
        /// A name that nothing has filled yet.
        bool empty = false;
        bool isNv12 = false;
        int rotation = 0;
        bool bt709 = true;
        bool fullRange = false;
    };
    struct FramebufferRecord {
        U7GpuHandle colorTexture;
        ComPtr<ID3D11Texture2D> depthTexture;
        ComPtr<ID3D11DepthStencilView> depthStencilView;
    };
    /// One constant buffer of a program's stage, with the values the program was given.
    struct ConstantBlock {
        bool pixelStage = false;
        UINT bRegister = 0;
        std::vector<std::uint8_t> bytes;
        ComPtr<ID3D11Buffer> buffer;
        bool dirty = true;
    };
    /// Where a named constant lies: a member of one of the blocks.
    struct ConstantSlot {
        std::size_t block = 0;
        UINT offset = 0;
        UINT size = 0;
        D3D_SHADER_VARIABLE_TYPE type = D3D_SVT_FLOAT;
        UINT components = 1;
        UINT vectors = 1;
        UINT elements = 0;
        /// The first of the values given to the name that this member takes.
        std::size_t firstValue = 0;
    };
    struct ProgramState {
        const U7D3D11Program* program = nullptr;
        std::vector<ConstantBlock> blocks;
        std::unordered_map<std::string, std::vector<ConstantSlot>> slots;
    };

    bool CreateDeviceAndSwapchain();
    bool CreateBackbufferViews();
    void ResizeIfNeeded();
    bool CreatePipelineObjects();
    bool CreateFullscreenQuad();
    bool CreateOverlayPipeline();
    bool EnsureOverlayResources();
    bool EnsureStreamBuffer(std::size_t bytes);
    /// Draws with the device's own flat-colour program in that blend state, within what ConfineDraws holds draws to
    /// when `confined`; the caller holds the context's lock.
    void DrawFlat(U7OverlayTopology topology, std::span<const U7OverlayVertex> vertices,
                  const std::array<float, 4>& color, U7GpuHandle texture, bool roundPoint, ID3D11BlendState* blend,
                  bool confined = true);
    /// The rasterizer state of a draw: the one with the scissor and its rectangle where draws are confined.
    void SetRasterizer(bool confined);
    /// Uploads and binds the current program's constants and sets the states of a draw; false when nothing can be
    /// drawn.
    bool PrepareDraw(U7BlendState blend);
    ProgramState* CurrentProgram();
    ProgramState MakeProgramState(const U7D3D11Program& program);
    void WriteConstant(ProgramState& state, std::string_view name, std::span<const float> values);
    void UploadNv12Constants(const TextureRecord& record);
    void UnbindTargetsAndTextures();
    /// Puts a view on a texture unit of both stages.
    void SetUnitView(UINT unit, ID3D11ShaderResourceView* view);

    U7GpuHandle AllocTextureHandle(TextureRecord record);
    TextureRecord* FindTexture(U7GpuHandle handle);
    const TextureRecord* FindTexture(U7GpuHandle handle) const;
    FramebufferRecord* FindFramebuffer(U7GpuHandle handle);
    /// A default texture with its views, `bind` deciding which views there are.
    bool MakeTexture(int width, int height, DXGI_FORMAT format, UINT bind, const void* pixels, int rowBytes,
                     TextureRecord& record);
    ID3D11RenderTargetView* TargetViewOf(U7GpuHandle target);
    ID3D11Texture2D* ColorTextureOf(U7GpuHandle target);

    std::unique_ptr<IU7D3D11ShaderCatalog> m_catalog;
    platform::WindowHandle m_window;
    ComPtr<ID3D11Device> m_device;
    ComPtr<ID3D11DeviceContext> m_context;
    ComPtr<IDXGISwapChain1> m_swapChain;
    ComPtr<ID3D11Texture2D> m_backBuffer;
    ComPtr<ID3D11RenderTargetView> m_backBufferView;
    ComPtr<ID3D11SamplerState> m_sampler;
    ComPtr<ID3D11Buffer> m_quadVertexBuffer;
    ComPtr<ID3D11Buffer> m_quadIndexBuffer;
    ComPtr<ID3D11Buffer> m_streamBuffer;
    std::size_t m_streamCapacity = 0;
    ComPtr<ID3D11Texture2D> m_readbackTexture;
    int m_readbackWidth = 0;
    int m_readbackHeight = 0;
    DXGI_FORMAT m_readbackFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    ComPtr<ID3D11Query> m_finishQuery;
    ComPtr<ID3D11DepthStencilState> m_depthStencilOff;
    ComPtr<ID3D11DepthStencilState> m_depthStencilWrite;
    ComPtr<ID3D11DepthStencilState> m_depthStencilTest;
    ComPtr<ID3D11RasterizerState> m_rasterizerState;
    /// The same with the scissor on, for draws that ConfineDraws holds to `m_confined`.
    ComPtr<ID3D11RasterizerState> m_confinedRasterizerState;
    ComPtr<ID3D11BlendState> m_blendAlpha;
    ComPtr<ID3D11BlendState> m_blendPremultiplied;
    ComPtr<ID3D11BlendState> m_blendOpaque;
    ComPtr<ID3D11BlendState> m_blendNoColor;
    ComPtr<ID3D11VertexShader> m_overlayVertexShader;
    ComPtr<ID3D11PixelShader> m_overlayPixelShader;
    ComPtr<ID3D11InputLayout> m_overlayInputLayout;
    ComPtr<ID3D11Buffer> m_overlayConstantBuffer;
    bool m_overlayReady = false;

    U7GpuHandle m_currentProgram;
    U7GpuHandle m_currentTarget;
    U7GpuHandle m_smokeTexture;
    U7ImageDrawParams m_lastImageParams;
    U7StencilMode m_stencilMode = U7StencilMode::Off;
    std::uint8_t m_stencilRef = 1;
    bool m_colorWriteEnabled = true;
    /// Where ConfineDraws holds the draws, in memory rows, which are the scissor's rows here.
    std::optional<U7BlitRect> m_confined;
    /// What each texture unit samples, so that a target about to be drawn into can be taken off them.
    std::array<ID3D11ShaderResourceView*, 16> m_unitViews{};
    std::unordered_map<std::uint64_t, TextureRecord> m_textures;
    std::unordered_map<std::uint64_t, FramebufferRecord> m_framebuffers;
    std::unordered_map<std::uint64_t, ProgramState> m_programs;
    std::uint64_t m_nextId = 1;
    int m_width = 0;
    int m_height = 0;
    bool m_initialized = false;
    bool m_videoSupport = false;
    Qt::HANDLE m_ownerThread = nullptr;
};
