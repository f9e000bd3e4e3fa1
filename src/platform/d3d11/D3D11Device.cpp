/*
 * Creates Direct3D 11 objects on top of OpenGL and caches the framebuffers and programs that
 * drawing needs. The Create methods check the caller's description first, then build the object,
 * make its OpenGL names through Gl on the worker that Start launches, and pass the object on with
 * HandOut. The framebuffer and program lookups call OpenGL directly, so they have to run on that
 * worker already, as do the Forget methods that drop entries from the caches. The device counts
 * outside references apart from internal ones and is deleted when the internal count reaches zero.
 */
#include "D3D11Device.h"

#include "ShaderStore.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace d3d11_detail {
namespace {

// Passes on the single reference a new object starts with, so no AddRef is needed. With a null
// slot that reference is released at once, which destroys the object again; the caller has then
// only learned that its arguments are accepted.
template <class Impl, class Interface>
HRESULT HandOut(Impl* object, Interface** slot)
{
    if (slot)
        *slot = object;
    else
        object->Release();
    return S_OK;
}

// Modes without a case of their own, plain clamping among them, end up as clamp to edge.
GLenum WrapOf(D3D11_TEXTURE_ADDRESS_MODE mode)
{
    switch (mode) {
    case D3D11_TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case D3D11_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3D11_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
    }
}

GLuint MakeSampler(const D3D11_SAMPLER_DESC& desc)
{
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    // The filter's bits: minification 4-5, magnification 2-3, mip 0-1; a set bit is linear.
    const bool minLinear = desc.Filter & 0x10;
    const bool magLinear = desc.Filter & 0x4;
    const bool mipLinear = desc.Filter & 0x1;
    // OpenGL folds the minification and mip filters into one value, hence the four combinations.
    // For example, 0x14 has the minification and magnification bits set but not the mip bit, and
    // gives GL_LINEAR_MIPMAP_NEAREST here and GL_LINEAR below.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, WrapOf(desc.AddressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, WrapOf(desc.AddressV));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, WrapOf(desc.AddressW));
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, desc.BorderColor);
    // OpenGL's own default LOD range is -1000 to 1000. Descriptions often use the largest float to
    // say "no limit", and the two clamps bring such values back to that range.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, std::max(desc.MinLOD, -1000.0f));
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, std::min(desc.MaxLOD, 1000.0f));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, desc.MipLODBias);
    return sampler;
}

/// A vertex element's format as OpenGL reads it.
bool DescribeElement(DXGI_FORMAT format, VertexAttribute& attribute)
{
    // The float cases set only the component count and leave the other fields at the defaults of
    // VertexAttribute, so the attribute has to arrive freshly constructed. A format that is not
    // listed returns false, which makes CreateInputLayout fail.
    switch (format) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT: attribute.components = 4; return true;
    case DXGI_FORMAT_R32G32B32_FLOAT: attribute.components = 3; return true;
    case DXGI_FORMAT_R32G32_FLOAT: attribute.components = 2; return true;
    case DXGI_FORMAT_R32_FLOAT: attribute.components = 1; return true;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
        attribute.components = 4;
        attribute.type = GL_UNSIGNED_BYTE;
        attribute.normalized = true;
        return true;
    case DXGI_FORMAT_R32_UINT:
        attribute.components = 1;
        attribute.type = GL_UNSIGNED_INT;
        attribute.integer = true;
        return true;
    case DXGI_FORMAT_R32_SINT:
        attribute.components = 1;
        attribute.type = GL_INT;
        attribute.integer = true;
        return true;
    default: return false;
    }
}

// Covers just the types DescribeElement hands out: bytes, and types of four bytes. Three floats
// give 3 * 4 = 12, four normalized bytes give 4 * 1 = 4. A new case there with a 16-bit type would
// need one here too, or appended elements would land at wrong offsets.
GLuint ElementBytes(const VertexAttribute& attribute)
{
    return static_cast<GLuint>(attribute.components) * (attribute.type == GL_UNSIGNED_BYTE ? 1 : 4);
}

// Returns 0 when the driver rejects the source, after logging the reason and deleting the shader,
// so callers have nothing to clean up. Needs the worker's current context.
GLuint CompileStage(GLenum kind, const std::string& glsl)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = glsl.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    // A longer log is cut to this size. The driver ends the text with a zero byte, where %s stops,
    // so the unused rest of the string is not printed.
    std::string log(4096, '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    qWarning("Direct3D layer: the driver refused a translated shader: %s", log.c_str());
    glDeleteShader(shader);
    return 0;
}

