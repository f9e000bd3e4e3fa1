#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

/// The folders that hold fonts, sub-folders included: the system's first, the user's last. Some may not exist.
QStringList FontFolders();

/// The TrueType and OpenType files that the system lists as installed, wherever they lie; sorted.
QStringList InstalledFontFiles();

/// The folders that the system's font configuration reads: where InstalledFontFiles() looks. Some may not exist, and
/// a sub-folder made since the process read its configuration is missing.
QStringList FontConfigFolders();

/// Starts reading the system's font configuration on a thread of its own, which the first text that is laid out needs
/// and which takes several milliseconds. Once is enough; Qt's and this library's font lookups take what it read.
void BeginReadingFontConfiguration();

/// A family that drafts and styles ask for, and the families that can stand in for it here, best first.
struct FontAlias {
    QString family;
    QStringList standIns;
};

std::vector<FontAlias> FontAliases();

} // namespace platform
