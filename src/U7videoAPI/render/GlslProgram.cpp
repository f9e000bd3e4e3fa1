#include "render/GlslProgram.h"

#include <GL/glew.h>

#include <QFile>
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

QByteArray LoadShaderSource(const QString& resourcePath, const QByteArray& defines)
{
    qCDebug(shaderLog, "load shader: %s", qUtf8Printable(resourcePath));
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(shaderLog, "CompileShader: invalid resource %s", qUtf8Printable(resourcePath));
        return {};
    }

    QByteArray source;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith("#include \""))
            source += LoadShaderSource(":/shader/Common/" + line.split('"')[1]);
        else
            source += line;
        if (line.startsWith("#version"))
            source += defines;
    }
    if (source.isEmpty())
        qCWarning(shaderLog, "CompileShader: empty shader %s", qUtf8Printable(resourcePath));
    return source;
}

unsigned BuildGlslProgram(const QByteArray& vertexSource, const QByteArray& fragmentSource)
{
    if (vertexSource.isEmpty() || fragmentSource.isEmpty())
        return 0;
    const Shader vertex(GL_VERTEX_SHADER, vertexSource);
    const Shader fragment(GL_FRAGMENT_SHADER, fragmentSource);
    if (!checkCompileErrors(vertex.Name(), "SHADER") || !checkCompileErrors(fragment.Name(), "SHADER"))
        return 0;

    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex.Name());
    glAttachShader(program, fragment.Name());
    glLinkProgram(program);
    if (checkCompileErrors(program, "PROGRAM"))
        return program;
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

    std::array<char, 1024> log{};
    (isProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(name, log.size(), nullptr, log.data());
    qCWarning(shaderLog, "ERROR::SHADER_COMPILATION_ERROR of type: %s, %s-----------", type.c_str(), log.data());
    return false;
}