GLenum KindOf(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return GL_VERTEX_SHADER;
    case ShaderStage::Pixel: return GL_FRAGMENT_SHADER;
    case ShaderStage::Compute: return GL_COMPUTE_SHADER;
    }
    return GL_NONE;
}

// The view does not own the text: the string has to stay alive and unchanged for as long as the
// view is used.
QByteArrayView ViewOf(const std::string& text)
{
    return {text.data(), static_cast<qsizetype>(text.size())};
}

// The shaders are attached but not deleted, because they belong to their shader objects and one
// vertex shader may be linked with several pixel shaders. Returns 0 after logging when the link
// fails.
GLuint LinkProgram(const std::vector<GLuint>& shaders, bool retrievable)
{
    const GLuint program = glCreateProgram();
    for (const GLuint shader : shaders)
        glAttachShader(program, shader);
    // The hint takes effect at link time, so it has to come before glLinkProgram. It asks the
    // driver to keep a binary that can be fetched afterwards, which is wanted only when the
    // program is going to be stored.
    if (retrievable)
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return program;
    std::string log(4096, '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    qWarning("Direct3D layer: a pair of shaders does not link: %s", log.c_str());
    glDeleteProgram(program);
    return 0;
}

/// Uploads the initial data or the rows of an update into one plane of a texture.
void UploadPlane(GLuint name, const GlFormat& format, GLint x, GLint y, GLsizei width, GLsizei height, const void* data,
                 UINT rowPitch)
{
    // Direct3D gives the pitch in bytes, OpenGL wants the row length in pixels: a pitch of 256
    // with 4 bytes per pixel becomes 64, even if only 60 pixels of each row are uploaded. Zero
    // tells OpenGL that the rows are exactly as wide as the upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch ? static_cast<GLint>(rowPitch) / format.pixelBytes : 0);
    glTextureSubImage2D(name, 0, x, y, width, height, format.format, format.type, data);
    // Unpack settings belong to the context and not to the texture. Left in place, this row length
    // would skew the next upload that expects tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace

DeviceImpl::DeviceImpl(D3D_FEATURE_LEVEL level) : m_level(level), m_context(this) {}

// Construction and start are separate because starting the worker can fail, which a constructor
// could report only by throwing. On failure nobody else has seen the device yet, so it is deleted
// directly, without going through the reference counts.
DeviceImpl* DeviceImpl::Create(D3D_FEATURE_LEVEL level)
{
    auto* device = new DeviceImpl(level);
    if (device->Start())
        return device;
    delete device;
    return nullptr;
}

bool DeviceImpl::Start()
{
    m_worker = GlWorker::Start();
    if (!m_worker)
        return false;
    // The device's OpenGL names can be deleted only where its context is current, so the cleanup
    // is handed to the worker instead of being done in the destructor.
    m_worker->SetExitWork([this] { DeleteOwnObjects(); });
    Gl([this] {
        const std::uint8_t zeros[4] = {};
        glCreateTextures(GL_TEXTURE_2D, 1, &m_blank2D);
        glTextureStorage2D(m_blank2D, 1, GL_RGBA8, 1, 1);
        glTextureSubImage2D(m_blank2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
        glCreateTextures(GL_TEXTURE_3D, 1, &m_blank3D);
        glTextureStorage3D(m_blank3D, 1, GL_RGBA8, 1, 1, 1);
        glTextureSubImage3D(m_blank3D, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
        glCreateBuffers(1, &m_zeroBuffer);
        glNamedBufferStorage(m_zeroBuffer, kConstantRoom, nullptr, 0);
        m_defaultSampler = MakeSampler(DefaultSamplerDesc());
        // A core profile context refuses to draw without a bound vertex array, even when the
        // vertex shader reads no attributes.
        glCreateVertexArrays(1, &m_emptyVertexArray);
        // Has to run inside this job, since it works with the context that is current on the
        // calling thread. The result may be null; the code that uses m_kept tests for that and
        // then does without stored programs.
        m_kept = KeptPrograms::ForCurrentContext(ShaderStore::OfUser());
    });
    return true;
}

void DeviceImpl::DeleteOwnObjects()
{
    for (const auto& [key, name] : m_framebuffers)
        glDeleteFramebuffers(1, &name);
    // An entry can be 0, because Program and ComputeProgram also remember failures.
    // glDeleteProgram ignores 0, so no test is needed.
    for (const auto& [key, name] : m_programs)
        glDeleteProgram(name);
    for (const auto& [key, name] : m_computePrograms)
        glDeleteProgram(name);
    glDeleteTextures(1, &m_blank2D);
    glDeleteTextures(1, &m_blank3D);
    glDeleteBuffers(1, &m_zeroBuffer);
    glDeleteSamplers(1, &m_defaultSampler);
    glDeleteVertexArrays(1, &m_emptyVertexArray);
    m_kept.reset();
}

DeviceImpl::~DeviceImpl() = default;

HRESULT DeviceImpl::QueryInterface(REFIID iid, void** object)
{
    // The context is a separate COM object that happens to live inside the device. Its interfaces
    // are reached through GetImmediateContext and not by querying the device.
    if (iid == IidOf<ID3D11DeviceContext>() || iid == IidOf<ID3D11Multithread>() || iid == IidOf<ID3D10Multithread>())
        return E_NOINTERFACE;
    return QueryAmong<ID3D11Device, IDXGIDevice, IDXGIObject>(this, iid, object);
}

// All outside references together are worth one internal reference: three AddRef calls raise
// m_external to 3 but m_internal by only 1. If the outside count has dropped to zero and rises
// again, a new internal reference is taken, matching the one Release gave back.
ULONG DeviceImpl::AddRef()
{
    const ULONG count = ++m_external;
    if (count == 1)
        AddInternal();
    return count;
}

ULONG DeviceImpl::Release()
{
    const ULONG count = --m_external;
    if (count == 0) {
        // What the context holds keeps the device alive; once nobody can reach the context it lets go. Work still
        // waiting on the thread lets go of its objects there, before the device can go.
        m_context.ClearState();
        Gl([] {});
        // This may delete the device, so it comes last, and the value returned is the local copy
        // and not a member.
        ReleaseInternal();
    }
    return count;
}

void DeviceImpl::ReleaseInternal()
{
    if (--m_internal == 0)
        delete this;
}

void DeviceImpl::GetImmediateContext(ID3D11DeviceContext** context)
{
    *context = &m_context;
    // The context counts with the device, so a caller that holds only the context still keeps the
    // whole device alive.
    m_context.AddRef();
}

HRESULT DeviceImpl::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                 ID3D11Buffer** buffer)
{
    // An immutable buffer cannot be filled later, so it has to come with its data.
    if (!desc || desc->ByteWidth == 0 || (desc->Usage == D3D11_USAGE_IMMUTABLE && !initialData))
        return E_INVALIDARG;
    // The view methods divide by this stride and rely on it being non-zero.
    if ((desc->MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) && desc->StructureByteStride == 0)
        return E_INVALIDARG;
    auto* object = new BufferImpl(this, *desc);
    const void* data = initialData ? initialData->pSysMem : nullptr;
    // Staging and dynamic buffers keep a copy in system memory, zeroed if no data is given. A
    // staging buffer has only this copy and its name stays unset, which the view methods test for;
    // a dynamic buffer has the OpenGL buffer as well.
    if (desc->Usage == D3D11_USAGE_STAGING || desc->Usage == D3D11_USAGE_DYNAMIC) {
        object->memory.assign(desc->ByteWidth, 0);
        if (data)
            std::memcpy(object->memory.data(), data, desc->ByteWidth);
    }
    object->usage = desc->Usage;
    if (desc->Usage != D3D11_USAGE_STAGING) {
        // Constant buffers are made at least kConstantRoom bytes large, and the clear below zeroes
        // the added part. With a ByteWidth of 64, bytes 0 to 63 hold the data and a shader that
        // declares a larger block reads zeros after them.
        const GLsizeiptr room = (desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER)
                                    ? std::max<GLsizeiptr>(desc->ByteWidth, kConstantRoom)
                                    : desc->ByteWidth;
        // Captures locals by reference, here and in the other Create methods. That works because
        // Gl returns only after the job has run; handing work over without waiting would leave
        // these references dangling.
        Gl([&] {
            glCreateBuffers(1, &object->name);
            // Storage made this way has a fixed size, and without GL_DYNAMIC_STORAGE_BIT
            // glNamedBufferSubData would be refused.
            glNamedBufferStorage(object->name, room, nullptr, GL_DYNAMIC_STORAGE_BIT);
            if (room > desc->ByteWidth)
                glClearNamedBufferData(object->name, GL_R8, GL_RED, GL_UNSIGNED_BYTE, nullptr);
            // Must follow the clear, which covers the whole buffer and would wipe the data.
            if (data)
                glNamedBufferSubData(object->name, 0, desc->ByteWidth, data);
        });
    }
    return HandOut(object, buffer);
}

HRESULT DeviceImpl::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture2D** texture)
{
    if (!desc || desc->Width == 0 || desc->Height == 0 || desc->Width > 16384 || desc->Height > 16384)
        return E_INVALIDARG;
    // Mip chains, texture arrays and multisampling are not offered.
    if (desc->MipLevels > 1 || desc->ArraySize > 1 || desc->SampleDesc.Count > 1)
        return E_INVALIDARG;
    const auto format = FormatOf(desc->Format);
    if (!format || (desc->Usage == D3D11_USAGE_IMMUTABLE && !initialData))
        return E_INVALIDARG;
    // The stored description tells what was really made: a zero for the mip levels, the array size
    // or the sample count passes the checks above and is recorded as 1.
    D3D11_TEXTURE2D_DESC stored = *desc;
    stored.MipLevels = 1;
    stored.ArraySize = 1;
    stored.SampleDesc = {1, 0};
    auto* object = new TextureImpl(this, stored, *format);
    object->usage = desc->Usage;
    const void* data = initialData ? initialData->pSysMem : nullptr;
    // A pitch of zero is taken to mean that the rows follow each other at the texture's own row
    // pitch.
    const UINT pitch = initialData && initialData->SysMemPitch ? initialData->SysMemPitch : object->RowPitch();
    if (desc->Usage == D3D11_USAGE_STAGING || desc->Usage == D3D11_USAGE_DYNAMIC) {
        // Rows are copied one by one because the caller's pitch may differ from the pitch of this
        // copy. For a planar format the second plane's rows follow directly after the first Height
        // rows, in the source and in the copy, so one loop covers both planes.
        object->memory.assign(object->MemoryBytes(), 0);
        if (data)
            for (UINT row = 0; row < object->desc.Height + (format->planes[1] ? object->PlaneHeight(1) : 0); ++row)
                std::memcpy(object->memory.data() + std::size_t(row) * object->RowPitch(),
                            static_cast<const std::uint8_t*>(data) + std::size_t(row) * pitch, object->RowPitch());
    }
    if (desc->Usage != D3D11_USAGE_STAGING) {
        Gl([&] {
            for (int plane = 0; plane < 2; ++plane) {
                const auto& glFormat = format->planes[plane];
                // A format with a single plane has no second entry, and the second name is then
                // left alone.
                if (!glFormat)
                    continue;
                GLuint& name = object->names[plane];
                glCreateTextures(GL_TEXTURE_2D, 1, &name);
                glTextureStorage2D(name, 1, glFormat->internalFormat, object->PlaneWidth(plane),
                                   object->PlaneHeight(plane));
                // The second plane starts after Height full rows of the first: with a pitch of 256
                // and a height of 100, at byte 25600. The pitch is widened before the
                // multiplication, so the product is not limited to 32 bits.
                if (data)
                    UploadPlane(name, *glFormat, 0, 0, object->PlaneWidth(plane), object->PlaneHeight(plane),
                                static_cast<const std::uint8_t*>(data) +
                                    (plane ? std::size_t(pitch) * stored.Height : 0),
                                pitch);
            }
        });
    }
    return HandOut(object, texture);
}

HRESULT DeviceImpl::CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture3D** texture)
{
    // Volumes have no copy in system memory, so the two usages that depend on one are refused
    // along with empty sizes and mip chains.
    if (!desc || desc->Width == 0 || desc->Height == 0 || desc->Depth == 0 || desc->MipLevels > 1 ||
        desc->Usage == D3D11_USAGE_STAGING || desc->Usage == D3D11_USAGE_DYNAMIC)
        return E_INVALIDARG;
    const auto format = FormatOf(desc->Format);
    if (!format || format->planes[1] || format->planes[0]->depth)
        return E_INVALIDARG;
    D3D11_TEXTURE3D_DESC stored = *desc;
    stored.MipLevels = 1;
    auto* object = new VolumeImpl(this, stored, *format->planes[0]);
    object->usage = desc->Usage;
    Gl([&] {
        const GlFormat& glFormat = object->format;
        glCreateTextures(GL_TEXTURE_3D, 1, &object->name);
        glTextureStorage3D(object->name, 1, glFormat.internalFormat, desc->Width, desc->Height, desc->Depth);
        if (initialData && initialData->pSysMem) {
            const UINT rowPitch =
                initialData->SysMemPitch ? initialData->SysMemPitch : desc->Width * glFormat.pixelBytes;
            const UINT slicePitch =
                initialData->SysMemSlicePitch ? initialData->SysMemSlicePitch : rowPitch * desc->Height;
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch) / glFormat.pixelBytes);
            // OpenGL wants the distance between slices in rows: a slice pitch of 25600 with a row
            // pitch of 256 gives 100. Both settings are put back to 0 after the upload, since they
            // would otherwise apply to later uploads too.
            glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(slicePitch / rowPitch));
            glTextureSubImage3D(object->name, 0, 0, 0, 0, desc->Width, desc->Height, desc->Depth, glFormat.format,
                                glFormat.type, initialData->pSysMem);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        }
    });
    return HandOut(object, texture);
}

