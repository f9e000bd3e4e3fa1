#pragma once

#include <QFileInfo>
#include <QStringList>

#include <functional>

/// Finding the files of plug-ins. Every list is sorted by name and includes names that start with a dot.
namespace PluginFiles {

/// The ".json" files at any depth below a folder, depth first. Links to folders are followed, each folder read once.
QFileInfoList JsonFilesBelow(const QString& root);
/// Whether a folder of that name holds shared assets, and so is neither a plug-in nor a category.
bool IsSharedFolder(const QString& folderName);
/// The folders directly in a plug-in root that are not shared folders.
QFileInfoList CategoryFolders(const QString& root);

/// The absolute path of a file in the first of the folders that has it, or else in the first folder.
/// An absolute or resource path is taken as it is; an empty name stays empty.
QString Resolve(const QString& file, const QStringList& folders);
/// The first of the files that Resolve finds; empty when none exists.
QString FindFirst(const QStringList& files, const QStringList& folders);

/// Orders names as people do, in any locale: runs of digits by their value, letters without regard to case.
bool NaturalLess(const QString& a, const QString& b);

} // namespace PluginFiles
