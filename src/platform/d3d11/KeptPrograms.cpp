#include "KeptPrograms.h"

#include "CheckerOrder.h"
#include "ShaderStore.h"

#include <QThreadPool>

#include <GL/glew.h>

#include <cstring>
#include <vector>

namespace d3d11_detail {
namespace {

/// A stored program: the driver's format of the binary, then the binary.
constexpr std::size_t kFormatSize = sizeof(std::uint32_t);

QByteArray GlString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

KeptPrograms::KeptPrograms(QByteArray driver, std::shared_ptr<ShaderStore> store)
    : m_driver(std::move(driver)), m_store(std::move(store))
{
}

KeptPrograms::~KeptPrograms()
{
    if (m_writer)
        m_writer->waitForDone();
}

std::unique_ptr<KeptPrograms> KeptPrograms::ForCurrentContext(std::shared_ptr<ShaderStore> store)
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
    return std::unique_ptr<KeptPrograms>(new KeptPrograms(std::move(driver), std::move(store)));
}

QByteArray KeptPrograms::KeyOf(std::span<const QByteArrayView> sources) const
{
    // Every source but the last after its length, so that no two lists of sources make the same key.
    QByteArray key = m_driver;
    for (auto source = sources.begin(); source != sources.end(); ++source) {
        if (source + 1 != sources.end())
            key += '\0' + QByteArray::number(source->size()) + '\0';
        key.append(*source);
    }
    return key;
}

QByteArray KeptPrograms::StageKey(unsigned kind, QByteArrayView source) const
{
    QByteArray key = m_driver + "\0compiled stage\0"_qba + QByteArray::number(kind) + '\0';
    return key.append(source);
}

unsigned KeptPrograms::Load(const QByteArray& key) const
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
    // Refused: another build of the driver, or a file that is not what it claims. A format that the driver does not
    // know is also raised as an error, which is its answer here, not a fault of what is drawn next.
    while (glGetError() != GL_NO_ERROR) {
    }
    glDeleteProgram(program);
    return 0;
}

void KeptPrograms::Keep(const QByteArray& key, unsigned program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    std::vector<std::uint8_t> code(kFormatSize + static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, code.data() + kFormatSize);
    if (written != length)
        return;
    const auto storedFormat = static_cast<std::uint32_t>(format);
    std::memcpy(code.data(), &storedFormat, kFormatSize);
    Write(key, std::move(code));
}

bool KeptPrograms::Compiled(unsigned kind, QByteArrayView source) const
{
    return m_store->Find(StageKey(kind, source)).has_value();
}

void KeptPrograms::MarkCompiled(unsigned kind, QByteArrayView source)
{
    // The file's presence says it all; its digest still guards it, as every file of the store.
    Write(StageKey(kind, source), {});
}

void KeptPrograms::Write(QByteArray key, std::vector<std::uint8_t> code)
{
    // Writing a file for each program on the context's thread would hold up the first start in a new home.
    if (!m_writer) {
        m_writer = std::make_unique<QThreadPool>();
        m_writer->setMaxThreadCount(1);
    }
    // The pool hands the task over under a lock of Qt's, which the thread checker cannot see.
    m_writer->start(platform::HandedOver([store = m_store, key = std::move(key), code = std::move(code)]() mutable {
        store->Keep(key, StoredShader{.code = std::move(code), .messages = {}});
    }));
}

} // namespace d3d11_detail