HRESULT DeviceImpl::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D11ShaderResourceView** view)
{
    if (!resource)
        return E_INVALIDARG;
    // The kind of resource is found by trying the implementation classes in turn: 2D texture,
    // volume, then buffer. An object that is none of them falls through to the buffer test and is
    // refused there.
    if (auto* texture = dynamic_cast<TextureImpl*>(resource)) {
        // The first name is 0 for a staging texture, which has no OpenGL texture that a shader
        // could read.
        if (!(texture->desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) || !texture->names[0])
            return E_INVALIDARG;
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
        viewDesc.Format = desc ? desc->Format : texture->desc.Format;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        viewDesc.Texture2D = {0, 1};
        if (desc && desc->ViewDimension != D3D11_SRV_DIMENSION_TEXTURE2D)
            return E_INVALIDARG;
        // A planar texture is read a plane at a time; the view's format says which.
        int plane = 0;
        if (texture->format.planes[1]) {
            const auto viewFormat = FormatOf(viewDesc.Format);
            if (!viewFormat || viewFormat->planes[1])
                return E_INVALIDARG;
            // Only a match with the second plane's format selects plane 1. If the planes are
            // one-channel and two-channel, a two-channel view reads the second plane, and other
            // single-plane formats read the first.
            plane = viewFormat->planes[0]->internalFormat == texture->format.planes[1]->internalFormat ? 1 : 0;
        }
        auto* object = new ShaderViewImpl(this, resource, viewDesc);
        object->texture = texture->names[plane];
        return HandOut(object, view);
    }
    if (auto* volume = dynamic_cast<VolumeImpl*>(resource)) {
        if (!(volume->desc.BindFlags & D3D11_BIND_SHADER_RESOURCE))
            return E_INVALIDARG;
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
        viewDesc.Format = volume->desc.Format;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        viewDesc.Texture3D = {0, 1};
        auto* object = new ShaderViewImpl(this, resource, viewDesc);
        object->texture = volume->name;
        object->target = GL_TEXTURE_3D;
        return HandOut(object, view);
    }
    auto* buffer = dynamic_cast<BufferImpl*>(resource);
    if (!buffer || !buffer->name || !(buffer->desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) ||
        !(buffer->desc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED))
        return E_INVALIDARG;
    const UINT stride = buffer->desc.StructureByteStride;
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_UNKNOWN;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    viewDesc.Buffer = desc ? desc->Buffer : D3D11_BUFFER_SRV{0, buffer->desc.ByteWidth / stride};
    if (std::uint64_t(viewDesc.Buffer.FirstElement + viewDesc.Buffer.NumElements) * stride > buffer->desc.ByteWidth ||
        viewDesc.Buffer.NumElements == 0)
        return E_INVALIDARG;
    auto* object = new ShaderViewImpl(this, resource, viewDesc);
    object->buffer = buffer->name;
    object->target = GL_SHADER_STORAGE_BUFFER;
    // Direct3D counts in elements, OpenGL in bytes. With a stride of 16, a view of 12 elements
    // from element 4 becomes offset 64 and size 192.
    object->offset = GLintptr(viewDesc.Buffer.FirstElement) * stride;
    object->size = GLsizeiptr(viewDesc.Buffer.NumElements) * stride;
    return HandOut(object, view);
}

