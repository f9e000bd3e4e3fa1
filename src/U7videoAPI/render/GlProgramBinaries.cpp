#include "render/GlProgramBinaries.h"

#include "d3d11/ShaderStore.h"
#include "foundation/WorkQueue.h"
#include "render/GlslProgram.h"

#include <GL/glew.h>

#include <cstring>

namespace {

using d3d11_detail::ShaderStore;
using d3d11_detail::StoredShader;

/// A stored program: the driver's format of the binary, then the binary.
constexpr std::size_t kFormatSize = sizeof(std::uint32_t);

QByteArray GlString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

GlProgramBinaries::GlProgramBinaries(QByteArray driver, std::shared_ptr<ShaderStore> store)
    : m_driver(std::move(driver)), m_store(std::move(store))
{
}

GlProgramBinaries::~GlProgramBinaries()
{
    if (m_writer)
        m_writer->WaitForIdle();
}

std::unique_ptr<GlProgramBinaries> GlProgramBinaries::ForCurrentContext(std::shared_ptr<ShaderStore> store)
{
    if (!store || !glGetProgramBinary || !glProgramBinary || !glProgramParameteri)
        return nullptr;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0)
        return nullptr;
    // The driver checks its own build in each binary as well; these tell apart drivers that might not.
    QByteArray driver = "gl program\0"_qba + GlString(GL_VENDOR) + '\0' + GlString(GL_RENDERER) + '\0' +
                        GlString(GL_VERSION) + '\0' + GlString(GL_SHADING_LANGUAGE_VERSION);
    return std::unique_ptr<GlProgramBinaries>(new GlProgramBinaries(std::move(driver), std::move(store)));
}

QByteArray GlProgramBinaries::KeyOf(const QByteArray& vertexSource, const QByteArray& fragmentSource) const
{
    // Lengths first, so that no two pairs of sources make the same key.
    return m_driver + '\0' + QByteArray::number(vertexSource.size()) + '\0' + vertexSource + fragmentSource;
}

unsigned GlProgramBinaries::Build(const QByteArray& vertexSource, const QByteArray& fragmentSource)
{
    if (vertexSource.isEmpty() || fragmentSource.isEmpty())
        return 0;
    const QByteArray key = KeyOf(vertexSource, fragmentSource);
    if (const unsigned program = Load(key))
        return program;
    const unsigned program = BuildGlslProgram(vertexSource, fragmentSource, GlslBinary::Retrievable);
    if (program)
        Keep(key, program);
    return program;
}

unsigned GlProgramBinaries::Load(const QByteArray& key) const
{
    const std::optional<StoredShader> stored = m_store->Find(key);
    if (!stored || stored->code.size() <= kFormatSize)
        return 0;
    std::uint32_t format = 0;
    std::memcpy(&format, stored->code.data(), kFormatSize);
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, stored->code.data() + kFormatSize,
                    static_cast<GLsizei>(stored->code.size() - kFormatSize));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return program;
    // Refused: another build of the driver, or a file that is not what it claims. Compiled again and kept anew.
    glDeleteProgram(program);
    return 0;
}

void GlProgramBinaries::Keep(const QByteArray& key, unsigned program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    StoredShader stored;
    stored.code.resize(kFormatSize + static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, stored.code.data() + kFormatSize);
    if (written != length)
        return;
    const auto storedFormat = static_cast<std::uint32_t>(format);
    std::memcpy(stored.code.data(), &storedFormat, kFormatSize);
    // Writing a file for each built-in program would hold up the first start in a new home.
    if (!m_writer)
        m_writer = std::make_unique<WorkQueue>(1);
    m_writer->Run([store = m_store, key, stored = std::move(stored)] { store->Keep(key, stored); });
}
