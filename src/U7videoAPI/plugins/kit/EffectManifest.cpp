/*
 * Collects effect manifests, reads their common members and names the categories in use.
 * CollectManifestFiles leaves out the category files, which LoadCategoryFolders reads on its own.
 * That step needs the categories of the plug-ins already read, so it comes after them.
 */
#include "plugins/kit/EffectManifest.h"

#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/Truncate.h"

#include <QDir>

#include <nlohmann/json.hpp>

namespace EffectManifest {
namespace {

using namespace Manifest;

QStringList CategoryFileNames()
{
    // Used both to leave these files out of the manifests and to find them in a category folder.
    return {"categories.json", "category.json"};
}

QString FindPreview(const QFileInfo& file, const Json& json, const QString& name, const QStringList& assetFolders)
{
    // For a plug-in "Soft Glow" in "glow01.json" without a "gif" member, the names tried are "Soft
    // Glow.gif", "SoftGlow.gif" and "glow01.gif".
    QStringList candidates{TextIf(json, {"gif"}).value_or(QString()), name, QString(name).remove(u' '),
                           file.completeBaseName()};
    for (QString& candidate : candidates) {
        candidate = candidate.trimmed();
        // An empty candidate stays empty instead of becoming ".gif".
        if (!candidate.isEmpty() && !candidate.endsWith(u".gif", Qt::CaseInsensitive))
            candidate += ".gif";
    }
    return PluginFiles::FindFirst(candidates, assetFolders);
}

} // namespace

QFileInfoList CollectManifestFiles(const QString& root)
{
    QFileInfoList files = PluginFiles::JsonFilesBelow(root);
    files.removeIf([](const QFileInfo& file) {
        return CategoryFileNames().contains(file.fileName(), Qt::CaseInsensitive) ||
               PluginFiles::IsSharedFolder(file.dir().dirName());
    });
    return files;
}

bool HasTextures(const Json& json)
{
    return !ArrayIf(json, "textures").empty();
}

void ReadCommon(const QFileInfo& file, const Json& json, const QStringList& assetFolders, EffectDesc& desc)
{
    constexpr int kDefaultOrder = 100000;
    desc.name = Text(json, "name");
    desc.nameCn = Text(json, "name-cn");
    // Without a category the name of the manifest's own folder serves as one.
    desc.category = Text(json, "category", file.dir().dirName());
    desc.categoryCn = Text(json, "category-cn");
    desc.folder = file.absolutePath();
    desc.builtinId = TextIf(json, {"builtin"}).value_or(QString());
    desc.blurKind = TextIf(json, {"blurKind"}).value_or(QString());
    desc.order = TruncateToInt(NumberIf(json, "order").value_or(kDefaultOrder));
    desc.vertexShader = Text(json, "vs-shader");
    desc.shader = Text(json, "ps-shader");
    // Needs the name read above.
    desc.gif = FindPreview(file, json, desc.name, assetFolders);
    desc.params = ParseParamDefs(json);
}

void LoadCategoryFolders(const QString& root, const QStringList& used, PluginCategories& categories)
{
    for (const QFileInfo& folder : PluginFiles::CategoryFolders(root)) {
        const QString path = PluginFiles::FindFirst(CategoryFileNames(), {folder.absoluteFilePath()});
        if (path.isEmpty())
            continue;

        QString id;
        QString nameCn;
        ReadQuietly(path, [&](const Json& json) {
            // Of a file that holds a list, only the first entry is used.
            const Json& settings = json.is_array() && !json.empty() ? json.front() : json;
            id = TextIf(settings, {"id", "name", "category"}).value_or(QString());
            nameCn = TextIf(settings, {"category-cn", "name-cn", "displayName"}).value_or(QString());
        });
        // Also covers a file that could not be read: the folder's name then stands in for the id.
        if (id.isEmpty())
            id = folder.fileName();
        // Plug-ins may refer to a category by its id or by its folder. Either way it is listed
        // under the id: a folder "blur" with the id "soft" appears as "soft". Categories without
        // plug-ins are left out.
        if (used.contains(id) || used.contains(folder.fileName())) {
            categories.Add(id);
            categories.SetName(id, nameCn);
        }
    }
}

} // namespace EffectManifest