HRESULT DeviceImpl::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                           ID3D11RenderTargetView** view)
{
    // The cast also yields null for a null resource, so the test below covers that case as well.
    auto* texture = dynamic_cast<TextureImpl*>(resource);
    if (!texture || !(texture->desc.BindFlags & D3D11_BIND_RENDER_TARGET) || texture->format.planes[1] ||
        texture->format.planes[0]->depth || (desc && desc->ViewDimension != D3D11_RTV_DIMENSION_TEXTURE2D))
        return E_INVALIDARG;
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
    viewDesc.Format = texture->desc.Format;
    viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    auto* object = new TargetViewImpl(this, resource, viewDesc);
    object->texture = texture->names[0];
    return HandOut(object, view);
}

HRESULT DeviceImpl::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                           ID3D11DepthStencilView** view)
{
    auto* texture = dynamic_cast<TextureImpl*>(resource);
    // Here the format has to be a depth format, while CreateRenderTargetView refuses those, so a
    // texture can get one of the two kinds of view but not both.
    if (!texture || !(texture->desc.BindFlags & D3D11_BIND_DEPTH_STENCIL) || !texture->format.planes[0]->depth ||
        (desc && desc->ViewDimension != D3D11_DSV_DIMENSION_TEXTURE2D))
        return E_INVALIDARG;
    D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc{};
    viewDesc.Format = texture->desc.Format;
    viewDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    auto* object = new DepthViewImpl(this, resource, viewDesc);
    object->texture = texture->names[0];
    object->hasStencil = texture->format.planes[0]->stencil;
    return HandOut(object, view);
}

