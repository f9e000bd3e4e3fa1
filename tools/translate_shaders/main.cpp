// Makes the engine's built-in Direct3D 11 programs while the engine is built. First their HLSL, translated from the
// GLSL of the OpenGL programs (U7D3D11BuiltinSources.h), which it writes as the engine's U7D3D11BuiltinHlsl. Then it
// translates those programs with the compiler of the platform library the engine links, and writes them as a C++
// table under the keys D3DCompile keeps them by: the engine adds the table before its catalog compiles, so that a
// device's first start translates nothing.
//
// Usage: translate_shaders HLSL.cpp TRANSLATIONS.cpp. Each file is written only when its text changes.
#include "d3d11/ShaderTranslation.h"
#include "render/U7D3D11BuiltinPrograms.h"
#include "render/U7D3D11BuiltinSources.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

/// The translated HLSL, which this program hands its compilations as the engine's U7D3D11BuiltinHlsl.
struct Translated {
    std::map<U7BuiltinProgram, QByteArray> pixel;
    QByteArray vertex;
};
Translated& Translations()
{
    static Translated translated;
    return translated;
}

/// `text` as C++ string literals, a line to each.
QByteArray LiteralOf(const QByteArray& text)
{
    QByteArray out;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray escaped = lines[i];
        escaped.replace('\\', "\\\\").replace('"', "\\\"");
        out += "\n    \"" + escaped + (i + 1 < lines.size() ? "\\n\"" : "\"");
    }
    return out;
}

/// Translates every built-in program's GLSL; false, saying why, where one does not translate.
bool TranslateGlsl()
{
    QString missing;
    if (!U7D3D11DifferencesFound(&missing)) {
        std::fprintf(stderr, "translate_shaders: a difference of Direct3D 11 is no longer in the GLSL:\n%s\n",
                     qPrintable(missing));
        return false;
    }
    std::vector<U7BuiltinProgram> programs = {U7BuiltinProgram::Image, U7BuiltinProgram::Video};
    for (const U7D3D11BuiltinRow& row : U7D3D11BuiltinRows())
        programs.push_back(row.program);
    QString error;
    const QString vertex = U7D3D11TranslateVertexStage(&error);
    if (vertex.isEmpty()) {
        std::fprintf(stderr, "translate_shaders: the vertex stage did not translate: %s\n", qPrintable(error));
        return false;
    }
    Translations().vertex = vertex.toUtf8();
    for (const U7BuiltinProgram program : programs) {
        const QString hlsl = U7D3D11TranslateBuiltinProgram(program, &error);
        if (hlsl.isEmpty()) {
            std::fprintf(stderr, "translate_shaders: a program did not translate: %s\n", qPrintable(error));
            return false;
        }
        Translations().pixel[program] = hlsl.toUtf8();
    }
    return true;
}

QByteArray HlslTable()
{
    const Translated& translated = Translations();
    QByteArray arrays = "constexpr char kVertex[] =" + LiteralOf(translated.vertex) + ";\n";
    QByteArray entries;
    for (const auto& [program, hlsl] : translated.pixel) {
        const QByteArray name = "kPixel" + QByteArray::number(static_cast<int>(program));
        arrays += "constexpr char " + name + "[] =" + LiteralOf(hlsl) + ";\n";
        entries += "    {static_cast<U7BuiltinProgram>(" + QByteArray::number(static_cast<int>(program)) + "), " +
                   name + "},\n";
    }
    return "// Made by tools/translate_shaders from the GLSL of the built-in programs while the engine was built; not "
           "to\n"
           "// be edited.\n"
           "#include \"render/U7D3D11BuiltinPrograms.h\"\n\n"
           "#include <utility>\n\n"
           "namespace {\n\n" +
           arrays + "\nconstexpr std::pair<U7BuiltinProgram, const char*> kPrograms[] = {\n" + entries +
           "};\n\n} // namespace\n\n"
           "const char* U7D3D11BuiltinHlsl(U7BuiltinProgram program)\n{\n"
           "    for (const auto& [which, hlsl] : kPrograms) {\n"
           "        if (which == program)\n"
           "            return hlsl;\n"
           "    }\n"
           "    return nullptr;\n}\n\n"
           "const char* U7D3D11BuiltinVertexHlsl()\n{\n    return kVertex;\n}\n";
}

