/*
 * Builds the table of text animations from the JSON manifests below the plug-in folder and
 * supplies their shader sources. The common fields of a manifest are read first, then those of
 * text animations, and last its shader file is checked. Shader bodies that callers pass in as text
 * are compiled through a separate cache, which is reset together with the plug-ins' programs.
 */
#include "text/anim/U7TextAnimPluginManager.h"

#include "plugins/kit/AnimManifest.h"
#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/ShaderWrapper.h"

#include <QtDebug>

namespace {

using namespace Manifest;

constexpr char kLogName[] = "U7TextAnimPluginManager";
constexpr float kShortestCycle = 0.05f;

TextAnimSlot ReadManifestSlot(const QFileInfo& file, const Json& json)
{
    const QString name = AnimManifest::SlotName(file, json);
    if (AnimManifest::IsExitSlot(name))
        return TextAnimSlot::Exit;
    // Any other slot name, even an unknown one, counts as enter.
    return name == u"loop" ? TextAnimSlot::Loop : TextAnimSlot::Enter;
}

void ReadAnimation(const QFileInfo& file, const Json& json, TextAnimPluginDesc& desc)
{
    desc.slot = ReadManifestSlot(file, json);
    desc.duration = static_cast<float>(NumberIf(json, "duration").value_or(desc.duration));
    // A missing cycle takes the duration, or 1 if that is not positive, and the lower bound
    // applies afterwards. A duration of 0.8 alone gives a cycle of 0.8; a stated cycle of 0.01
    // becomes 0.05.
    const auto cycle = static_cast<float>(NumberIf(json, "cycle").value_or(desc.duration > 0 ? desc.duration : 1));
    desc.cycle = std::max(cycle, kShortestCycle);
    desc.composite = TextIf(json, {"runtime"}) == u"composite";
    desc.glyph = IsTrue(json, "glyph");
    desc.shader = TextIf(json, {"shader"}).value_or(QString());
    if (desc.composite)
        ParseTextFxPackage(json, desc.package);
}

QString ResolveShaderPath(const TextAnimPluginDesc& desc)
{
    return desc.folder + u'/' + desc.shader;
}

} // namespace

U7TextAnimPluginManager::U7TextAnimPluginManager(const QString& programDir)
    : ShaderPluginRegistry(programDir + "/text_anim_plugin", kLogName),
      m_builtinPrograms(QString(kLogName) + ": builtin compile failed")
{
}

QStringList U7TextAnimPluginManager::GetPluginList(TextAnimSlot slot) const
{
    const TextAnimSlot wanted = slot == TextAnimSlot::Exit || slot == TextAnimSlot::Loop ? slot : TextAnimSlot::Enter;
    return ListWhere([&](const TextAnimPluginDesc& desc) { return desc.slot == wanted; });
}

U7GpuHandle U7TextAnimPluginManager::GetBuiltinProgram(IU7ShaderCatalog* catalog, const QString& name, const char* body)
{
    if (!catalog || !body || name.isEmpty())
        return {};
    // The body is not part of the key, so a name has to stand for one body; a different body under
    // a cached name would not be compiled.
    return m_builtinPrograms.Get(*catalog, {name}, [&] { return ShaderWrapper::TextAnim().Wrap(body); });
}

void U7TextAnimPluginManager::ResetPluginPragma(const IU7ShaderCatalog* catalog)
{
    ShaderPluginRegistry::ResetPluginPragma(catalog);
    m_builtinPrograms.Forget(catalog);
}

void U7TextAnimPluginManager::Scan(PluginTable<TextAnimPluginDesc>& table) const
{
    const QFileInfoList files = PluginFiles::JsonFilesBelow(GetPluginRootDir());
    ReadEach(files, Warn(kLogName), [&](const QFileInfo& file, const Json& json) {
        TextAnimPluginDesc desc;
        if (!AnimManifest::ReadCommon(file, json, {}, desc))
            return;
        ReadAnimation(file, json, desc);

        // An empty shader name leaves the bare folder path, which is not a file, so this check
        // covers both cases. A composite animation may do without a shader; its name is then
        // cleared, and LoadSource answers an empty name with an empty source.
        if (!QFileInfo(ResolveShaderPath(desc)).isFile()) {
            if (!desc.composite) {
                qWarning("%s: skip '%s' (%s)", kLogName, qUtf8Printable(desc.name),
                         desc.shader.isEmpty() ? "missing shader" : "shader not found");
                return;
            }
            desc.shader.clear();
        }
        table.Add(desc);
    });
}

ProgramSource U7TextAnimPluginManager::LoadSource(const TextAnimPluginDesc& desc, const QString& shader) const
{
    return shader.isEmpty() ? ProgramSource() : ShaderWrapper::TextAnim().Wrap(ReadShaderText(ResolveShaderPath(desc)));
}

QString U7TextAnimPluginManager::EnglishName(const QString& name) const
{
    return AnimManifest::PrettifyPluginName(name);
}