HRESULT DeviceImpl::CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                              ID3D11UnorderedAccessView** view)
{
    auto* buffer = dynamic_cast<BufferImpl*>(resource);
    if (!buffer || !buffer->name || !(buffer->desc.BindFlags & D3D11_BIND_UNORDERED_ACCESS) ||
        !(buffer->desc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) ||
        (desc && desc->ViewDimension != D3D11_UAV_DIMENSION_BUFFER))
        return E_INVALIDARG;
    const UINT stride = buffer->desc.StructureByteStride;
    D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_UNKNOWN;
    viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    // Without a description the view covers the whole buffer: 256 bytes with a stride of 16 give
    // elements 0 to 15.
    viewDesc.Buffer = desc ? desc->Buffer : D3D11_BUFFER_UAV{0, buffer->desc.ByteWidth / stride, 0};
    if (std::uint64_t(viewDesc.Buffer.FirstElement + viewDesc.Buffer.NumElements) * stride > buffer->desc.ByteWidth ||
        viewDesc.Buffer.NumElements == 0)
        return E_INVALIDARG;
    auto* object = new AccessViewImpl(this, resource, viewDesc);
    object->buffer = buffer->name;
    object->target = GL_SHADER_STORAGE_BUFFER;
    object->offset = GLintptr(viewDesc.Buffer.FirstElement) * stride;
    object->size = GLsizeiptr(viewDesc.Buffer.NumElements) * stride;
    return HandOut(object, view);
}