/// Writes `text` to `path` unless it holds it already.
bool WriteIfChanged(const char* path, const QByteArray& text)
{
    QFile existing(QFile::decodeName(path));
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return true;
    QSaveFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        std::fprintf(stderr, "translate_shaders: cannot write %s\n", path);
        return false;
    }
    return true;
}

/// `bytes` as the elements of an array of unsigned char, twenty to a line.
QByteArray ArrayOf(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 6);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += (i % 20 == 0 ? "\n    " : " ") + QByteArray::number(static_cast<unsigned char>(bytes[i])) + ',';
    }
    return out;
}

QByteArray TableOf(const std::vector<U7D3D11BuiltinCompilation>& compilations, bool& failed)
{
    QByteArray arrays;
    QByteArray entries;
    int index = 0;
    for (const U7D3D11BuiltinCompilation& compilation : compilations) {
        std::vector<D3D_SHADER_MACRO> macros;
        for (const char* define : compilation.defines)
            macros.push_back({define, "1"});
        macros.push_back({nullptr, nullptr});
        const auto request = d3d11_detail::RequestOf(compilation.source, std::strlen(compilation.source),
                                                     compilation.name, macros.size() > 1 ? macros.data() : nullptr,
                                                     "main", compilation.target, compilation.flags);
        const d3d11_detail::Translation translation =
            request ? d3d11_detail::Translate(*request) : d3d11_detail::Translation{};
        if (!request || FAILED(translation.result)) {
            std::fprintf(stderr, "translate_shaders: %s did not translate:\n%s", compilation.name,
                         translation.messages.c_str());
            failed = true;
            continue;
        }
        const QByteArray name = "k" + QByteArray::number(index++);
        const auto view = [](const auto& bytes) {
            return QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        };
        arrays += "// " + QByteArray(compilation.name) + "\n";
        arrays += "constexpr unsigned char " + name + "Key[] = {" + ArrayOf(request->key) + "\n};\n";
        arrays += "constexpr unsigned char " + name + "Code[] = {" + ArrayOf(view(translation.code)) + "\n};\n";
        // A message text may be empty; an array may not.
        arrays += "constexpr char " + name + "Messages[] = {" + ArrayOf(view(translation.messages)) + " 0,\n};\n";
        entries += "    {" + name + "Key, sizeof " + name + "Key, " + name + "Code, sizeof " + name + "Code, " + name +
                   "Messages, " + QByteArray::number(qsizetype(translation.messages.size())) + "},\n";
    }
    return "// Made by tools/translate_shaders while the engine was built; not to be edited.\n"
           "#include \"render/U7D3D11BuiltinPrograms.h\"\n\n"
           "#include \"d3d11/ShaderTranslation.h\"\n\n"
           "namespace {\n\n" +
           arrays + "\nconst d3d11_detail::PreparedShader kTranslations[] = {\n" + entries +
           "};\n\n} // namespace\n\n"
           "void U7D3D11AddBuiltinTranslations()\n{\n    d3d11_detail::AddPreparedShaders(kTranslations);\n}\n";
}

} // namespace

const char* U7D3D11BuiltinHlsl(U7BuiltinProgram program)
{
    const auto found = Translations().pixel.find(program);
    return found != Translations().pixel.end() ? found->second.constData() : nullptr;
}

const char* U7D3D11BuiltinVertexHlsl()
{
    return Translations().vertex.constData();
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: translate_shaders HLSL.cpp TRANSLATIONS.cpp\n");
        return 2;
    }
    if (!TranslateGlsl() || !WriteIfChanged(argv[1], HlslTable()))
        return 1;
    bool failed = false;
    const QByteArray table = TableOf(U7D3D11BuiltinCompilations(), failed);
    return !failed && WriteIfChanged(argv[2], table) ? 0 : 1;
}
