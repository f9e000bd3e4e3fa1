// Translates the engine's built-in Direct3D 11 programs while the engine is built, with the compiler of the platform
// library the engine links, and writes them as a C++ table under the keys D3DCompile keeps them by: the engine adds
// the table before its catalog compiles, so that a device's first start translates nothing.
//
// Usage: translate_shaders OUTPUT.cpp. The file is written only when its text changes.
#include "d3d11/ShaderTranslation.h"
#include "render/U7D3D11BuiltinPrograms.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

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

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: translate_shaders OUTPUT.cpp\n");
        return 2;
    }
    bool failed = false;
    const QByteArray table = TableOf(U7D3D11BuiltinCompilations(), failed);
    if (failed)
        return 1;
    const QString path = QFile::decodeName(argv[1]);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == table)
        return 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size() || !file.commit()) {
        std::fprintf(stderr, "translate_shaders: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
