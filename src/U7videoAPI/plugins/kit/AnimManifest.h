#pragma once

#include "plugins/kit/Manifest.h"
#include "plugins/kit/PluginTable.h"

/// What the manifests of clip animations and text animations have in common.
namespace AnimManifest {

/// Reads the names, the order and the preview, which is looked for in the plug-in's folder and then in
/// `otherFolders`. False for a JSON file that names no plug-in.
bool ReadCommon(const QFileInfo& file, const Manifest::Json& json, const QStringList& otherFolders, PluginDesc& desc);

/// The "slot" member as written or, without one, the lower-cased name of the manifest's own folder.
QString SlotName(const QFileInfo& file, const Manifest::Json& json);
bool IsExitSlot(const QString& slotName);

/// "fade_in" becomes "Fade In".
QString PrettifyPluginName(const QString& name);

} // namespace AnimManifest
