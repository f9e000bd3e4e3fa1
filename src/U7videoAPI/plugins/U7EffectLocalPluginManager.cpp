/*
 * Registers the shader effects that carry no pictures. Scan reads the manifests below the root,
 * passes over picture effects and nameless ones, and stores the rest with the chain that
 * ReadPasses builds. GetPassCount derives the number of draws from such a record, and LoadSource
 * turns one shader name into program source.
 */
#include "plugins/U7EffectLocalPluginManager.h"

#include "plugins/kit/EffectManifest.h"
#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/ShaderWrapper.h"

#include <QDir>

#include <nlohmann/json.hpp>

namespace {

using namespace Manifest;

std::vector<PluginPassDesc> ReadPasses(const Json& json)
{
    std::vector<PluginPassDesc> passes;
    for (const Json& entry : ArrayIf(json, "passes")) {
        PluginPassDesc pass;
        // The default input depends on the passes accepted so far, not on the position in the
        // array: if the first entry has no shader and is dropped, the second still reads "source".
        pass.in0 = passes.empty() ? "source" : "prev";
        if (entry.is_string()) {
            pass.shader = QString::fromStdString(entry.get<std::string>());
        } else if (entry.is_object()) {
            pass.shader = Text(entry, "ps-shader");
            pass.in0 = entry.value("in0", pass.in0);
            pass.in1 = entry.value("in1", pass.in1);
        }
        if (!pass.shader.isEmpty())
            passes.push_back(std::move(pass));
    }
    return passes;
}

} // namespace

U7EffectLocalPluginManager::U7EffectLocalPluginManager(const QString& programDir)
    : EffectRegistry(programDir, "U7EffectLocalPluginManager")
{
}

int U7EffectLocalPluginManager::GetPassCount(const QString& name) const
{
    const auto desc = GetPlugin(name);
    if (!desc)
        return 0;
    // A chain outranks the single shader: three passes beside a shader give 3. A vertex shader
    // alone counts as one pass.
    if (!desc->passes.empty())
        return static_cast<int>(desc->passes.size());
    return desc->shader.isEmpty() && desc->vertexShader.isEmpty() ? 0 : 1;
}

void U7EffectLocalPluginManager::Scan(PluginTable<EffectDesc>& table) const
{
    const QString& root = GetPluginRootDir();
    QFileInfoList files = EffectManifest::CollectManifestFiles(root);
    // Manifests lying directly in the root are left out; a plug-in needs a folder of its own.
    files.removeIf([&](const QFileInfo& file) { return file.dir() == QDir(root); });

    ReadEach(files, Print(kParseFailed), [&](const QFileInfo& file, const Json& json) {
        const bool isTextureEffect = IsTrue(json, "sequence") || EffectManifest::HasTextures(json);
        if (isTextureEffect || Text(json, "name").isEmpty())
            return;
        EffectDesc desc;
        EffectManifest::ReadCommon(file, json, {file.absolutePath(), root}, desc);
        desc.passes = ReadPasses(json);

        // Even a duplicate that is dropped lists and names its category.
        table.Add(desc);
        table.categories.Add(desc.category);
        table.categories.SetName(desc.category, desc.categoryCn);
    });
    EffectManifest::LoadCategoryFolders(root, table);
}

ProgramSource U7EffectLocalPluginManager::LoadSource(const EffectDesc& desc, const QString& shader) const
{
    const auto read = [&](const QString& file) {
        return ReadShaderText(PluginFiles::Resolve(file, {desc.folder, GetPluginRootDir()}));
    };
    if (desc.IsBuiltin())
        return {};
    // A named shader is wrapped. Without one, the vertex shader's text goes in as it stands, and
    // with neither the source is empty.
    if (!shader.isEmpty())
        return ShaderWrapper::LocalFilter().Wrap(read(shader));
    if (!desc.vertexShader.isEmpty())
        return {{}, read(desc.vertexShader), {}};
    return {};
}
