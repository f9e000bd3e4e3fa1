#pragma once

#include "plugins/kit/EffectRegistry.h"
#include "plugins/kit/Manifest.h"

/// What the manifests of local filters and texture effects have in common.
namespace EffectManifest {

/// The JSON files below a root, without the category files and those directly in a shared folder.
QFileInfoList CollectManifestFiles(const QString& root);
bool HasTextures(const Manifest::Json& json);
/// Reads all that an EffectDesc holds but the passes. The preview is looked for in `assetFolders`.
void ReadCommon(const QFileInfo& file, const Manifest::Json& json, const QStringList& assetFolders, EffectDesc& desc);

/// Lists and names the category folders of a root whose category file speaks of one of the `used` categories.
void LoadCategoryFolders(const QString& root, const QStringList& used, PluginCategories& categories);

template <class Desc>
void LoadCategoryFolders(const QString& root, PluginTable<Desc>& table)
{
    QStringList used;
    for (const auto& entry : table.plugins)
        used << entry.second->category;
    LoadCategoryFolders(root, used, table.categories);
}

} // namespace EffectManifest
