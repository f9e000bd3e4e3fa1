/*
 * Compiles a vertex and a fragment shader, links them into a program and logs what the driver says
 * of a failure. The shader objects live no longer than the call of BuildGlslProgram, while a
 * linked program passes to the caller, who has to delete it.
 */
#include "render/GlslProgram.h"

#include <GL/glew.h>

#include <QLoggingCategory>

#include <array>

namespace {

Q_LOGGING_CATEGORY(shaderLog, "veldra.shaders", QtWarningMsg)

/// Deleted with this object, though a program that it is attached to keeps it alive.
class Shader {
public:
    Shader(GLenum stage, const QByteArray& source) : m_name(glCreateShader(stage))
    {
        qCDebug(shaderLog, "compile shader: %s", source.constData());
        const char* text = source.constData();
        const auto length = static_cast<GLint>(source.size());
        glShaderSource(m_name, 1, &text, &length);
        glCompileShader(m_name);
    }
    ~Shader() { glDeleteShader(m_name); }
    Q_DISABLE_COPY_MOVE(Shader)

    GLuint Name() const { return m_name; }

private:
    GLuint m_name;
};

} // namespace

unsigned BuildGlslProgram(const QByteArray& vertexSource, const QByteArray& fragmentSource, GlslBinary binary)
{
    if (vertexSource.isEmpty() || fragmentSource.isEmpty())
        return 0;
    const Shader vertex(GL_VERTEX_SHADER, vertexSource);
    const Shader fragment(GL_FRAGMENT_SHADER, fragmentSource);
    // A vertex shader that fails ends the test, so the fragment shader's log is not written in
    // that case.
    if (!checkCompileErrors(vertex.Name(), "SHADER") || !checkCompileErrors(fragment.Name(), "SHADER"))
        return 0;

    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex.Name());
    glAttachShader(program, fragment.Name());
    // The hint takes effect at the next link, so it has to be set before glLinkProgram.
    if (binary == GlslBinary::Retrievable)
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    if (checkCompileErrors(program, "PROGRAM"))
        return program;
    // A program that did not link is deleted here, so a result of 0 leaves the caller nothing to
    // free.
    glDeleteProgram(program);
    return 0;
}

bool checkCompileErrors(unsigned name, const std::string& type)
{
    const bool isProgram = type == "PROGRAM";
    GLint succeeded = GL_FALSE;
    (isProgram ? glGetProgramiv : glGetShaderiv)(name, isProgram ? GL_LINK_STATUS : GL_COMPILE_STATUS, &succeeded);
    if (succeeded)
        return true;

    // A longer log is cut to 1023 characters and the terminator.
    std::array<char, 1024> log{};
    (isProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(name, log.size(), nullptr, log.data());
    qCWarning(shaderLog, "ERROR::SHADER_COMPILATION_ERROR of type: %s, %s-----------", type.c_str(), log.data());
    return false;
}
