#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

/// One regular face of an installed font, as the system scan registers it.
struct SystemFace {
    QString family;
    QString reference;
    QStringList languages;

    bool operator==(const SystemFace&) const = default;
};

/// The times of the folders that the system scan reads, each with its sub-folders, and of the files in them: a font
/// installed or removed moves the time of the folder that holds it, and one written over where it lies moves its own.
/// Path to a folder's modification time or a file's last change in milliseconds, -1 for a root that does not exist (so
/// that it is seen when it comes).
using FontFolderTimes = QMap<QString, qint64>;

/// The installed fonts' faces kept in a file between runs, so that a start need not open every font file again. The
/// file holds the faces in the order of the scan and the times of the folders they were read from; it stands for the
/// fonts only while every one of those times is the same. Written to another name and renamed, so that a killed
/// program leaves the old file or the new. Any thread; the caller keeps two from writing one file at once.
namespace SystemFontList {

/// The folders and files below `roots` and the roots themselves, with their times now.
FontFolderTimes FolderTimes(const QStringList& roots);

/// The faces kept in `file` when it was written with these folder times; nothing for a file that is missing,
/// damaged, of another version, or of other times.
std::optional<std::vector<SystemFace>> Read(const QString& file, const FontFolderTimes& times);

/// Keeps the faces read while the folders had these times; false when the file could not be written.
bool Write(const QString& file, const FontFolderTimes& times, const std::vector<SystemFace>& faces);

} // namespace SystemFontList