namespace {

// Shared by the three Create methods for shaders. The stage test catches, for instance, pixel
// shader bytecode passed to CreateVertexShader, and class linkage is not supported, so it has to
// be null. The serial is the shader's key in the program caches.
template <class Impl, class Interface>
HRESULT MakeShader(DeviceImpl* device, std::uint64_t serial, const void* bytecode, SIZE_T length,
                   ID3D11ClassLinkage* linkage, ShaderStage stage, GLenum kind, Interface** slot)
{
    auto code = ShaderBytecode::Parse(bytecode, length);
    if (!code || code->stage != stage || linkage)
        return E_INVALIDARG;
    auto* object = new Impl(device, std::move(*code), serial);
    bool compiled = false;
    device->Gl([&] {
        KeptPrograms* kept = device->Kept();
        // Points into object->code, as the parsed code has been moved there. The view stays valid
        // while the object lives, which covers this job.
        const QByteArrayView glsl = ViewOf(object->code.glsl);
        // A stage that compiled here before is compiled only if no kept program holds it, when it is first linked.
        compiled = kept && kept->Compiled(kind, glsl);
        if (compiled)
            return;
        object->shader = CompileStage(kind, object->code.glsl);
        compiled = object->shader != 0;
        if (compiled && kept)
            kept->MarkCompiled(kind, glsl);
    });
    if (!compiled) {
        // Gives back the only reference. The output slot has not been written, so the caller does
        // not see the failed object.
        object->Release();
        return E_INVALIDARG;
    }
    return HandOut(object, slot);
}

} // namespace

HRESULT DeviceImpl::CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                       ID3D11VertexShader** shader)
{
    return MakeShader<VertexShaderImpl>(this, NextSerial(), bytecode, length, linkage, ShaderStage::Vertex,
                                        GL_VERTEX_SHADER, shader);
}

HRESULT DeviceImpl::CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                      ID3D11PixelShader** shader)
{
    return MakeShader<PixelShaderImpl>(this, NextSerial(), bytecode, length, linkage, ShaderStage::Pixel,
                                       GL_FRAGMENT_SHADER, shader);
}

HRESULT DeviceImpl::CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                        ID3D11ComputeShader** shader)
{
    return MakeShader<ComputeShaderImpl>(this, NextSerial(), bytecode, length, linkage, ShaderStage::Compute,
                                         GL_COMPUTE_SHADER, shader);
}

HRESULT DeviceImpl::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                      SIZE_T length, ID3D11InputLayout** layout)
{
    const auto code = ShaderBytecode::Parse(bytecode, length);
    if (!code || code->stage != ShaderStage::Vertex || (count && !elements))
        return E_INVALIDARG;
    std::vector<VertexAttribute> attributes;
    // Running end of each input slot, for elements that ask to be appended. Three floats, four
    // normalized bytes and two floats appended to one slot get offsets 0, 12 and 16 and leave 24
    // for the next. An explicit offset restarts the count from there.
    std::array<GLuint, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> nextOffset{};
    for (UINT i = 0; i < count; ++i) {
        const D3D11_INPUT_ELEMENT_DESC& element = elements[i];
        VertexAttribute attribute;
        if (!element.SemanticName || element.InputSlot >= nextOffset.size() ||
            !DescribeElement(element.Format, attribute))
            return E_INVALIDARG;
        attribute.slot = element.InputSlot;
        attribute.offset = element.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? nextOffset[element.InputSlot]
                                                                                     : element.AlignedByteOffset;
        attribute.perInstance = element.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA;
        // Done before the shader's inputs are searched, so that an element the shader does not
        // read still takes up its bytes and those appended after it keep their places.
        nextOffset[element.InputSlot] = attribute.offset + ElementBytes(attribute);
        const auto input = std::find_if(code->inputs.begin(), code->inputs.end(), [&](const VertexInput& candidate) {
            return candidate.semanticIndex == element.SemanticIndex &&
                   QString::fromStdString(candidate.semantic).compare(element.SemanticName, Qt::CaseInsensitive) == 0;
        });
        // An element the shader does not read is allowed, and left out.
        if (input == code->inputs.end())
            continue;
        attribute.location = input->location;
        attributes.push_back(attribute);
    }
    // Every input of the shader needs an element.
    for (const VertexInput& input : code->inputs)
        if (std::none_of(attributes.begin(), attributes.end(),
                         [&](const VertexAttribute& attribute) { return attribute.location == input.location; }))
            return E_INVALIDARG;

    // Created only after all checks have passed, so the early returns above have no object to
    // release.
    auto* object = new InputLayoutImpl(this, std::move(attributes));
    Gl([&] {
        glCreateVertexArrays(1, &object->vertexArray);
        for (const VertexAttribute& attribute : object->attributes) {
            glEnableVertexArrayAttrib(object->vertexArray, attribute.location);
            if (attribute.integer)
                glVertexArrayAttribIFormat(object->vertexArray, attribute.location, attribute.components,
                                           attribute.type, attribute.offset);
            else
                glVertexArrayAttribFormat(object->vertexArray, attribute.location, attribute.components, attribute.type,
                                          attribute.normalized, attribute.offset);
            // The binding index is the Direct3D input slot itself, so vertex buffers can be bound
            // by slot number without touching the formats recorded here.
            glVertexArrayAttribBinding(object->vertexArray, attribute.location, attribute.slot);
            // A divisor of 0 steps once per vertex, 1 once per instance. It is set for the slot
            // and not for the attribute, so all attributes of a slot share it and the last one
            // written decides.
            glVertexArrayBindingDivisor(object->vertexArray, attribute.slot, attribute.perInstance ? 1 : 0);
        }
    });
    return HandOut(object, layout);
}

HRESULT DeviceImpl::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state)
{
    if (!desc)
        return E_INVALIDARG;
    auto* object = new SamplerImpl(this, *desc);
    Gl([&] { object->sampler = MakeSampler(*desc); });
    return HandOut(object, state);
}

// OpenGL has no object for this kind of state, so only the description is kept and no job for the
// worker is needed. The depth-stencil and rasterizer states below work the same way.
HRESULT DeviceImpl::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
    return desc ? HandOut(new BlendImpl(this, *desc), state) : E_INVALIDARG;
}

HRESULT DeviceImpl::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
    return desc ? HandOut(new DepthStencilImpl(this, *desc), state) : E_INVALIDARG;
}

HRESULT DeviceImpl::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state)
{
    return desc ? HandOut(new RasterizerImpl(this, *desc), state) : E_INVALIDARG;
}

HRESULT DeviceImpl::CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query)
{
    // Event queries are the only kind offered; other kinds are refused here.
    if (!desc || desc->Query != D3D11_QUERY_EVENT)
        return E_INVALIDARG;
    return HandOut(new QueryImpl(this, *desc), query);
}

GLuint DeviceImpl::Framebuffer(const std::array<GLuint, 8>& colors, GLuint depth, bool stencil)
{
    // The stencil flag is not part of the key, because it follows from the format of the depth
    // texture, which is.
    const FramebufferKey key{colors, depth};
    if (const auto found = m_framebuffers.find(key); found != m_framebuffers.end())
        return found->second;
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    std::array<GLenum, 8> drawBuffers{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Empty slots keep their position. With textures 5, 0 and 7 in the first three slots,
        // outputs 0 and 2 go to textures 5 and 7 and output 1 goes nowhere; closing the gap would
        // send output 2 to the wrong place.
        drawBuffers[i] = colors[i] ? GL_COLOR_ATTACHMENT0 + GLenum(i) : GL_NONE;
        if (colors[i])
            glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0 + GLenum(i), colors[i], 0);
    }
    glNamedFramebufferDrawBuffers(framebuffer, GLsizei(drawBuffers.size()), drawBuffers.data());
    if (depth)
        glNamedFramebufferTexture(framebuffer, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth, 0);
    // An incomplete framebuffer is deleted and not cached, so the same combination is tried again
    // on the next call. The caller has to handle the 0.
    if (glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    m_framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// OpenGL may hand a deleted name out again, and a cached framebuffer with the old texture would
// then be found for the new one. The name must not be 0, which marks an empty slot in the keys and
// would match any framebuffer that has one.
void DeviceImpl::ForgetTexture(GLuint name)
{
    for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
        const auto& colors = it->first.colors;
        if (it->first.depth == name || std::find(colors.begin(), colors.end(), name) != colors.end()) {
            glDeleteFramebuffers(1, &it->second);
            // Erasing returns the next entry, which is why the loop header has no increment. The
            // framebuffer is deleted first, since the iterator is invalid afterwards.
            it = m_framebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

// Gets a program from the stored ones if it can, and otherwise compiles what is missing and links.
// The stages carry pointers to the shader names so that a late compile is written back to the
// shader object and used again for its next program. Returns 0 if a compile or the link fails.
GLuint DeviceImpl::KeptOrLinked(std::initializer_list<std::pair<GLuint*, const ShaderBytecode*>> stages)
{
    std::vector<QByteArrayView> sources;
    for (const auto& [shader, code] : stages)
        sources.push_back(ViewOf(code->glsl));
    QByteArray key;
    if (m_kept) {
        key = m_kept->KeyOf(sources);
        // A 0 from Load counts as not found and leads on to compiling.
        if (const GLuint program = m_kept->Load(key))
            return program;
    }
    std::vector<GLuint> shaders;
    for (const auto& [shader, code] : stages) {
        if (!*shader)
            *shader = CompileStage(KindOf(code->stage), code->glsl);
        if (!*shader)
            return 0;
        shaders.push_back(*shader);
    }
    const GLuint program = LinkProgram(shaders, m_kept != nullptr);
    // Failed links are not stored. The key was computed above from the same sources, so it is set
    // whenever m_kept is.
    if (program && m_kept)
        m_kept->Keep(key, program);
    return program;
}

GLuint DeviceImpl::Program(VertexShaderImpl* vertex, PixelShaderImpl* pixel)
{
    // A pixel serial of 0 stands for drawing with a vertex shader alone.
    const std::pair key(vertex->serial, pixel ? pixel->serial : 0);
    if (const auto found = m_programs.find(key); found != m_programs.end())
        return found->second;
    const GLuint program = pixel ? KeptOrLinked({{&vertex->shader, &vertex->code}, {&pixel->shader, &pixel->code}})
                                 : KeptOrLinked({{&vertex->shader, &vertex->code}});
    // A failure is stored as 0 too, so a pair that does not link is tried and logged once and not
    // again at every draw. ForgetShader removes the entry.
    m_programs.emplace(key, program);
    return program;
}

GLuint DeviceImpl::ComputeProgram(ComputeShaderImpl* shader)
{
    if (const auto found = m_computePrograms.find(shader->serial); found != m_computePrograms.end())
        return found->second;
    const GLuint program = KeptOrLinked({{&shader->shader, &shader->code}});
    m_computePrograms.emplace(shader->serial, program);
    return program;
}

// Removes each program the shader took part in, since one shader can appear in many pairs. The
// serial must not be 0, which would match the programs without a pixel shader. Both halves of the
// key can be compared with the same number because all stages draw their serials from NextSerial.
void DeviceImpl::ForgetShader(std::uint64_t serial)
{
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (it->first.first == serial || it->first.second == serial) {
            glDeleteProgram(it->second);
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto found = m_computePrograms.find(serial); found != m_computePrograms.end()) {
        glDeleteProgram(found->second);
        m_computePrograms.erase(found);
    }
}

} // namespace d3d11_detail
